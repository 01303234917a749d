#include "Row.h"

#include "DbError.h"
#include "Win1254.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

namespace ortelan::db {

// ISC dates count days from 17 November 1858, Julian day 2400001.
constexpr qint64 kIscEpochJulianDay = 2400001;

void Fields::append(Field field) {
    QString name = field.name.toUpper();
    for (int n = 1; index_.contains(name); ++n) name = field.name.toUpper() + QString::number(n);
    field.name = name;
    index_.insert(name, int(list_.size()));
    list_.push_back(std::move(field));
}

int Fields::require(const QString& name) const {
    const int i = indexOf(name);
    if (i < 0) throw DbError(QStringLiteral("Alan bulunamadı: %1").arg(name));
    return i;
}

QStringList Fields::names() const {
    QStringList out;
    for (const Field& f : list_) out << f.name;
    return out;
}

bool Fields::sameShape(const Fields& other) const {
    if (size() != other.size()) return false;
    for (int i = 0; i < size(); ++i)
        if (list_[size_t(i)].name != other.list_[size_t(i)].name || list_[size_t(i)].type != other.list_[size_t(i)].type)
            return false;
    return true;
}

// Layout: [column count:u32][null bits][offsets: u32 × (count + 1)][values]
namespace {
qsizetype nullBytes(int columns) { return (columns + 7) / 8; }
qsizetype headerSize(int columns) { return 4 + nullBytes(columns) + 4 * qsizetype(columns + 1); }
quint32 readU32(const char* p) {
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}
void writeU32(char* p, quint32 v) { std::memcpy(p, &v, 4); }

template <class T>
T readAs(QByteArrayView raw) {
    T v{};
    std::memcpy(&v, raw.data(), sizeof v);
    return v;
}
template <class T>
QByteArray bytesOf(T v) {
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}
}  // namespace

PackedRow PackedRow::empty(int columns) { return fromPieces(std::vector<Piece>(size_t(columns))); }

PackedRow PackedRow::fromPieces(const std::vector<Piece>& pieces) {
    const int columns = int(pieces.size());
    const qsizetype header = headerSize(columns);
    qsizetype total = header;
    for (const Piece& p : pieces) total += p.null ? 0 : p.size;
    QByteArray bytes(total, Qt::Uninitialized);
    char* out = bytes.data();
    std::memset(out, 0, size_t(header));
    writeU32(out, quint32(columns));
    char* nulls = out + 4;
    char* offsets = nulls + nullBytes(columns);
    quint32 at = quint32(header);
    for (int c = 0; c < columns; ++c) {
        const Piece& p = pieces[size_t(c)];
        writeU32(offsets + 4 * c, at);
        if (p.null) {
            nulls[c / 8] = char(nulls[c / 8] | (1 << (c % 8)));
            continue;
        }
        if (p.size) std::memcpy(out + at, p.data, p.size);
        at += p.size;
    }
    writeU32(offsets + 4 * columns, at);
    return PackedRow(std::move(bytes));
}

int PackedRow::columnCount() const { return bytes_.isEmpty() ? 0 : int(readU32(bytes_.data())); }

bool PackedRow::isNull(int column) const {
    if (column < 0 || column >= columnCount()) return true;
    return bytes_[4 + column / 8] & (1 << (column % 8));
}

QByteArrayView PackedRow::raw(int column) const {
    const char* offsets = bytes_.constData() + 4 + nullBytes(columnCount());
    const quint32 begin = readU32(offsets + 4 * column);
    const quint32 end = readU32(offsets + 4 * (column + 1));
    return QByteArrayView(bytes_.constData() + begin, end - begin);
}

QVariant PackedRow::value(const Fields& fields, int column) const {
    if (isNull(column)) return {};
    const QByteArrayView r = raw(column);
    switch (fields[column].type) {
        case FieldType::Text:
        case FieldType::Memo:
            return fromWin1254(r.data(), r.size());
        case FieldType::Integer:
            return readAs<qint32>(r);
        case FieldType::BigInt:
            return readAs<qint64>(r);
        case FieldType::Double:
            return readAs<double>(r);
        case FieldType::Boolean:
            return bool(readAs<char>(r));
        case FieldType::Date:
            return QDate::fromJulianDay(kIscEpochJulianDay + readAs<qint32>(r));
        case FieldType::Time:
            return QTime::fromMSecsSinceStartOfDay(int(readAs<quint32>(r) / 10));
        case FieldType::Timestamp: {
            const auto date = QDate::fromJulianDay(kIscEpochJulianDay + readAs<qint32>(r));
            const quint32 time = readAs<quint32>(r.sliced(4));
            return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(time / 10)));
        }
    }
    return {};
}

QByteArray encodeValue(FieldType type, const QVariant& value, const QString& columnName) {
    bool ok = true;
    QByteArray out;
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            return toWin1254Checked(value.toString());
        case FieldType::Integer:
            out = bytesOf(qint32(value.toInt(&ok)));
            break;
        case FieldType::BigInt:
            out = bytesOf(qint64(value.toLongLong(&ok)));
            break;
        case FieldType::Double: {
            // "nan", "inf" and "1e400" read as numbers but no amount can be one: a single
            // one would turn every later sum of the account into NaN.
            const double d = value.toDouble(&ok);
            ok = ok && std::isfinite(d);
            out = bytesOf(d);
            break;
        }
        case FieldType::Boolean:
            out = bytesOf(char(value.toBool()));
            break;
        case FieldType::Date: {
            const QDate d = value.toDate();
            ok = d.isValid();
            out = bytesOf(qint32(d.toJulianDay() - kIscEpochJulianDay));
            break;
        }
        case FieldType::Time: {
            const QTime t = value.toTime();
            ok = t.isValid();
            out = bytesOf(quint32(t.msecsSinceStartOfDay()) * 10);
            break;
        }
        case FieldType::Timestamp: {
            const QDateTime dt = value.toDateTime();
            ok = dt.isValid();
            out = bytesOf(qint32(dt.date().toJulianDay() - kIscEpochJulianDay)) +
                  bytesOf(quint32(dt.time().msecsSinceStartOfDay()) * 10);
            break;
        }
    }
    if (!ok)
        throw DbError(QStringLiteral("'%1' değeri %2 alanı için geçerli değil.")
                          .arg(value.toString(), columnName));
    return out;
}

PackedRow PackedRow::with(const Fields& fields, int column, const QVariant& value) const {
    const int columns = fields.size();
    const bool null = value.isNull() || !value.isValid();
    const QByteArray encoded =
        null ? QByteArray() : encodeValue(fields[column].type, value, fields[column].name);
    std::vector<Piece> pieces(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        Piece& p = pieces[size_t(c)];
        if (c == column) {
            if (!null) p = {encoded.constData(), quint32(encoded.size()), false};
        } else if (!isNull(c)) {
            const QByteArrayView r = raw(c);
            p = {r.data(), quint32(r.size()), false};
        }
    }
    return fromPieces(pieces);
}

}  // namespace ortelan::db
