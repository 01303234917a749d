/*
 * Looks up a ledger print item by its caption in one fixed table and prints it. The
 * cheque-and-note item narrows the movements with a temporary OR filter, and a scope guard clears
 * that filter on every way out and returns the cursor to the movement it stood on. Unless the item
 * keeps the buffer, Tbl_Hafiza is refilled from the movements, and the template is then previewed
 * over the account and the buffer.
 */
#include "movements/LedgerReports.h"

#include <QScopeGuard>
#include <optional>

#include "data/Frm_DataModule.h"
#include "movements/ReportBuffer.h"
#include "ui/MessageService.h"

namespace ortelan::movements {

namespace {

// A linear search on the exact caption. The returned pointer stays valid because the table is a
// function-local static that lives for the whole program.
const LedgerReport* find(const QString& caption) {
    for (const LedgerReport& report : ledgerReports())
        if (report.caption == caption) return &report;
    return nullptr;
}

db::RowFilter chequesAndNotes() {
    db::RowFilter filter;
    // The Any join makes the two conditions an OR, so a row passes when EVRAK_TIPI is either "ÇEK"
    // or "SENET".
    filter.join = db::RowFilter::Join::Any;
    for (const QString& type : {QStringLiteral("ÇEK"), QStringLiteral("SENET")})
        filter.conditions.push_back({QStringLiteral("EVRAK_TIPI"), db::FilterOp::Equal, type, {}});
    return filter;
}

// Returns the row id rather than the row number, because filtering changes the row numbers.
// Nothing is returned when no row is current.
std::optional<quint64> currentId(const db::Dataset& rows) {
    if (rows.currentRow() < 0) return std::nullopt;
    return rows.rowId(rows.currentRow());
}

// Drops whatever filter the movements have and puts the cursor back on the movement it
// stood on before the report narrowed them.
void clearFilterBackTo(db::Dataset& movements, std::optional<quint64> id) {
    movements.clearFilter();
    if (!id) return;
    const int row = movements.rowsOfIds({*id}).front();
    // A negative row means the movement was not found once the filter was cleared. The cursor then
    // stays wherever clearFilter left it.
    if (row >= 0) movements.setCurrentRow(row);
}

}  // namespace

const std::vector<LedgerReport>& ledgerReports() {
    using Buffer = LedgerReport::Buffer;
    // Built once, on the first call. The order of the entries is the menu order.
    static const std::vector<LedgerReport> reports{
        {QStringLiteral("Cari Ekstre"), QStringLiteral("Cari_Ekstre.fr3"), Buffer::Fill, false},
        {QStringLiteral("Cari Ekstre Detaylı"), QStringLiteral("Cari_Ekstre_Detayli.fr3"),
         Buffer::Fill, false},
        {QStringLiteral("Detaylı Çek / Senet Raporu"), QStringLiteral("Cek_Senet.fr3"),
         Buffer::FillChequesAndNotes, true},
        {QStringLiteral("Mutabakat"), QStringLiteral("Mutabakat.fr3"), Buffer::Keep, true},
    };
    return reports;
}

void printLedger(QWidget* parent, data::Frm_DataModule& dm, const reports::ReportAccess& access,
                 const QString& item) {
    const LedgerReport* report = find(item);
    if (!report) {
        ui::warn(parent, QStringLiteral("\"%1\" adında bir yazdırma seçeneği yok.").arg(item));
        return;
    }
    db::Dataset& movements = dm.Tbl_Cari_Hareket;
    // Checked before any filter is set, so an empty ledger only warns and leaves the movements
    // untouched.
    if (movements.isEmpty()) {
        ui::warn(parent, QStringLiteral("Kayıt bulunamadı."));
        return;
    }
    const bool chequesOnly = report->buffer == LedgerReport::Buffer::FillChequesAndNotes;
    // Taken before filtering, so the guard can return to this movement afterwards.
    const std::optional<quint64> current = currentId(movements);
    if (chequesOnly) movements.setFilter(chequesAndNotes());
    // Set only once the filter is in place: a filter that could not be set has nothing to undo.
    const auto unfilter = qScopeGuard([&] {
        if (chequesOnly) clearFilterBackTo(movements, current);
    });
    // Keep items such as "Mutabakat" preview whatever Tbl_Hafiza already holds.
    if (report->buffer != LedgerReport::Buffer::Keep) fillReportBuffer(movements, dm.Tbl_Hafiza);
    reports::previewReport(access, parent, report->templateFile, nullptr, &dm.Tbl_Cari_Hareket_Cari,
                           &dm.Tbl_Hafiza);
}

}  // namespace ortelan::movements
