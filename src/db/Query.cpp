/*
 * Query wraps one prepared Firebird statement on a Transaction and registers itself as a user of
 * that transaction's database, so releaseAttachment can drop its handles. SQL with named
 * parameters is parsed into positional text and prepared lazily by prepare, which execute, plan
 * and fields all call first; describeOutput then turns the output metadata into Column records
 * (offsets in the fetch buffer) and Fields. execute binds the parameters with bindInput and either
 * opens a cursor or runs the statement. next fetches each row into outBuffer_, and row() or
 * packInto turn that buffer into a packed row. Changing the SQL or the transaction unprepares the
 * statement.
 */
#include "Query.h"

#include <ibase.h>

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FbClient.h"
#include "Win1254.h"

namespace ortelan::db {

using namespace Firebird;

namespace {

constexpr unsigned kWin1254 = 55;
// Subtracted from a Julian day to get an ISC_DATE: a QDate with Julian day 2400001 is stored as 0,
// and the next day as 1.
constexpr qint64 kIscEpochJulianDay = 2400001;

// A scaled integer such as an INT64 with scale -2 is reported as Double, because writeFixed
// divides it. Any type not listed, CHAR and VARCHAR included, is Text.
FieldType fieldTypeOf(unsigned sqlType, int scale) {
    switch (sqlType) {
        case SQL_SHORT:
        case SQL_LONG:
            return scale < 0 ? FieldType::Double : FieldType::Integer;
        case SQL_INT64:
            return scale < 0 ? FieldType::Double : FieldType::BigInt;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return FieldType::Double;
        case SQL_TYPE_DATE:
            return FieldType::Date;
        case SQL_TYPE_TIME:
            return FieldType::Time;
        case SQL_TIMESTAMP:
            return FieldType::Timestamp;
        case SQL_BOOLEAN:
            return FieldType::Boolean;
        case SQL_BLOB:
            return FieldType::Memo;
        default:
            return FieldType::Text;
    }
}

// memcpy reads from any byte offset in a message buffer without alignment requirements.
template <class T>
T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Qt keeps an invalid date apart from a null one; for the database both mean "no value".
bool isNullValue(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
        case QMetaType::QDate:
            return !v.toDate().isValid();
        case QMetaType::QTime:
            return !v.toTime().isValid();
        case QMetaType::QDateTime:
            return !v.toDateTime().isValid();
        default:
            return false;
    }
}

template <class T>
void store(char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

// transaction_ starts null so that setTransaction sees a change and registers this query with the
// database.
Query::Query(Transaction* transaction) : transaction_(nullptr) { setTransaction(transaction); }

// Handles are released before the query leaves the database's users. Resetting fetchStatus_
// disposes the reused fetch status.
Query::~Query() {
    unprepare();
    fetchStatus_.reset();
    if (transaction_) transaction_->database()->removeUser(this);
}

void Query::setTransaction(Transaction* transaction) {
    // The same transaction keeps the prepared statement. Any other transaction drops it, and the
    // user registration moves to the new database.
    if (transaction == transaction_) return;
    unprepare();
    if (transaction_) transaction_->database()->removeUser(this);
    transaction_ = transaction;
    if (transaction_) transaction_->database()->addUser(this);
}

void Query::setSql(const QString& sql) {
    // The same SQL on a prepared statement keeps both the statement and the parameter values. New
    // SQL resets every slot to null.
    if (sql == sql_ && statement_) return;
    unprepare();
    sql_ = sql;
    parsed_ = parseNamedParams(sql);
    // There is one slot per parsed name, so a name used twice has two slots, which setParam fills
    // together.
    params_.assign(size_t(parsed_.names.size()), QVariant());
}

// Names are held in upper case, so the lookup ignores case.
bool Query::hasParam(const QString& name) const { return parsed_.names.contains(name.toUpper()); }

void Query::setParam(const QString& name, const QVariant& value) {
    const QString upper = name.toUpper();
    bool found = false;
    for (qsizetype i = 0; i < parsed_.names.size(); ++i) {
        if (parsed_.names[i] == upper) {
            params_[size_t(i)] = value;
            found = true;
        }
    }
    // The error is thrown only when no slot matched at all.
    if (!found) throw DbError(QStringLiteral("Parametre bulunamadı: %1").arg(name));
}

void Query::setParamAt(int position, const QVariant& value) {
    if (position < 0 || size_t(position) >= params_.size())
        throw DbError(QStringLiteral("Parametre sırası geçersiz: %1").arg(position));
    params_[size_t(position)] = value;
}

void Query::clearParams() { std::fill(params_.begin(), params_.end(), QVariant()); }

// Calling this again does nothing once a statement exists. The text goes to the engine in WIN1254
// with SQL dialect 3.
void Query::prepare() {
    if (statement_) return;
    if (!transaction_) throw DbError(QStringLiteral("Sorgunun işlem (transaction) nesnesi yok."));
    IAttachment* att = transaction_->database()->handle();
    ITransaction* tr = transaction_->handle();
    const QByteArray text = toWin1254(parsed_.positional);
    statement_ = fb::call([&](ThrowStatusWrapper* st) {
        return att->prepare(st, tr, text.size(), text.constData(), 3,
                            IStatement::PREPARE_PREFETCH_METADATA);
    });
    unsigned inputs = 0;
    fb::call([&](ThrowStatusWrapper* st) {
        const unsigned type = statement_->getType(st);
        isSelect_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        fb::Owned<IMessageMetadata> in(statement_->getInputMetadata(st));
        inputs = in->getCount(st);
    });
    // A "?" or a parameter the parser did not see would be bound to the wrong value.
    if (inputs != unsigned(parsed_.names.size())) {
        // Unpreparing first matters: otherwise the next prepare() would return early and keep a
        // statement whose parameter count does not match.
        unprepare();
        throw DbError(QStringLiteral("Sorgunun %1 parametresi var, %2 parametre adı bulundu: %3")
                          .arg(inputs)
                          .arg(parsed_.names.size())
                          .arg(sql_));
    }
    describeOutput();
}

QString Query::plan() {
    prepare();
    return fb::call([&](ThrowStatusWrapper* st) {
        // getPlan is asked for the plain (non-detailed) plan.
        return QString::fromLatin1(statement_->getPlan(st, false)).trimmed();
    });
}

// This is called only from prepare. It rebuilds every per-column cache from the new statement's
// output metadata.
void Query::describeOutput() {
    fields_ = Fields();
    columns_.clear();
    maxTextBytes_ = 0;
    hasBlobs_ = false;
    fb::call([&](ThrowStatusWrapper* st) {
        outMeta_ = statement_->getOutputMetadata(st);
        const unsigned count = outMeta_->getCount(st);
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            // Clearing the low bit removes the nullable flag, so nullable and non-nullable columns
            // share one type code.
            c.sqlType = outMeta_->getType(st, i) & ~1u;
            c.scale = outMeta_->getScale(st, i);
            c.length = outMeta_->getLength(st, i);
            c.offset = outMeta_->getOffset(st, i);
            c.nullOffset = outMeta_->getNullOffset(st, i);
            // The divisor is 10 to the power -scale, so scale -2 gives 100 and a stored 12345
            // reads as 123.45.
            c.divisor = std::pow(10.0, -c.scale);
            columns_.push_back(c);

            Field f;
            const char* alias = outMeta_->getAlias(st, i);
            f.name = fromWin1254(alias, qsizetype(std::strlen(alias)));
            // A column with no alias falls back to its field name.
            if (f.name.isEmpty()) f.name = QString::fromLatin1(outMeta_->getField(st, i));
            const char* relation = outMeta_->getRelation(st, i);
            f.relation = fromWin1254(relation, qsizetype(std::strlen(relation)));
            f.type = fieldTypeOf(c.sqlType, c.scale);
            f.scale = c.scale < 0 ? -c.scale : 0;
            f.length = (c.sqlType == SQL_TEXT || c.sqlType == SQL_VARYING) ? int(c.length) : 0;
            columns_.back().variable = f.type == FieldType::Text || f.type == FieldType::Memo;
            // maxTextBytes_ adds the declared text lengths plus 8 bytes per blob id. packInto uses
            // it as its size bound: two columns of length 40000 give 80000, which is above 0xFFFF
            // and takes the slow path.
            if (c.sqlType == SQL_TEXT || c.sqlType == SQL_VARYING) maxTextBytes_ += c.length;
            if (c.sqlType == SQL_BLOB) {
                maxTextBytes_ += sizeof(ISC_QUAD);
                hasBlobs_ = true;
            }
            fields_.append(f);
        }
        // Each fetch and each output row of execute is written into this buffer.
        outBuffer_ = QByteArray(int(outMeta_->getMessageLength(st)), '\0');
    });
    // The layout follows the new fields, and any cached row from an earlier statement is dropped.
    layout_ = RowLayout::of(fields_);
    row_ = PackedRow();
    rowPacked_ = false;
}

const Fields& Query::fields() {
    prepare();
    return fields_;
}

// The buffer is filled in two passes. The first rebuilds the input metadata so that each parameter
// is declared with the type of its QVariant, leaving the engine to convert to the column type. The
// second writes the values at the built offsets. With no parameters the result is nullptr;
// otherwise the caller owns the returned metadata and must release it.
IMessageMetadata* Query::bindInput(QByteArray& buffer) {
    return fb::call([&](ThrowStatusWrapper* st) -> IMessageMetadata* {
        fb::Owned<IMessageMetadata> declared(statement_->getInputMetadata(st));
        const unsigned count = declared->getCount(st);
        if (count == 0) return nullptr;
        fb::Owned<IMetadataBuilder> builder(declared->getBuilder(st));
        // The text converted in the first pass is kept here, so the second pass writes exactly the
        // bytes whose length was declared.
        std::vector<QByteArray> texts(count);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = params_[i];
            const unsigned declaredType = declared->getType(st, i) & ~1u;
            // A null value keeps its declared type, since only its null flag is written. A blob
            // parameter stays SQL_BLOB and is filled by writeBlob.
            if (isNullValue(v) || declaredType == SQL_BLOB) continue;
            auto setType = [&](unsigned type, unsigned length) {
                builder->setType(st, i, type);
                builder->setLength(st, i, length);
                // With scale 0 an integer is sent unscaled, and the engine converts it to the
                // column's own scale.
                builder->setScale(st, i, 0);
            };
            switch (v.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Long:
                case QMetaType::Short:
                    // Every integer kind, Bool included, is widened to INT64; true is sent as 1
                    // through toLongLong.
                    setType(SQL_INT64, sizeof(ISC_INT64));
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    // The engine stores NaN and infinity without a word and sums them ever after.
                    if (!std::isfinite(v.toDouble()))
                        throw DbError(QStringLiteral(
                                          "'%1' değeri %2 parametresi için geçerli bir sayı değil.")
                                          .arg(v.toString(), parsed_.names[qsizetype(i)]));
                    setType(SQL_DOUBLE, sizeof(double));
                    break;
                case QMetaType::QDate:
                    setType(SQL_TYPE_DATE, sizeof(ISC_DATE));
                    break;
                case QMetaType::QTime:
                    setType(SQL_TYPE_TIME, sizeof(ISC_TIME));
                    break;
                case QMetaType::QDateTime:
                    setType(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
                    break;
                default:
                    // Sent with its real length: a text too long for its column gets the
                    // database's own truncation error instead of being cut silently.
                    texts[i] = toWin1254Checked(v.toString());
                    // An empty text still declares length 1, while the length word written later
                    // is 0, so an empty string is sent.
                    setType(SQL_VARYING, unsigned(std::max<qsizetype>(1, texts[i].size())));
                    builder->setCharSet(st, i, kWin1254);
            }
        }
        fb::Owned<IMessageMetadata> meta(builder->getMetadata(st));

        // The buffer is sized from the built metadata, not the declared one, and starts
        // zero-filled.
        buffer = QByteArray(int(meta->getMessageLength(st)), '\0');
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = params_[i];
            char* data = buffer.data() + meta->getOffset(st, i);
            // The null flag is written for every parameter: -1 for null, 0 otherwise.
            store<short>(buffer.data() + meta->getNullOffset(st, i), isNullValue(v) ? -1 : 0);
            if (isNullValue(v)) continue;
            // The switch uses the built type, so any non-null value for a blob parameter is
            // written as text through writeBlob.
            switch (meta->getType(st, i) & ~1u) {
                case SQL_INT64:
                    store<ISC_INT64>(data, v.toLongLong());
                    break;
                case SQL_DOUBLE:
                    store<double>(data, v.toDouble());
                    break;
                case SQL_TYPE_DATE:
                    store<ISC_DATE>(data, ISC_DATE(v.toDate().toJulianDay() - kIscEpochJulianDay));
                    break;
                case SQL_TYPE_TIME:
                    // ISC_TIME counts tenths of a millisecond, so 12:00:00, which is 43,200,000
                    // ms, is stored as 432,000,000.
                    store<ISC_TIME>(data, ISC_TIME(v.toTime().msecsSinceStartOfDay()) * 10);
                    break;
                case SQL_TIMESTAMP: {
                    const QDateTime dt = v.toDateTime();
                    store<ISC_DATE>(data, ISC_DATE(dt.date().toJulianDay() - kIscEpochJulianDay));
                    // A timestamp holds the date in its first 4 bytes and the time in the next 4.
                    store<ISC_TIME>(data + 4, ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10);
                    break;
                }
                case SQL_BLOB:
                    writeBlob(v, data);
                    break;
                default:
                    // A VARYING value is a 2-byte length followed by the bytes.
                    store<unsigned short>(data, static_cast<unsigned short>(texts[i].size()));
                    std::memcpy(data + 2, texts[i].constData(), size_t(texts[i].size()));
            }
        }
        // take hands ownership to the caller. If anything throws earlier, Owned releases the
        // metadata instead.
        return meta.take();
    });
}

void Query::execute() {
    // Any cursor still open is closed first, so executing again starts the result over.
    close();
    prepare();
    QByteArray input;
    IMessageMetadata* inMeta = bindInput(input);
    ITransaction* tr = transaction_->handle();
    auto* in = reinterpret_cast<unsigned char*>(input.data());
    try {
        fb::call([&](ThrowStatusWrapper* st) {
            if (isSelect_) {
                // For a select, rowsAffected_ starts at 0 and counts the rows that next fetches.
                cursor_ = statement_->openCursor(st, tr, inMeta, in, outMeta_, 0);
                rowsAffected_ = 0;
                return;
            }
            // A statement with output columns, such as EXECUTE PROCEDURE or RETURNING, writes its
            // single row into outBuffer_.
            const bool hasOutput = !columns_.empty();
            statement_->execute(st, tr, inMeta, in, hasOutput ? outMeta_ : nullptr,
                                hasOutput ? outBuffer_.data() : nullptr);
            rowsAffected_ = statement_->getAffectedRecords(st);
        });
    } catch (...) {
        if (inMeta) inMeta->release();
        throw;
    }
    if (inMeta) inMeta->release();
    rowPacked_ = false;  // EXECUTE PROCEDURE and RETURNING have a row now
}

bool Query::next() {
    if (!cursor_) return false;
    // One status object is reused for every fetch instead of a new one per row as fb::call would
    // make, so the client exception is converted here by hand.
    if (!fetchStatus_) fetchStatus_ = std::make_unique<fb::Status>();
    int result;
    try {
        result = cursor_->fetchNext(&*fetchStatus_, outBuffer_.data());
    } catch (const FbException& e) {
        throw fb::toDbError(e.getStatus());
    }
    // Any result other than a row, including the end of the data, closes the cursor. After that,
    // next keeps returning false until execute runs again.
    if (result != IStatus::RESULT_OK) {
        close();
        return false;
    }
    ++rowsAffected_;
    rowPacked_ = false;
    return true;
}

// The row is packed only on first use after a fetch or execute and then cached. Without a layout,
// the empty row set by describeOutput is returned.
const PackedRow& Query::row() const {
    if (!rowPacked_ && layout_) {
        row_ = PackedRow::fromPieces(layout_, rowPieces());
        rowPacked_ = true;
    }
    return row_;
}

// The fetched value is converted into its packed form, and the count of bytes written is returned.
// Scaled integers become doubles (INT64 12345 with scale -2 becomes 123.45), FLOAT widens to
// double, and an unscaled SHORT widens to 4 bytes.
quint32 Query::Column::writeFixed(const char* p, char* to) const {
    switch (sqlType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const qint64 v = sqlType == SQL_SHORT  ? load<qint16>(p)
                             : sqlType == SQL_LONG ? load<qint32>(p)
                                                   : load<qint64>(p);
            if (scale < 0) {
                store<double>(to, double(v) / divisor);
                return 8;
            }
            if (sqlType == SQL_INT64) {
                store<qint64>(to, v);
                return 8;
            }
            store<qint32>(to, qint32(v));
            return 4;
        }
        case SQL_FLOAT:
            store<double>(to, load<float>(p));
            return 8;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            std::memcpy(to, p, 4);
            return 4;
        case SQL_BOOLEAN:
            *to = *p;
            return 1;
        default:  // DOUBLE, D_FLOAT, TIMESTAMP
            std::memcpy(to, p, 8);
            return 8;
    }
}

// The hot path of every read: one pass from the fetch buffer into the arena, unless a
// memo must be read now or the texts may pass 16-bit ends.
const char* Query::packInto(RowArena& arena) const {
    // Reading a memo now, or texts that may pass 16-bit ends, goes through rowPieces and pack,
    // which measure the exact size first. Otherwise the row is written straight into a worst-case
    // allocation.
    if ((hasBlobs_ && !deferBlobs_) || maxTextBytes_ > 0xFFFF) {
        const std::vector<PackedRow::Piece>& pieces = rowPieces();
        char* out = arena.allocate(PackedRow::packedSize(layout_, textBytes_));
        PackedRow::pack(layout_, pieces, textBytes_, out);
        return out;
    }
    const qsizetype most = RowWriter::maxSize(layout_, maxTextBytes_);
    char* out = arena.allocate(most);
    RowWriter row(layout_, out);
    const char* buf = outBuffer_.constData();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        const int column = int(i);
        if (load<short>(buf + c.nullOffset) == -1) {
            row.null(column);
            continue;
        }
        const char* p = buf + c.offset;
        switch (c.sqlType) {
            case SQL_VARYING:
                row.text(column, p + 2, load<unsigned short>(p));
                break;
            case SQL_TEXT: {
                unsigned len = c.length;
                while (len > 0 && p[len - 1] == ' ') --len;  // CHAR pads with blanks
                row.text(column, p, len);
                break;
            }
            case SQL_BLOB:
                // Only the 8-byte blob id is stored; the text is read later, when it is asked for.
                row.deferred(column, p, sizeof(ISC_QUAD));
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_BOOLEAN:
                c.writeFixed(p, row.slot(column));
                break;
            default:
                row.null(column);
        }
    }
    // The unused tail of the worst-case allocation is returned: with most = 300 and 120 bytes
    // written, 180 go back.
    arena.giveBack(most - row.size());
    return out;
}

// Each Piece points into outBuffer_, scratch_ or blobs_, so the pieces are valid only until the
// next fetch or the next call. textBytes_ sums the sizes of the text and memo pieces for
// packedSize.
const std::vector<PackedRow::Piece>& Query::rowPieces() const {
    const char* buf = outBuffer_.constData();
    const size_t n = columns_.size();
    pieces_.resize(n);
    scratch_.resize(n);
    blobs_.resize(n);
    textBytes_ = 0;
    for (size_t i = 0; i < n; ++i) {
        const Column& c = columns_[i];
        PackedRow::Piece& piece = pieces_[i];
        piece = {};
        if (load<short>(buf + c.nullOffset) == -1) continue;
        const char* p = buf + c.offset;
        // Converted fixed values go into per-column scratch space, leaving the fetch buffer
        // untouched.
        char* tmp = scratch_[i].data();
        piece.null = false;
        piece.data = p;
        switch (c.sqlType) {
            case SQL_VARYING:
                piece.data = p + 2;
                piece.size = load<unsigned short>(p);
                break;
            case SQL_TEXT: {
                unsigned len = c.length;
                while (len > 0 && p[len - 1] == ' ') --len;  // CHAR pads with blanks
                piece.size = len;
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_BOOLEAN:
                piece.data = tmp;
                piece.size = c.writeFixed(p, tmp);
                break;
            case SQL_BLOB:
                if (deferBlobs_) {
                    piece.size = sizeof(ISC_QUAD);
                    piece.deferred = true;
                    break;
                }
                // The blob bytes are held in blobs_ so that piece.data stays valid after this call
                // returns.
                blobs_[i] = readBlob(p);
                piece.data = blobs_[i].constData();
                piece.size = quint32(blobs_[i].size());
                break;
            default:
                piece.null = true;
        }
        if (c.variable && !piece.null) textBytes_ += piece.size;
    }
    return pieces_;
}

// The blob is read in 16 KB chunks. RESULT_SEGMENT means a segment did not fit in the chunk and
// its rest comes on the next call, so both results append; any other result ends the loop. The raw
// bytes are returned without decoding.
QByteArray Query::readBlob(const void* blobId) const {
    IAttachment* att = transaction_->database()->handle();
    ITransaction* tr = transaction_->handle();
    return fb::call([&](ThrowStatusWrapper* st) {
        ISC_QUAD id;
        std::memcpy(&id, blobId, sizeof id);
        fb::Owned<IBlob> blob(att->openBlob(st, tr, &id, 0, nullptr));
        QByteArray out;
        char chunk[16384];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(st, sizeof chunk, chunk, &got);
            if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT) break;
            out.append(chunk, got);
        }
        blob->close(st);
        blob.take();  // closing released it
        return out;
    });
}

// The text is converted to WIN1254 and written in 32 KB segments. The new blob id is copied into
// the parameter buffer only after the blob is closed. An empty text makes an empty blob.
void Query::writeBlob(const QVariant& value, void* blobId) {
    IAttachment* att = transaction_->database()->handle();
    ITransaction* tr = transaction_->handle();
    const QByteArray bytes = toWin1254Checked(value.toString());
    fb::call([&](ThrowStatusWrapper* st) {
        ISC_QUAD id;
        fb::Owned<IBlob> blob(att->createBlob(st, tr, &id, 0, nullptr));
        for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
            const auto n = unsigned(std::min<qsizetype>(32768, bytes.size() - pos));
            blob->putSegment(st, n, bytes.constData() + pos);
        }
        blob->close(st);
        // Closing released the blob, so ownership is dropped without a second release.
        blob.take();
        std::memcpy(blobId, &id, sizeof id);
    });
}

void Query::close() {
    if (!cursor_) return;
    // cursor_ is cleared before closing, so a close that fails is never attempted again.
    IResultSet* c = std::exchange(cursor_, nullptr);
    try {
        fb::call([&](ThrowStatusWrapper* st) { c->close(st); });
    } catch (const DbError&) {
        c->release();  // the transaction ended under the cursor; nothing left to close
    }
}

// Handles are released without closing them, in the order cursor, metadata, statement. fields_ and
// the layout are kept, and the next prepare rebuilds them.
void Query::unprepare() {
    if (cursor_) {
        cursor_->release();
        cursor_ = nullptr;
    }
    if (outMeta_) {
        outMeta_->release();
        outMeta_ = nullptr;
    }
    if (statement_) {
        statement_->release();
        statement_ = nullptr;
    }
}

// When the database gives up its attachment, every handle tied to it is dropped; the next use
// prepares again.
void Query::releaseAttachment() { unprepare(); }

}  // namespace ortelan::db
