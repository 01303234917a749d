#pragma once

#include <QVariant>
#include <array>
#include <memory>
#include <vector>

#include "Row.h"
#include "SqlText.h"
#include "Transaction.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace ortelan::db {

namespace fb {
class Status;
}

// One SQL statement with named parameters, prepared on first use. A select is walked
// with next(); anything else runs with execute() alone.
class Query : public AttachmentUser {
  public:
    explicit Query(Transaction* transaction = nullptr);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setTransaction(Transaction* transaction);
    Transaction* transaction() const { return transaction_; }

    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    // Parameters by name (every occurrence, letter case ignored) or by position.
    const QStringList& paramNames() const { return parsed_.names; }
    bool hasParam(const QString& name) const;
    void setParam(const QString& name, const QVariant& value);
    void setParamAt(int position, const QVariant& value);
    void clearParams();

    void prepare();
    // How the engine finds the rows, as isql shows it ("PLAN (T INDEX (IX))").
    QString plan();
    void execute();
    bool next();
    void close();
    bool isOpen() const { return cursor_ != nullptr; }
    quint64 rowsAffected() const { return rowsAffected_; }

    // Result columns and the current row.
    const Fields& fields();
    const RowLayout* layout() const { return layout_; }
    const PackedRow& row() const;
    QVariant value(int column) const { return row().value(fields_, column); }
    QVariant value(const QString& name) const { return value(fields_.require(name)); }
    // The current row packed straight from the fetch buffer into `arena`.
    const char* packInto(RowArena& arena) const;
    // Memo columns are read as their blob's id, to be read when they are needed (a note
    // is a round trip of its own through a server).
    void setDeferredBlobs(bool deferred) { deferBlobs_ = deferred; }

    void releaseAttachment() override;

  private:
    struct Column {
        unsigned sqlType = 0;
        int scale = 0;
        double divisor = 1;  // of an exact numeric: 10 to the power of its scale
        unsigned length = 0, offset = 0, nullOffset = 0;
        bool variable = false;  // packed as text: its size is the row's
        // Writes the fixed value at `p` as a row keeps it; returns its width.
        quint32 writeFixed(const char* p, char* to) const;
    };

    void describeOutput();
    Firebird::IMessageMetadata* bindInput(QByteArray& buffer);
    const std::vector<PackedRow::Piece>& rowPieces() const;
    QByteArray readBlob(const void* blobId) const;
    void writeBlob(const QVariant& value, void* blobId);
    void unprepare();

    Transaction* transaction_;
    QString sql_;
    ParsedSql parsed_;
    std::vector<QVariant> params_;

    Firebird::IStatement* statement_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    bool isSelect_ = false;
    Fields fields_;
    const RowLayout* layout_ = nullptr;
    std::vector<Column> columns_;
    QByteArray outBuffer_;
    bool deferBlobs_ = false;
    quint64 rowsAffected_ = 0;
    std::unique_ptr<fb::Status> fetchStatus_;
    // The current row, packed when first asked for; the buffers serve the whole walk,
    // fetching being the hot path.
    mutable PackedRow row_;
    mutable bool rowPacked_ = false;
    mutable std::vector<PackedRow::Piece> pieces_;
    mutable quint32 textBytes_ = 0;
    quint32 maxTextBytes_ = 0;  // of a row, with its memos read as ids
    bool hasBlobs_ = false;
    mutable std::vector<std::array<char, 8>> scratch_;
    mutable std::vector<QByteArray> blobs_;
};

}  // namespace ortelan::db
