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

private:
    QString message_;
    int sqlCode_;
    std::vector<long> codes_;
};

}  // namespace ortelan::db
