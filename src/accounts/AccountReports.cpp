/*
 * Runs the account list's fixed reports, which print without a filter window. A static table maps
 * each caption to a template file, a master SQL statement, the kind of key it needs and how it
 * uses the detail dataset; lookups go through that table by caption. A run fills Tbl_Rapor_Ust
 * (and, for the statement, Tbl_Rapor_Alt), previews the template and, through a scope guard,
 * closes both datasets and clears the report name on every way out.
 */
#include "AccountReports.h"

#include <QScopeGuard>

#include "Accounts.h"
#include "data/Frm_DataModule.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "ui/MessageService.h"

namespace ortelan::accounts {

namespace {

using Key = ReportKey;
// None passes no detail to the preview, Movements fills the detail and requires it to have rows,
// and AttachOnly passes the detail as it stands after being closed here.
enum class Detail { None, Movements, AttachOnly };

struct DirectReport {
    const char* caption;
    const char* file;
    QString sql;
    Key key;
    Detail detail = Detail::None;
};

const QString kAccount = QStringLiteral("select * from CARI_KART where id=:id_no");
const QString kGroup =
    QStringLiteral("select * from CARI_KART where cari_grup_id=:id_no\nORDER BY UNVANI");
const QString kAll = QStringLiteral("select * from CARI_KART\nORDER BY UNVANI");

// Built once on first use, in menu order. Several entries share a template file and differ only in
// SQL and key.
const std::vector<DirectReport>& directReports() {
    static const std::vector<DirectReport> reports{
        {"Cari Ekstre", "Cari_Ekstre.fr3", kAccount, Key::Account, Detail::Movements},
        {"Cari Kart Listesi (Grup)", "Cari_Kart_Listesi.fr3", kGroup, Key::Group},
        {"Cari Kart Listesi (Tümü)", "Cari_Kart_Listesi.fr3",
         QStringLiteral("select * from CARI_KART\nORDER BY UPPER(UNVANI)"), Key::None},
        {"Bakiye Listesi (Grup)", "Bakiye_Listesi.fr3", kGroup, Key::Group},
        {"Bakiye Listesi (Tümü)", "Bakiye_Listesi.fr3", kAll, Key::None},
        {"Bakiye Listesi Borçlular (Grup)", "Bakiye_Listesi.fr3", balanceListSql(true, true),
         Key::Group},
        {"Bakiye Listesi Alacaklılar (Grup)", "Bakiye_Listesi.fr3", balanceListSql(false, true),
         Key::Group},
        {"Bakiye Listesi Borçlular (Tümü)", "Bakiye_Listesi.fr3", balanceListSql(true, false),
         Key::None},
        {"Bakiye Listesi Alacaklılar (Tümü)", "Bakiye_Listesi.fr3", balanceListSql(false, false),
         Key::None},
        {"Cari Etiket (Grup)", "Cari_Etiket.fr3", kGroup, Key::Group},
        {"Cari Etiket (Tümü)", "Cari_Etiket.fr3", kAll, Key::None},
        {"Zarf", "Zarf.fr3", kAccount, Key::Account, Detail::AttachOnly},
        {"Kargo", "Kargo.fr3", kAccount, Key::Account, Detail::AttachOnly},
    };
    return reports;
}

// Linear scan; the first entry whose caption matches wins, and an unknown caption gives nullptr.
const DirectReport* find(const QString& caption) {
    for (const DirectReport& r : directReports())
        if (caption == QString::fromUtf8(r.caption)) return &r;
    return nullptr;
}

}  // namespace

bool isDirectReport(const QString& caption) { return find(caption) != nullptr; }

QStringList directReportCaptions() {
    QStringList captions;
    for (const DirectReport& r : directReports()) captions << QString::fromUtf8(r.caption);
    return captions;
}

std::optional<reports::ReportInfo> directReportInfo(const QString& caption) {
    const DirectReport* report = find(caption);
    if (!report) return std::nullopt;
    return reports::ReportInfo{QString::fromUtf8(report->file), report->key};
}

void runDirectReport(QWidget* parent, data::Frm_DataModule& dm, const ReportAccess& access,
                     const QString& caption) {
    // On an empty grid there is no key and the report is simply empty.
    runDirectReport(parent, dm, access, caption,
                    reports::currentValue(dm.Tbl_Cari_Liste, QStringLiteral("ID")),
                    reports::currentValue(dm.Tbl_Cari_Liste, QStringLiteral("CARI_GRUP_ID")));
}

void runDirectReport(QWidget* parent, data::Frm_DataModule& dm, const ReportAccess& access,
                     const QString& caption, const QVariant& account, const QVariant& group) {
    const DirectReport* report = find(caption);
    // An unknown caption or a missing report module does nothing and shows no message.
    if (!report || !access.module) return;
    db::Dataset& master = dm.Tbl_Rapor_Ust;
    db::Dataset& detail = dm.Tbl_Rapor_Alt;
    access.module->setReportName(caption);  // one balance-list template titles its six forms
    // The group value reaches PrintedGroup only for group-keyed reports; it stays alive until the
    // function returns, so it spans the preview.
    const reports::PrintedGroup printed(access, *master.transaction(),
                                        report->key == Key::Group ? group : QVariant());
    // This also runs on the early return after the warning and when an exception leaves the
    // function.
    const auto closeAll = qScopeGuard([&] {
        detail.close();
        master.close();
        access.module->setReportName({});
    });

    reports::Params params;
    if (report->key != Key::None) {
        const QVariant& key = report->key == Key::Account ? account : group;
        // The key is bound as a double; a null key is bound as null.
        params.append(
            {QStringLiteral("id_no"), key.isNull() ? QVariant() : QVariant(key.toDouble())});
    }
    // The detail is closed before the master is filled, so an AttachOnly report receives a closed
    // detail.
    detail.close();
    reports::fillReportDataset(master, report->sql, params);
    if (report->detail == Detail::Movements) {
        // No parameters are passed here for the detail's :id.
        reports::fillReportDataset(
            detail,
            QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id\nORDER BY TARIH"));
        if (detail.isEmpty()) {
            ui::warn(parent, QStringLiteral("Cari Hareket Bulunamadı."));
            return;
        }
    }
    // The envelope and the cargo slip attach the detail without opening it.
    reports::previewReport(access, parent, QString::fromUtf8(report->file), nullptr, &master,
                           report->detail == Detail::None ? nullptr : &detail);
}

}  // namespace ortelan::accounts
