#include "jobs_bench.h"

#include <ibase.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "data/DatabaseSetup.h"
#include "data/Frm_DataModule.h"
#include "db/FbClient.h"
#include "jobs/JobReports.h"
#include "jobs/OpenJobCards.h"
#include "jobs/TFrm_Is_Karti.h"
#include "ui/GridBinding.h"

namespace ortelan::bench {

namespace {

constexpr int kAccounts = 1000;

double millis(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The figures compare the program's work on few and many rows; a disk shared with other
// work, waited for on every page the engine writes, would only blur them.
void turnOffForcedWrites(const QString& path) {
    using namespace Firebird;
    db::fb::call([&](ThrowStatusWrapper* st) {
        db::fb::Owned<IXpbBuilder> dpb(
            db::fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(st, isc_dpb_password, "x");
        dpb->insertInt(st, isc_dpb_force_write, 0);
        db::fb::Owned<IAttachment> att(db::fb::provider()->attachDatabase(
            st, QFile::encodeName(path).constData(), dpb->getBufferLength(st), dpb->getBuffer(st)));
        att->detach(st);
        att.take();
    });
}

// A company of 1,000 accounts and the given jobs: `jobsOf(i)` is the account of job i. The
// jobs spread over the last 700 days, with a machine, work type and worksite each, timed.
struct JobsCompany {
    QTemporaryDir dir;
    QTemporaryDir program;
    data::Frm_DataModule dm;

    JobsCompany(int jobs, const QString& accountOfJob) {
        const QString path = dir.path() + QStringLiteral("/BENCH.FDB");
        data::setup::createCompanyTemplate(path, QStringLiteral("x"));
        turnOffForcedWrites(path);
        dm.connectTo(path, QStringLiteral("x"));
        run(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                           "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES "
                           "(:i, '120.' || :i, 'HESAP ' || :i, 1); "
                           "INSERT INTO IS_YERI_TANIMLARI (ID, CARI_KART_ID, IS_YERI) VALUES (:i, "
                           ":i, 'ŞANTİYE ' || :i); "
                           "i = i + 1; END END")
                .arg(kAccounts));
        run(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 20) DO BEGIN "
            "INSERT INTO IS_MAKINALARI (ID, PLAKA) VALUES (:i, '41 HK ' || :i); "
            "INSERT INTO IS_TANIMLARI (ID, ACIKLAMA, BIRIM_FIYAT) VALUES (:i, 'İŞ ' || :i, 1500); "
            "i = i + 1; END END"));
        run(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE c INTEGER; DECLARE d DATE; BEGIN "
                "WHILE (i <= %1) DO BEGIN c = %2; d = DATEADD(-MOD(:i, 700) DAY TO CURRENT_DATE); "
                "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, ACIKLAMA, PLAKA_ID, YAPILAN_IS_ID, "
                "ISIN_YAPILDIGI_YER_ID, IS_BASLANGIC, IS_BITIS, MOLA, BIRIM_FIYAT, MIKTAR, "
                "EDIT_RECORD) "
                "VALUES (:i, :c, :d, 'Kazı ' || :i, MOD(:i, 20) + 1, MOD(:i, 20) + 1, :c, "
                "CAST(:d AS TIMESTAMP) + 0.33, CAST(:d AS TIMESTAMP) + 0.7, 30, 1500, 8.30, 'E'); "
                "i = i + 1; END END")
                .arg(jobs)
                .arg(accountOfJob));
        run(QStringLiteral("SET STATISTICS INDEX IX_IS_KARTI_TARIH"));
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
    }

    void run(const QString& sql) {
        db::Transaction tr(&dm.IBDatabase);
        dm.IBDatabase.executeImmediate(sql, tr);
        tr.commit();
    }
};

}  // namespace

double jobReportMonthOverFull() {
    JobsCompany company(100000, QStringLiteral("MOD(:i, %1) + 1").arg(kAccounts));
    const QDate today = QDate::currentDate();
    const QDate first(today.addMonths(-6).year(), today.addMonths(-6).month(), 1);
    jobs::JobReportFilter month;
    month.first = first;
    month.last = first.addMonths(1).addDays(-1);
    int monthRows = 0, allRows = 0;
    double monthMs = 1e18, fullMs = 1e18;
    for (int round = 0; round < 3; ++round) {  // alternating, best of three each
        monthMs = std::min(monthMs, millis([&] { jobs::runJobReport(company.dm, month); }));
        monthRows = company.dm.Tbl_Is_Karti_Rapor.rowCount();
        fullMs = std::min(fullMs, millis([&] { jobs::runJobReport(company.dm, {}); }));
        allRows = company.dm.Tbl_Is_Karti_Rapor.rowCount();
    }
    std::fprintf(stderr, "  month %.1f ms (%d rows), all %.1f ms (%d rows)\n", monthMs, monthRows,
                 fullMs, allRows);
    return monthMs / fullMs;
}

namespace {

// The job cards of one account, shown as the account list shows them, and a unit price
// typed into 50 of its jobs, each once (a row written again in the same transaction costs
// the engine more, which is not what is measured): the post, the row and the account read
// back, the H.MM hook, the grid and its footers. The time of each cell is kept.
void cellChanges(JobsCompany& company, int account, int rows, std::vector<double>& times) {
    data::openAccount(company.dm.Tbl_Is_Karti_Cari, account);
    jobs::TFrm_Is_Karti screen(
        company.dm, {QStringLiteral("BENCH"), QStringLiteral("1"), company.program.path()});
    screen.show();
    QCoreApplication::processEvents();
    if (company.dm.Tbl_Is_Karti.rowCount() != rows)
        throw db::DbError(QStringLiteral("the job cards did not open"));
    ui::GridBinding* binding = screen.grid()->binding();
    const int price = company.dm.Tbl_Is_Karti.columnIndex(QStringLiteral("BIRIM_FIYAT"));
    for (int i = 0; i < 50; ++i) {
        const QModelIndex cell = binding->model()->index((i * 37) % rows, price);
        times.push_back(millis([&] {
            if (!binding->write(cell, 1000 + i)) throw db::DbError(QStringLiteral("edit failed"));
            QCoreApplication::processEvents();
        }));
    }
    screen.command(ui::EntryScreen::Cancel)->trigger();
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

// The median cell of five alternating rounds each: a machine shared with other work
// slows single cells, not the middle one.
double jobCellChange5000Over50() {
    JobsCompany company(5050, QStringLiteral("IIF(:i <= 5000, 1, 2)"));
    std::vector<double> large, small;
    for (int round = 0; round < 5; ++round) {
        cellChanges(company, 1, 5000, large);
        cellChanges(company, 2, 50, small);
    }
    std::fprintf(stderr, "  one cell: %.2f ms with 5,000 jobs, %.2f ms with 50 (medians)\n",
                 median(large), median(small));
    return median(large) / median(small);
}

}  // namespace ortelan::bench
