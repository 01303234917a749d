#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace ortelan::db {

// Every failure of the data layer: carries the database's own message text so the
// screen can show it as it is. Nothing in this layer swallows one.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const QString& message, int sqlCode = 0, std::vector<long> codes = {});

    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const;

    // Another transaction holds the row (nowait): "update conflicts with concurrent update".
    bool isUpdateConflict() const;

    // What went wrong, told apart by the engine's codes, so that the user can be told why.
    // `Program` is a failure of our own (no engine code): its message is already for the user.
    enum class Kind {
        Program,
        Other,            // any other engine failure
        Truncation,       // a text longer than its column
        NumericOverflow,  // a number beyond its column, or an arithmetic overflow
        DivideByZero,
        RowInUse,             // update conflict, deadlock: another workstation edits the row
        LockConflict,         // a table or lock held by another transaction
        MissingValue,         // NOT NULL
        Duplicate,            // primary or unique key
        MissingReference,     // a foreign key pointing at nothing
        ReferencedElsewhere,  // a row other rows still refer to
        BadValue,             // a text the engine could not read as a number or date
        Transliteration,      // a character the database's character set cannot hold
        ConnectionLost,
        Refused,  // a rule of the database's own, whose text says why (refusal())
    };
    Kind kind() const;

    // The column the failure concerns: set by the layer that knows it (a dataset posting a
    // row), else read from the engine's text where it names one; empty when unknown.
    QString field() const;
    void setField(const QString& column) { field_ = column; }
    // The most characters the column holds, from a truncation's "expected length N"; 0 when
    // the engine did not say.
    int lengthLimit() const;
    // The text a rule of the database refused the change with (Kind::Refused); written in
    // the rule for the user.
    QString refusal() const;

  private:
    QString message_;
    int sqlCode_;
    std::vector<long> codes_;
    QString field_;
};

}  // namespace ortelan::db
