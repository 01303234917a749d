/*
 * Measures how the due-list screen previews a large company file: it opens the company, limits the
 * screen's query to kRows movements, shows the screen with its filter cleared and then triggers
 * the screen's own Preview command. A zero-delay timer set up beforehand looks for the preview as
 * the active modal widget, pumps events until the first page exists and then until preparation
 * ends, reads memory and page count, and accepts the preview. Elapsed times run from the trigger,
 * and resident memory is sampled before, during and after the preview.
 */
#include "preview_bench.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "data/Frm_DataModule.h"
#include "movements/TFrm_VadeListesi.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportPreview.h"

namespace ortelan::bench {

namespace {

// 93,000 rows at 31 a page gives 3,000 pages.
constexpr int kRows = 93000;  // 31 rows a page

// The second field of /proc/self/statm is the resident page count; multiplying by 4096 turns it
// into bytes. An unreadable file or a short line gives 0.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// Runs events in slices of at most 5 ms until the condition holds, so timers and layout work keep
// going while it waits.
void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

PreviewFigures previewDueList(const QString& companyFile) {
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
    data::Frm_DataModule dm;
    dm.connectTo(companyFile, QStringLiteral("x"));
    reports::Frm_DataModule_Rapor module;
    const reports::ReportAccess access{&module, nullptr, QStringLiteral(ORTELAN_TEMPLATE_DIR)};
    dm.Tbl_Vade_Listesi.setSelectSql(
        QStringLiteral("SELECT FIRST %1 * FROM VW_CARI_HAREKET ORDER BY CARI_KART_ID").arg(kRows));
    movements::TFrm_VadeListesi screen(
        dm, {QStringLiteral("BENCH"), QStringLiteral("1"), program.path()}, access);
    screen.show();
    QCoreApplication::processEvents();
    dm.Tbl_Vade_Listesi.clearFilter();  // every row, not only today's
    QCoreApplication::processEvents();

    const qint64 before = residentBytes();
    QElapsedTimer clock;
    double first = 0, full = 0;
    qint64 open = 0;
    int pages = 0;
    // The timer fires from inside the event loop that the Preview command runs. If no preview is
    // modal at that moment, nothing is measured, first and full stay 0 and the returned ratio is
    // -1.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<reports::ReportPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        waitUntil([&] { return preview->pageCount() > 0; });
        first = double(clock.nsecsElapsed()) / 1e6;
        waitUntil([&] { return !preview->isPreparing(); });
        full = double(clock.nsecsElapsed()) / 1e6;
        open = residentBytes();
        pages = preview->pageCount();
        preview->accept();
    });
    clock.start();
    screen.command(movements::TFrm_VadeListesi::Command::Preview)->trigger();
    const qint64 after = residentBytes();
    std::fprintf(
        stderr,
        "  due list of %d rows, %d pages: first page shown at %.0f ms, all laid out at %.0f ms; "
        "process memory %.0f MB before, %.0f MB open, %.0f MB closed\n",
        dm.Tbl_Vade_Listesi.rowCount(), pages, first, full, double(before) / 1e6,
        double(open) / 1e6, double(after) / 1e6);
    screen.reject();
    // For example, first page at 40 ms and full layout at 2,000 ms gives 0.02.
    return {full > 0 ? first / full : -1, double(open) / 1e6};
}

}  // namespace ortelan::bench
