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
    int length = 0;  // characters of a text column
    int scale = 0;   // decimal places of an exact numeric (NUMERIC(15,2) gives 2)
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
    std::vector<FieldType> types() const;

  private:
    std::vector<Field> list_;
    QHash<QString, int> index_;
};

// Where the values of one shape of row lie: null bits, a slot of fixed width for every
// fixed-size type, and the ends of the text values after them. One layout per sequence of
// column types, shared by every row of that shape and kept for the life of the program.
class RowLayout {
  public:
    static const RowLayout* of(const std::vector<FieldType>& types);
    static const RowLayout* of(const Fields& fields) { return of(fields.types()); }

    int columns() const { return int(slots_.size()); }

  private:
    friend class PackedRow;
    friend class RowWriter;
    explicit RowLayout(const std::vector<FieldType>& types);

    struct Slot {
        quint32 offset = 0;  // fixed: where the value lies; variable: which end it has
        quint16 width = 0;   // 0 for a variable (text, memo) value
        qint16 memo = -1;    // the number of a memo column among the memos
    };
    std::vector<Slot> slots_;
    quint32 flagBytes_ = 0;  // null bits, the wide-ends bit, a deferred bit per memo
    quint32 endsAt_ = 0;     // where the ends of the variable values begin
    quint32 variables_ = 0;
};

// One row in its database form (WIN1254 text, raw integers), decoded only when asked
// for. Either a view of bytes that something else keeps (a dataset's row blocks), or a
// row that owns its bytes; copies of a view are views.
class PackedRow {
  public:
    PackedRow() = default;
    static PackedRow view(const RowLayout* layout, const char* data) {
        return PackedRow(layout, data);
    }

    bool isNull(int column) const;
    // The stored bytes of one value: equal bytes are equal values (keys compare this way).
    QByteArrayView raw(int column) const;
    QVariant value(const Fields& fields, int column) const;
    // A copy of this row with one value replaced; throws DbError when the value does not
    // fit the column's type.
    PackedRow with(const Fields& fields, int column, const QVariant& value) const;
    // A memo read as its blob's id only; value() gives no value for it.
    bool isDeferred(int column) const;

    static PackedRow empty(const RowLayout* layout);

    // One value of a row being packed: its bytes, or null. A deferred memo holds its
    // blob's id.
    struct Piece {
        const void* data = nullptr;
        quint32 size = 0;
        bool null = true;
        bool deferred = false;
    };
    // The bytes of the text and memo pieces together, which decide the size of the row.
    static quint32 textBytes(const RowLayout* layout, const std::vector<Piece>& pieces);
    static qsizetype packedSize(const RowLayout* layout, quint32 textBytes);
    // Writes the row into `out`, which holds packedSize() bytes.
    static void pack(const RowLayout* layout, const std::vector<Piece>& pieces, quint32 textBytes,
                     char* out);
    static PackedRow fromPieces(const RowLayout* layout, const std::vector<Piece>& pieces);

    const RowLayout* layout() const { return layout_; }
    QByteArrayView bytes() const;
    // A row that keeps its own bytes, whatever this one is.
    PackedRow owned() const;

  private:
    PackedRow(const RowLayout* layout, const char* data) : layout_(layout), data_(data) {}
    bool bit(quint32 index) const { return data_[index / 8] & (1 << (index % 8)); }
    bool wide() const { return bit(quint32(layout_->columns())); }
    quint32 end(quint32 variable) const;
    std::vector<Piece> pieces() const;

    const RowLayout* layout_ = nullptr;
    const char* data_ = nullptr;
    QByteArray own_;  // the bytes of a row that owns them; data_ points into them
};

// Packs one row in a single pass over its values, in column order, straight into memory
// that holds maxSize() bytes: fixed values into their slots, texts one after another.
// Rows written this way have 16-bit ends; a result whose texts may pass them packs
// through PackedRow::pack.
class RowWriter {
  public:
    RowWriter(const RowLayout* layout, char* out);
    static qsizetype maxSize(const RowLayout* layout, quint32 maxTextBytes) {
        return layout->endsAt_ + layout->variables_ * 2 + maxTextBytes;
    }
    void null(int column);
    // Where a fixed value goes; the caller writes its width there.
    char* slot(int column) const { return out_ + layout_->slots_[size_t(column)].offset; }
    void text(int column, const char* data, quint32 size);
    void deferred(int column, const char* blobId, quint32 size);
    qsizetype size() const { return text_ - out_ + at_; }

  private:
    void setBit(quint32 index) { out_[index / 8] = char(out_[index / 8] | (1 << (index % 8))); }

    const RowLayout* layout_;
    char* out_;
    char* text_;
    quint32 at_ = 0;
};

// Large blocks that packed rows are written into one after another: no allocation and
// no header per row, and blocks of 2 MB come as huge pages, so first touching them costs
// one fault per block instead of one per 4 KB. Blocks are freed only together; reset()
// keeps them for the next fill.
class RowArena {
  public:
    RowArena() = default;
    ~RowArena() { clear(); }
    RowArena(RowArena&& other) noexcept;
    RowArena& operator=(RowArena&& other) noexcept;
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    char* allocate(qsizetype size);
    // Gives back the unused end of the last allocation.
    void giveBack(qsizetype unused) { blocks_[current_].used -= unused; }
    // Copies a row in; its layout must be `layout`.
    const char* add(const PackedRow& row);
    void reset();
    void clear();
    qsizetype capacity() const;
    qsizetype used() const;

  private:
    struct Block {
        char* data = nullptr;
        qsizetype size = 0;
        qsizetype used = 0;
        bool mapped = false;
    };
    static Block newBlock(qsizetype size);
    static void freeBlock(Block& block);

    std::vector<Block> blocks_;
    size_t current_ = 0;
    qsizetype nextSize_ = 0;
};

// Memory for a large array (a dataset's index of 100,000 rows) in huge pages, for the
// same reason as the row blocks; small arrays come from the heap.
void* allocateLarge(size_t bytes);
void freeLarge(void* memory, size_t bytes);

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { freeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const {
        return true;
    }
};

// The packed form of a value for a column of the given type.
QByteArray encodeValue(FieldType type, const QVariant& value, const QString& columnName);

}  // namespace ortelan::db
