/*
 * Builds the job-card report query from a filter, fills the report dataset with it and previews
 * the two job reports. jobReportQuery adds one condition and one named parameter for each date
 * that is set and each text that is given. runJobReport has to run before printJobReport, which
 * prints Tbl_Is_Karti_Rapor and only warns while that dataset is closed or empty.
 */
#include "JobReports.h"

#include "data/Frm_DataModule.h"
#include "ui/MessageService.h"

namespace ortelan::jobs {

namespace {

// Left outer joins keep job cards whose account, machine, work, worksite, material or supplier is
// unset; "where 1=1" lets every filter be appended as " and …".
const QString kSelect = QStringLiteral(
    "select is_karti.*, cari_kart.unvani, is_makinalari.plaka, is_tanimlari.aciklama, "
    "is_yeri_tanimlari.is_yeri,"
    " malzeme.MALZEME,MALZEME_FIRMA.firma"
    " from is_karti"
    " left outer join cari_kart on (is_karti.cari_kart_id = cari_kart.id)"
    " left outer join is_makinalari on (is_karti.plaka_id = is_makinalari.id)"
    " left outer join is_tanimlari on (is_karti.yapilan_is_id = is_tanimlari.id)"
    " left outer join is_yeri_tanimlari on (is_karti.isin_yapildigi_yer_id = is_yeri_tanimlari.id)"
    " left outer join malzeme on (is_karti.MALZEME_ID = malzeme.id)"
    " left outer join MALZEME_FIRMA on (is_karti.MALZEME_ALINDIGIYER = MALZEME_FIRMA.id)"
    " where 1=1");

bool nothingToPrint(QWidget* parent, const db::Dataset& rows) {
    // A closed dataset counts as empty: both cases warn and stop the print.
    if (rows.isOpen() && !rows.isEmpty()) return false;
    ui::warn(parent, QStringLiteral("Kayıt bulunamadı."));
    return true;
}

}  // namespace

JobReportQuery jobReportQuery(const JobReportFilter& filter) {
    JobReportQuery q{kSelect, {}};
    // Both date bounds are inclusive, and each is skipped when its date is invalid, so an invalid
    // date leaves that side open.
    if (filter.first.isValid()) {
        q.sql += QStringLiteral(" and tarih >= :ILK_TARIH");
        q.params.append({QStringLiteral("ILK_TARIH"), filter.first});
    }
    if (filter.last.isValid()) {
        q.sql += QStringLiteral(" and tarih <= :SON_TARIH");
        q.params.append({QStringLiteral("SON_TARIH"), filter.last});
    }
    const std::tuple<const QString&, const char*, const char*> texts[] = {
        {filter.account, "Unvani", "UNVANI"},
        {filter.plate, "Plaka", "PLAKA"},
        {filter.worksite, "is_yeri", "IS_YERI"},
        {filter.work, "is_tanimlari.aciklama", "YAPILAN_IS"},
        {filter.material, "malzeme.MALZEME", "MALZEME"},
        {filter.supplier, "MALZEME_FIRMA.firma", "FIRMA"},
        {filter.code1, "ozel_kod_1", "OZEL_KOD_1"},
        {filter.code2, "ozel_kod_2", "OZEL_KOD_2"},
        {filter.code3, "ozel_kod_3", "OZEL_KOD_3"},
    };
    // An empty text means no filter; otherwise the column must match exactly. With only the plate
    // and the last date set, the SQL ends "… where 1=1 and tarih <= :SON_TARIH and Plaka = :PLAKA
    // order by cari_kart.unvani,tarih", with those two parameters in that order.
    for (const auto& [text, column, param] : texts) {
        if (text.isEmpty()) continue;
        q.sql += QStringLiteral(" and %1 = :%2").arg(QLatin1String(column), QLatin1String(param));
        q.params.append({QLatin1String(param), text});
    }
    q.sql += QStringLiteral(" order by cari_kart.unvani,tarih");
    return q;
}

void runJobReport(data::Frm_DataModule& dm, const JobReportFilter& filter) {
    const JobReportQuery q = jobReportQuery(filter);
    reports::fillReportDataset(dm.Tbl_Is_Karti_Rapor, q.sql, q.params);
}

void printJobCards(QWidget* parent, data::Frm_DataModule& dm, const reports::ReportAccess& access) {
    if (nothingToPrint(parent, dm.Tbl_Is_Karti)) return;
    reports::previewReport(access, parent, kJobCardsTemplate, nullptr, &dm.Tbl_Is_Karti_Cari,
                           &dm.Tbl_Is_Karti);
}

void printJobReport(QWidget* parent, data::Frm_DataModule& dm,
                    const reports::ReportAccess& access) {
    if (nothingToPrint(parent, dm.Tbl_Is_Karti_Rapor)) return;
    reports::previewReport(access, parent, kJobReportTemplate, nullptr, nullptr,
                           &dm.Tbl_Is_Karti_Rapor);
}

}  // namespace ortelan::jobs
