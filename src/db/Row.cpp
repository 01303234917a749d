/*
 * Gives result columns their names and lookup, lays out and packs rows into one compact byte form,
 * decodes and encodes their values, and supplies the arena and huge-page memory that rows and
 * large arrays live in. A RowLayout, shared per sequence of column types, fixes where each value
 * lies. PackedRow reads through it and builds rows from Pieces with pack(). RowWriter fills one
 * row in column order without pieces. RowArena holds packed rows back to back until reset() or
 * clear().
 */
#include "Row.h"

#include <sys/mman.h>

#include <QDateTime>
#include <QMutex>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "DbError.h"
#include "Win1254.h"

namespace ortelan::db {

// ISC dates count days from 17 November 1858, Julian day 2400001.
constexpr qint64 kIscEpochJulianDay = 2400001;

// A repeated name gets the first free numeric suffix: a second "id" becomes "ID1", a third "ID2".
// The stored name is upper-cased, so indexOf() finds it whatever the letter case.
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

// Only names and types are compared; relation, length and scale may differ.
bool Fields::sameShape(const Fields& other) const {
    if (size() != other.size()) return false;
    for (int i = 0; i < size(); ++i)
        if (list_[size_t(i)].name != other.list_[size_t(i)].name ||
            list_[size_t(i)].type != other.list_[size_t(i)].type)
            return false;
    return true;
}

std::vector<FieldType> Fields::types() const {
    std::vector<FieldType> out;
    out.reserve(list_.size());
    for (const Field& f : list_) out.push_back(f.type);
    return out;
}

namespace {

// Copies at most sizeof(T) bytes into a zeroed value, so a shorter view leaves the high bytes zero
// rather than reading past it.
template <class T>
T readAs(QByteArrayView raw) {
    T v{};
    std::memcpy(&v, raw.data(), std::min(sizeof v, size_t(raw.size())));
    return v;
}
template <class T>
QByteArray bytesOf(T v) {
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// Bytes a fixed slot takes; 0 marks a type kept among the variable values.
quint16 widthOf(FieldType type) {
    switch (type) {
        case FieldType::Integer:
        case FieldType::Date:
        case FieldType::Time:
            return 4;
        case FieldType::BigInt:
        case FieldType::Double:
        case FieldType::Timestamp:
            return 8;
        case FieldType::Boolean:
            return 1;
        case FieldType::Text:
        case FieldType::Memo:
            return 0;
    }
    return 0;
}

constexpr qsizetype kFirstBlock = 16 * 1024;
constexpr qsizetype kHugeBlock = 2 * 1024 * 1024;
constexpr size_t kLargeArray = 256 * 1024;

// Rounds up to a whole number of 2 MB blocks: 3 MB gives 4 MB, 2 MB stays 2 MB.
size_t hugeLength(size_t bytes) {
    return (bytes + size_t(kHugeBlock) - 1) / size_t(kHugeBlock) * size_t(kHugeBlock);
}

// Maps `length` bytes (a multiple of the huge page) aligned to the huge page: one more is
// mapped and what lies outside is given back.
char* mapHuge(size_t length) {
    const size_t huge = size_t(kHugeBlock);
    void* mapped =
        mmap(nullptr, length + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping is reported as a failed allocation, like the heap paths.
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + huge - 1) & ~(huge - 1);
    // The unaligned head of the mapping, if any, is unmapped first; the tail after aligned +
    // length is what remains of the extra 2 MB.
    if (aligned > start) munmap(mapped, aligned - start);
    if (const size_t tail = start + huge - aligned)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
    // Only advice: its result is not checked, and without MADV_HUGEPAGE the memory is plain pages.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(aligned);
}

}  // namespace

// Sizes of 256 KB and up are mapped in whole 2 MB blocks; smaller ones come from malloc, asked for
// at least one byte so a zero size still gives a real pointer.
void* allocateLarge(size_t bytes) {
    if (bytes >= kLargeArray) return mapHuge(hugeLength(bytes));
    void* memory = std::malloc(std::max<size_t>(bytes, 1));
    if (!memory) throw std::bad_alloc();
    return memory;
}

// `bytes` must equal the size given to allocateLarge(): it picks munmap or free and the length to
// unmap.
void freeLarge(void* memory, size_t bytes) {
    if (bytes >= kLargeArray)
        munmap(memory, hugeLength(bytes));
    else
        std::free(memory);
}

// ---- layout ----------------------------------------------------------------------------

RowLayout::RowLayout(const std::vector<FieldType>& types) : slots_(types.size()) {
    // Memos are numbered 0, 1, ... in column order; that number picks each memo's deferred bit.
    qint16 memos = 0;
    for (size_t c = 0; c < types.size(); ++c)
        if (types[c] == FieldType::Memo) slots_[c].memo = memos++;
    // One bit per column for null, one wide-ends bit, one deferred bit per memo, rounded up to
    // bytes. For [Integer, Text, Memo, Date]: (4 + 1 + 1 + 7) / 8 = 1 byte.
    flagBytes_ = quint32(types.size() + 1 + size_t(memos) + 7) / 8;
    quint32 at = flagBytes_;
    // Fixed slots follow the flags in column order; each variable column gets the next end number.
    // In the example Integer sits at 1, Date at 5, Text and Memo take ends 0 and 1, and the ends
    // begin at 9.
    for (size_t c = 0; c < types.size(); ++c) {
        Slot& slot = slots_[c];
        slot.width = widthOf(types[c]);
        if (slot.width) {
            slot.offset = at;
            at += slot.width;
        } else {
            slot.offset = variables_++;
        }
    }
    endsAt_ = at;
}

// Layouts are made once per type sequence under a lock and never freed, so the returned pointer
// stays valid for the life of the program and rows may keep it.
const RowLayout* RowLayout::of(const std::vector<FieldType>& types) {
    static QMutex mutex;
    static std::map<std::vector<FieldType>, std::unique_ptr<RowLayout>> known;
    const QMutexLocker lock(&mutex);
    std::unique_ptr<RowLayout>& layout = known[types];
    if (!layout) layout.reset(new RowLayout(types));
    return layout.get();
}

// ---- packed rows -----------------------------------------------------------------------
// [null bits, wide-ends bit, deferred bits][fixed slots][ends: u16, or u32 when wide][text]

quint32 PackedRow::end(quint32 variable) const {
    // Ends are 16-bit unless the row's wide bit is set, when they are 32-bit.
    const char* at = data_ + layout_->endsAt_;
    return wide() ? qFromUnaligned<quint32>(at + 4 * variable)
                  : qFromUnaligned<quint16>(at + 2 * variable);
}

// A column out of range, or a row with no layout, reads as NULL.
bool PackedRow::isNull(int column) const {
    if (!layout_ || column < 0 || column >= layout_->columns()) return true;
    return bit(quint32(column));
}

bool PackedRow::isDeferred(int column) const {
    if (isNull(column)) return false;
    const qint16 memo = layout_->slots_[size_t(column)].memo;
    // Deferred bits sit after the null bits and the wide bit, at columns + 1 + memo number.
    return memo >= 0 && bit(quint32(layout_->columns() + 1 + memo));
}

QByteArrayView PackedRow::raw(int column) const {
    if (isNull(column)) return {};
    const RowLayout::Slot& slot = layout_->slots_[size_t(column)];
    if (slot.width) return QByteArrayView(data_ + slot.offset, slot.width);
    // Ends are running totals over the texts, so a value runs from the previous end to its own;
    // the first begins at 0.
    const quint32 begin = slot.offset == 0 ? 0 : end(slot.offset - 1);
    const char* text = data_ + layout_->endsAt_ + layout_->variables_ * (wide() ? 4 : 2);
    return QByteArrayView(text + begin, end(slot.offset) - begin);
}

QByteArrayView PackedRow::bytes() const {
    if (!layout_) return {};
    const quint32 header = layout_->endsAt_ + layout_->variables_ * (wide() ? 4 : 2);
    // The row's whole size is its header plus the last end, which totals all texts.
    return QByteArrayView(data_, header + (layout_->variables_ ? end(layout_->variables_ - 1) : 0));
}

PackedRow PackedRow::owned() const {
    // A row that already owns its bytes is returned as it is; a view is copied into a new buffer.
    if (!layout_ || (!own_.isNull() && data_ == own_.constData())) return *this;
    PackedRow copy(layout_, nullptr);
    copy.own_ = bytes().toByteArray();
    copy.data_ = copy.own_.constData();
    return copy;
}

quint32 PackedRow::textBytes(const RowLayout* layout, const std::vector<Piece>& pieces) {
    quint32 text = 0;
    for (size_t c = 0; c < pieces.size(); ++c)
        if (!layout->slots_[c].width && !pieces[c].null) text += pieces[c].size;
    return text;
}

qsizetype PackedRow::packedSize(const RowLayout* layout, quint32 textBytes) {
    // With the example layout and texts of 2 and 3 bytes: 9 + 2 * 2 + 5 = 18 bytes. Past 65535
    // text bytes the ends widen to 4 bytes each.
    return layout->endsAt_ + layout->variables_ * (textBytes > 0xFFFF ? 4 : 2) + textBytes;
}

namespace {
// A fixed value copied by its width, so that the copy is a move; a NULL leaves zeros, so
// that equal rows are equal bytes. This runs for every value of every row read.
void copyFixed(char* to, const PackedRow::Piece& p, quint16 width) {
    // A value whose size is not the slot's width is zero-filled, then copied as far as both allow.
    if (p.null || p.size != width) {
        std::memset(to, 0, width);
        if (!p.null) std::memcpy(to, p.data, std::min<size_t>(p.size, width));
        return;
    }
    switch (width) {
        case 8:
            std::memcpy(to, p.data, 8);
            return;
        case 4:
            std::memcpy(to, p.data, 4);
            return;
        default:
            std::memcpy(to, p.data, 1);
    }
}
}  // namespace

void PackedRow::pack(const RowLayout* layout, const std::vector<Piece>& pieces, quint32 textBytes,
                     char* out) {
    const bool wide = textBytes > 0xFFFF;
    // Only the flag bytes are cleared; every later byte is written below.
    std::memset(out, 0, layout->flagBytes_);
    auto setBit = [out](quint32 index) {
        out[index / 8] = char(out[index / 8] | (1 << (index % 8)));
    };
    const quint32 columns = quint32(layout->columns());
    // The wide bit tells readers which size of ends to use, so it must agree with the textBytes
    // given here.
    if (wide) setBit(columns);
    char* ends = out + layout->endsAt_;
    char* text = ends + layout->variables_ * (wide ? 4 : 2);
    quint32 at = 0;
    for (quint32 c = 0; c < columns; ++c) {
        const Piece& p = pieces[c];
        const RowLayout::Slot& slot = layout->slots_[c];
        if (p.null) setBit(c);
        if (slot.width) {
            copyFixed(out + slot.offset, p, slot.width);
            continue;
        }
        // A NULL variable value adds no text; its end repeats the previous one, giving it zero
        // length.
        if (!p.null) {
            // The deferred bit is set only for a non-null memo column.
            if (p.deferred && slot.memo >= 0) setBit(columns + 1 + quint32(slot.memo));
            if (p.size) std::memcpy(text + at, p.data, p.size);
            at += p.size;
        }
        if (wide)
            qToUnaligned(at, ends + 4 * slot.offset);
        else
            qToUnaligned(quint16(at), ends + 2 * slot.offset);
    }
}

// Text begins right after 16-bit ends: this writer never makes wide rows.
RowWriter::RowWriter(const RowLayout* layout, char* out)
    : layout_(layout), out_(out), text_(out + layout->endsAt_ + layout->variables_ * 2) {
    std::memset(out, 0, layout->flagBytes_);
}

void RowWriter::null(int column) {
    setBit(quint32(column));
    const RowLayout::Slot& slot = layout_->slots_[size_t(column)];
    // A NULL fixed value leaves zeros, as pack() does; a NULL text gets an end equal to the
    // previous one.
    if (slot.width)
        std::memset(out_ + slot.offset, 0, slot.width);
    else
        qToUnaligned(quint16(at_), out_ + layout_->endsAt_ + 2 * slot.offset);
}

// Ends are running totals, so text() and null() must be called for the variable columns in column
// order.
void RowWriter::text(int column, const char* data, quint32 size) {
    if (size) std::memcpy(text_ + at_, data, size);
    at_ += size;
    qToUnaligned(quint16(at_),
                 out_ + layout_->endsAt_ + 2 * layout_->slots_[size_t(column)].offset);
}

// Only for a memo column: its memo number chooses the deferred bit, and the blob's id is stored as
// the memo's text.
void RowWriter::deferred(int column, const char* blobId, quint32 size) {
    setBit(quint32(layout_->columns() + 1 + layout_->slots_[size_t(column)].memo));
    text(column, blobId, size);
}

PackedRow PackedRow::fromPieces(const RowLayout* layout, const std::vector<Piece>& pieces) {
    PackedRow row(layout, nullptr);
    const quint32 text = textBytes(layout, pieces);
    // The buffer can start uninitialized because pack() writes every byte of packedSize().
    row.own_ = QByteArray(packedSize(layout, text), Qt::Uninitialized);
    pack(layout, pieces, text, row.own_.data());
    row.data_ = row.own_.constData();
    return row;
}

PackedRow PackedRow::empty(const RowLayout* layout) {
    // Default pieces are all NULL: all null bits set, fixed slots zero, every text empty.
    return fromPieces(layout, std::vector<Piece>(size_t(layout->columns())));
}

// The pieces point into this row's bytes, so they serve only while this row is alive.
std::vector<PackedRow::Piece> PackedRow::pieces() const {
    std::vector<Piece> out(size_t(layout_->columns()));
    for (int c = 0; c < layout_->columns(); ++c) {
        if (isNull(c)) continue;
        const QByteArrayView r = raw(c);
        out[size_t(c)] = {r.data(), quint32(r.size()), false, isDeferred(c)};
    }
    return out;
}

// ---- blocks ----------------------------------------------------------------------------

RowArena::RowArena(RowArena&& other) noexcept
    : blocks_(std::move(other.blocks_)), current_(other.current_), nextSize_(other.nextSize_) {
    other.blocks_.clear();
    other.current_ = 0;
    other.nextSize_ = 0;
}

RowArena& RowArena::operator=(RowArena&& other) noexcept {
    if (this == &other) return *this;
    // Our own blocks are freed first, so the swap leaves the source with an empty list.
    clear();
    std::swap(blocks_, other.blocks_);
    current_ = std::exchange(other.current_, 0);
    nextSize_ = std::exchange(other.nextSize_, 0);
    return *this;
}

RowArena::Block RowArena::newBlock(qsizetype size) {
    Block block;
    // Blocks under 2 MB come from malloc; larger ones are rounded up to 2 MB multiples and mapped
    // as huge pages.
    if (size < kHugeBlock) {
        block.data = static_cast<char*>(std::malloc(size_t(size)));
        if (!block.data) throw std::bad_alloc();
        block.size = size;
        return block;
    }
    block.size = qsizetype(hugeLength(size_t(size)));
    block.data = mapHuge(size_t(block.size));
    block.mapped = true;
    return block;
}

void RowArena::freeBlock(Block& block) {
    if (block.mapped)
        munmap(block.data, size_t(block.size));
    else
        std::free(block.data);
    // Resetting the block keeps a second free from touching the memory again.
    block = {};
}

char* RowArena::allocate(qsizetype size) {
    // The scan starts at the current block and moves only forward: room left in earlier blocks is
    // not looked at again until reset().
    for (; current_ < blocks_.size(); ++current_) {
        Block& b = blocks_[current_];
        if (b.size - b.used >= size) {
            char* out = b.data + b.used;
            b.used += size;
            return out;
        }
    }
    // Growing by four up to the huge block: a small result keeps a small block, a large
    // one reaches 2 MB blocks after 1.3 MB.
    if (nextSize_ == 0) nextSize_ = kFirstBlock;
    // A request larger than the planned size gets a block of its own size. Sizes go 16 KB, 64 KB,
    // 256 KB, 1 MB, then 2 MB each; the first four total 1360 KB.
    Block block = newBlock(std::max(nextSize_, size));
    nextSize_ = std::min(nextSize_ * 4, kHugeBlock);
    block.used = size;
    blocks_.push_back(block);
    current_ = blocks_.size() - 1;
    return block.data;
}

// The row is copied whole, its header and texts, as bytes() gives them.
const char* RowArena::add(const PackedRow& row) {
    const QByteArrayView bytes = row.bytes();
    char* out = allocate(bytes.size());
    std::memcpy(out, bytes.data(), size_t(bytes.size()));
    return out;
}

// Blocks are kept and refilled from the start; rows packed earlier are overwritten by the next
// fill.
void RowArena::reset() {
    for (Block& b : blocks_) b.used = 0;
    current_ = 0;
}

void RowArena::clear() {
    for (Block& b : blocks_) freeBlock(b);
    blocks_.clear();
    current_ = 0;
    nextSize_ = 0;
}

// Sums the bytes handed out across blocks; capacity() sums their sizes.
qsizetype RowArena::used() const {
    qsizetype total = 0;
    for (const Block& b : blocks_) total += b.used;
    return total;
}

qsizetype RowArena::capacity() const {
    qsizetype total = 0;
    for (const Block& b : blocks_) total += b.size;
    return total;
}

// ---- values ----------------------------------------------------------------------------

QVariant PackedRow::value(const Fields& fields, int column) const {
    // A NULL or deferred value gives an empty QVariant.
    if (isNull(column) || isDeferred(column)) return {};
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
            // Dates are stored as days from the ISC epoch.
            return QDate::fromJulianDay(kIscEpochJulianDay + readAs<qint32>(r));
        case FieldType::Time:
            // Times are stored in tenths of a millisecond; dividing by 10 gives whole
            // milliseconds.
            return QTime::fromMSecsSinceStartOfDay(int(readAs<quint32>(r) / 10));
        case FieldType::Timestamp: {
            // A timestamp is a 4-byte date followed by a 4-byte time.
            const auto date = QDate::fromJulianDay(kIscEpochJulianDay + readAs<qint32>(r));
            const quint32 time = readAs<quint32>(r.sliced(4));
            return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(time / 10)));
        }
    }
    return {};
}

QByteArray encodeValue(FieldType type, const QVariant& value, const QString& columnName) {
    // `ok` stays true for types that cannot fail, Boolean among them.
    bool ok = true;
    QByteArray out;
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            // Text goes through toWin1254Checked() and skips the check at the end of this
            // function.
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
            // The reverse of value(): the day count relative to the ISC epoch, and below
            // milliseconds times 10.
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
    // A value that did not convert throws DbError naming the value and the column.
    if (!ok)
        throw DbError(QStringLiteral("'%1' değeri %2 alanı için geçerli değil.")
                          .arg(value.toString(), columnName));
    return out;
}

PackedRow PackedRow::with(const Fields& fields, int column, const QVariant& value) const {
    // Both a null and an invalid QVariant store NULL.
    const bool null = value.isNull() || !value.isValid();
    const QByteArray encoded =
        null ? QByteArray() : encodeValue(fields[column].type, value, fields[column].name);
    std::vector<Piece> replaced = pieces();
    replaced[size_t(column)] =
        null ? Piece{} : Piece{encoded.constData(), quint32(encoded.size()), false};
    // The other pieces point into this row and `encoded` into a local, so both must live until
    // fromPieces() has copied them, as they do here.
    return fromPieces(layout_, replaced);
}

}  // namespace ortelan::db
