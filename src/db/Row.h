#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace ortelan::db {

enum class FieldType { Text, Memo, Integer, BigInt, Double, Date, Time, Timestamp, Boolean };

struct Field {
    QString name;      // result name, duplicates renamed NAME1, NAME2, ...
    QString relation;  // table the column comes from, empty for expressions
    FieldType type = FieldType::Text;
    int length = 0;    // characters of a text column
    int scale = 0;     // decimal places of an exact numeric (NUMERIC(15,2) gives 2)
};

// The columns of a result, looked up by name without regard to letter case.
class Fields {
public:
    void append(Field field);
    int size() const { return int(list_.size()); }
    const Field& operator[](int i) const { return list_[size_t(i)]; }
    int indexOf(const QString& name) const { return index_.value(name.toUpper(), -1); }
    int require(const QString& name) const;  // throws DbError when missing
    QStringList names() const;
    bool sameShape(const Fields& other) const;  // same names and types in the same order

private:
    std::vector<Field> list_;
    QHash<QString, int> index_;
};

// One row held in memory: a null bitmap, an offset table and the values in their
// database form (WIN1254 text, raw integers), decoded only when asked for. Loading
// 100,000 rows this way costs little more than fetching them.
class PackedRow {
public:
    PackedRow() = default;
    explicit PackedRow(QByteArray bytes) : bytes_(std::move(bytes)) {}

    bool isNull(int column) const;
    // The stored bytes of one value: equal bytes are equal values (keys compare this way).
    QByteArrayView raw(int column) const;
    QVariant value(const Fields& fields, int column) const;
    // A copy of this row with one value replaced; throws DbError when the value does not
    // fit the column's type.
    PackedRow with(const Fields& fields, int column, const QVariant& value) const;

    static PackedRow empty(int columns);

    // One value of a row being packed: its bytes, or null.
    struct Piece {
        const void* data = nullptr;
        quint32 size = 0;
        bool null = true;
    };
    // Packs a whole row with one allocation.
    static PackedRow fromPieces(const std::vector<Piece>& pieces);
    const QByteArray& bytes() const { return bytes_; }

private:
    int columnCount() const;

    QByteArray bytes_;
};

// The packed form of a value for a column of the given type.
QByteArray encodeValue(FieldType type, const QVariant& value, const QString& columnName);

}  // namespace ortelan::db
