/*
 * Defines the ten period account reports as a table. Each kind names a template and up to three
 * SQL statements, for `Tbl_Rapor`, `Tbl_Rapor_Ust` and `Tbl_Rapor_Alt`, and says whether each
 * statement's `:id_no` carries the account or the group. The filter dialog asks for a start date
 * and an end date. `run` then hands the current account, the current group and both dates to
 * `runPeriodReport`. `runPeriodReport` binds the parameters, opens the used datasets master first
 * and previews the template. It closes those datasets again on leaving. `periodReportInfo` derives
 * the template file and key from the same table.
 */
#include "TFrm_Rapor_Filtre.h"

#include <QScopeGuard>
#include <algorithm>

#include "Frm_DataModule_Rapor.h"
#include "data/Frm_DataModule.h"

namespace ortelan::reports {

namespace {

struct Statement {
    QString sql;                      // empty: the kind leaves the dataset alone
    ReportKey key = ReportKey::None;  // whose key its :id_no carries
};

// `rapor`, `ust` and `alt` feed `Tbl_Rapor`, `Tbl_Rapor_Ust` and `Tbl_Rapor_Alt` in
// `runPeriodReport`.
struct PeriodReport {
    const char* file;
    Statement rapor, ust, alt;
};

// The account's debit and credit before the start date: the balance carried forward.
const QString kOpening = QStringLiteral(
    "SELECT COALESCE(SUM(BORC_TUTAR),0) BORCTOPLAM, COALESCE(SUM(ALACAK_TUTAR),0) ALACAKTOPLAM "
    "FROM CARI_HAREKET\n"
    "WHERE cari_kart_id=:ID_NO AND TARIH <:TARIH_DEGER");
const QString kAccount = QStringLiteral("select * from CARI_KART where id=:id_no");
const QString kAccountMovements = QStringLiteral(
    "select * from CARI_HAREKET where cari_kart_id=:id_no\n"
    "AND (TARIH >=:TARIH1 and TARIH <=:TARIH2)\n"
    " ORDER BY TARIH");
const QString kAccountTotals = QStringLiteral(
    "SELECT COALESCE(SUM(BORC_TUTAR),0) BORCTOPLAM, COALESCE(SUM(ALACAK_TUTAR),0) ALACAKTOPLAM "
    "FROM CARI_HAREKET "
    "where cari_kart_id=:id_no\n"
    "AND (TARIH >=:TARIH1 and TARIH <=:TARIH2)");
// Binds a group through `:id_no`; `kAllAccounts` below takes no parameter.
const QString kGroupAccounts =
    QStringLiteral("select * from CARI_KART WHERE cari_grup_id =:id_no\n ORDER BY UNVANI");
const QString kAllAccounts = QStringLiteral("select * from CARI_KART\n ORDER BY UNVANI");
// Follows the current account of Tbl_Rapor_Ust through :id.
const QString kMovements = QStringLiteral(
    "select * from CARI_HAREKET where cari_kart_id=:id\n"
    "AND (TARIH >=:TARIH1 and TARIH <=:TARIH2)\n"
    " ORDER BY TARIH");

// The summaries by document type (`column` EVRAK_TIPI) or by month (AY), of a group or of all.
QString summary(const QString& column, bool group) {
    // For example, `summary("EVRAK_TIPI", true)` selects `CH.EVRAK_TIPI` and groups by
    // `CH.evrak_tipi` within the group `:id_no`. `summary("AY", false)` selects `CH.AY`, groups by
    // `CH.AY` and joins over all accounts.
    return QStringLiteral(
               "select CH.%1,sum(CH.borc_tutar) borc_tutar,sum(CH.alacak_tutar) "
               "alacak_tutar,max(CH.tarih) tarih "
               "from CARI_KART CK,CARI_HAREKET CH\n"
               "%2\n"
               "AND (CH.TARIH >=:TARIH1 and CH.TARIH <=:TARIH2)\n"
               "group by CH.%3")
        .arg(column,
             group ? QStringLiteral("WHERE (CK.cari_grup_id =:id_no) AND (CH.CARI_KART_ID=CK.ID)")
                   : QStringLiteral("WHERE (CH.CARI_KART_ID=CK.ID)"),
             column == u"AY" ? column : column.toLower());
}
// Like `kMovements`, this uses `:id` rather than `:id_no`, so it is keyed to the current
// `Tbl_Rapor_Ust` account rather than to the selection.
QString accountSummary(const QString& column) {
    return QStringLiteral(
               "select %1,sum(borc_tutar) borc_tutar,sum(alacak_tutar) alacak_tutar,max(tarih) "
               "tarih "
               "from CARI_HAREKET where cari_kart_id=:id\n"
               "AND (TARIH >=:TARIH1 and TARIH <=:TARIH2)\n"
               "group by %2")
        .arg(column, column == u"AY" ? column : column.toLower());
}

// Totals per account over the period, with no key; it is used only by kind 10.
const QString kGeneralBalance = QStringLiteral(
    "select DISTINCT sum(A.borc_tutar) "
    "borc_tutar,sum(A.alacak_tutar)ALACAK_TUTAR,B.CARI_KODU,B.UNVANI,B.TEL_NO_1,"
    "B.GSM_NO from CARI_HAREKET A ,CARI_KART B where A.cari_kart_id=B.id\n"
    "AND (A.TARIH >=:TARIH1 and A.TARIH <=:TARIH2)\n"
    "group by B.CARI_KODU,B.UNVANI,B.TEL_NO_1,B.GSM_NO\n"
    " ORDER BY B.UNVANI");

// The table is built on the first call. Kinds 4 and 9, 5 and 6, and 7 and 8 share a template and
// differ only in group or all accounts.
const PeriodReport& periodReport(int kind) {
    static const QString type = QStringLiteral("EVRAK_TIPI"), month = QStringLiteral("AY");
    static const PeriodReport reports[] = {
        /* 1 */ {"Cari_Ekstre_Devirli.fr3",
                 {kOpening, ReportKey::Account},
                 {kAccount, ReportKey::Account},
                 {kAccountMovements, ReportKey::Account}},
        /* 2 */
        {"Cari_Ekstre_Aylik.fr3",
         {kOpening, ReportKey::Account},
         {kAccount, ReportKey::Account},
         {kAccountMovements, ReportKey::Account}},
        /* 3 */
        {"Mutabakat_Devirli.fr3",
         {kOpening, ReportKey::Account},
         {kAccount, ReportKey::Account},
         {kAccountTotals, ReportKey::Account}},
        /* 4 */ {"Cari_Hareket.fr3", {}, {kAllAccounts}, {kMovements}},
        /* 5 */
        {"Cari_Hareket_Icmali.fr3",
         {summary(type, true), ReportKey::Group},
         {kGroupAccounts, ReportKey::Group},
         {accountSummary(type)}},
        /* 6 */
        {"Cari_Hareket_Icmali.fr3", {summary(type, false)}, {kAllAccounts}, {accountSummary(type)}},
        /* 7 */
        {"Cari_Hareket_Aylik_Icmal.fr3",
         {summary(month, true), ReportKey::Group},
         {kGroupAccounts, ReportKey::Group},
         {accountSummary(month)}},
        /* 8 */
        {"Cari_Hareket_Aylik_Icmal.fr3",
         {summary(month, false)},
         {kAllAccounts},
         {accountSummary(month)}},
        /* 9 */ {"Cari_Hareket.fr3", {}, {kGroupAccounts, ReportKey::Group}, {kMovements}},
        /* 10 */ {"Genel_Bakiye.fr3", {kGeneralBalance}, {}, {}},
    };
    // Out-of-range kinds are clamped rather than rejected: 0 gives kind 1, and 15 gives kind 10.
    return reports[std::clamp(kind, 1, 10) - 1];
}

}  // namespace

TFrm_Rapor_Filtre::TFrm_Rapor_Filtre(data::Frm_DataModule& dm, const ReportAccess& access, int kind,
                                     QWidget* parent)
    : ReportFilterDialog(
          dm, access, kind,
          {ui::PropertyRow::category(QStringLiteral("HAREKET TARİHİ")),
           filterDateRow(QStringLiteral("Başlangıç Tarihi"), QStringLiteral("TARIH1")),
           filterDateRow(QStringLiteral("Bitiş Tarihi"), QStringLiteral("TARIH2"))},
          QStringLiteral("TARIH2"), parent) {
    setFixedSize(360, 150);
}

// While the dialog is open, the module's period filter reads row 0 as the start date and any other
// row as the end date. Closing the dialog clears the filter. Without a module, nothing is set.
void TFrm_Rapor_Filtre::markOpen(bool open) {
    if (!access_.module) return;
    if (open)
        access_.module->setPeriodFilter([this](int row) {
            return dateValue(row == 0 ? QStringLiteral("TARIH1") : QStringLiteral("TARIH2"));
        });
    else
        access_.module->setPeriodFilter({});
}

// If either date cannot be read, no report runs and `false` is returned.
bool TFrm_Rapor_Filtre::run() {
    QDate start, end;
    if (!readDate(QStringLiteral("TARIH1"), start) || !readDate(QStringLiteral("TARIH2"), end))
        return false;
    runPeriodReport(this, dm_, access_, kind(),
                    {currentValue(dm_.Tbl_Cari_Liste, QStringLiteral("ID")),
                     currentValue(dm_.Tbl_Cari_Grup_Liste, QStringLiteral("PR_ID")), start, end});
    return true;
}

// The statements are checked in the order `rapor`, `ust`, `alt`, and the last keyed one wins. This
// gives Account for kinds 1–3, Group for kinds 5, 7 and 9, and None for the rest.
ReportInfo periodReportInfo(int kind) {
    const PeriodReport& report = periodReport(kind);
    ReportKey key = ReportKey::None;
    for (const Statement* s : {&report.rapor, &report.ust, &report.alt})
        if (s->key != ReportKey::None) key = s->key;
    return {QString::fromLatin1(report.file), key};
}

void runPeriodReport(QWidget* parent, data::Frm_DataModule& dm, const ReportAccess& access,
                     int kind, const PeriodSelection& selection) {
    // A blank date is bound as no value: the ranges then hold nothing and nothing is carried.
    const QVariant from = selection.from.isValid() ? QVariant(selection.from) : QVariant();
    const QVariant to = selection.to.isValid() ? QVariant(selection.to) : QVariant();

    const PeriodReport& report = periodReport(kind);
    // The group is passed only when the report is keyed by group; otherwise a null value is
    // passed.
    const PrintedGroup printed(
        access, *dm.Tbl_Rapor_Ust.transaction(),
        periodReportInfo(kind).key == ReportKey::Group ? selection.group : QVariant());
    db::Dataset* rapor = report.rapor.sql.isEmpty() ? nullptr : &dm.Tbl_Rapor;
    db::Dataset* ust = report.ust.sql.isEmpty() ? nullptr : &dm.Tbl_Rapor_Ust;
    db::Dataset* alt = report.alt.sql.isEmpty() ? nullptr : &dm.Tbl_Rapor_Alt;
    // Runs on any exit, exceptions included, closing the detail before its master. The datasets
    // stay open only for the preview.
    const auto closeUsed = qScopeGuard([&] {
        for (db::Dataset* d : {alt, ust, rapor})
            if (d) d->close();
    });
    const auto open = [&](db::Dataset* dataset, const Statement& statement) {
        if (!dataset) return;
        // Statements without a key get a null value for `:id_no`.
        const QVariant key = statement.key == ReportKey::Account ? selection.account
                             : statement.key == ReportKey::Group ? selection.group
                                                                 : QVariant();
        // Every statement is given the same four values. `TARIH_DEGER` and `TARIH1` both take the
        // start date, so the opening balance sums the movements strictly before the period.
        fillReportDataset(*dataset, statement.sql,
                          {{QStringLiteral("ID_NO"), key},
                           {QStringLiteral("TARIH_DEGER"), from},
                           {QStringLiteral("TARIH1"), from},
                           {QStringLiteral("TARIH2"), to}});
    };
    open(rapor, report.rapor);
    if (alt) alt->close();  // the detail follows the master once both are open
    // Opened before `alt`, because `alt`'s `:id` follows the current `Tbl_Rapor_Ust` account.
    open(ust, report.ust);
    open(alt, report.alt);
    // Unused datasets reach the preview as null pointers.
    previewReport(access, parent, QString::fromLatin1(report.file), rapor, ust, alt);
}

}  // namespace ortelan::reports
