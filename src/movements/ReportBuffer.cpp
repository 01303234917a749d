/*
 * Copies every row of the movements dataset, field by field for a fixed set of columns, into an
 * in-memory statement buffer. It then picks the buffer's sort column from the dataset's first sort
 * key.
 */
#include "movements/ReportBuffer.h"

#include "db/Dataset.h"
#include "db/MemoryTable.h"

namespace ortelan::movements {

namespace {

// The statement's columns. Any of them that the movements dataset lacks is skipped, and that
// buffer field stays unset in every row.
const char* const kCopied[] = {"TARIH",       "VADE_TARIHI",  "ACIKLAMA",    "EVRAK_TIPI",
                               "BORC_ALACAK", "EVRAK_NO",     "BANKA",       "SUBE",
                               "HESAP_NO",    "HESAP_SAHIBI", "OZEL_KOD_1",  "OZEL_KOD_2",
                               "OZEL_KOD_3",  "TUTAR",        "BORC_TUTAR",  "ALACAK_TUTAR",
                               "BIRIM",       "MIKTAR",       "BIRIM_FIYAT", "CIRO_EDEN"};

// Only these columns can order the buffer. A sort on any other column leaves the buffer in the
// ledger's row order.
const char* const kSortable[] = {"TARIH", "ACIKLAMA", "VADE_TARIHI", "EVRAK_NO",
                                 "BANKA", "SUBE",     "TUTAR"};

}  // namespace

void fillReportBuffer(const db::Dataset& movements, db::MemoryTable& buffer) {
    // The sort is cleared before refilling, so an earlier fill's order does not carry over when
    // the new sort is not in kSortable.
    buffer.setSortColumn({});
    buffer.clear();
    std::vector<std::pair<QString, int>> columns;
    for (const char* field : kCopied)
        columns.emplace_back(QString::fromLatin1(field),
                             movements.columnIndex(QString::fromLatin1(field)));
    for (int row = 0; row < movements.rowCount(); ++row) {
        const int target = buffer.append();
        for (const auto& [name, source] : columns)
            if (source >= 0) buffer.setValue(target, name, movements.value(row, source));
    }
    // Only the first sort key counts, compared without regard to case. A ledger sorted by tarih
    // and then tutar orders the buffer by TARIH alone.
    if (movements.sort().empty()) return;
    const QString first = movements.sort().front().column;
    for (const char* field : kSortable)
        if (first.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            buffer.setSortColumn(QString::fromLatin1(field));
}

}  // namespace ortelan::movements
