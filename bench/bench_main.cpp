// bench [NAME]: runs the figures whose name starts with NAME (all without one) and
// prints one line "name value" per figure. Every figure is a ratio measured in one run.

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "accounts/Accounts.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "data/DatabaseSetup.h"
#include "data/Frm_DataModule.h"
#include "db/Dataset.h"
#include "db/FbClient.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "db/Win1254.h"
#include "invoicing_bench.h"
#include "jobs_bench.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "movements/TFrm_Hizli_Cari_Hareket.h"
#include "preview_bench.h"
#include "reports_bench.h"
#include "ui/GridBinding.h"

using namespace ortelan;

namespace {

// quickEntryAllMs requires the quick entry listing to hold exactly this many rows, every movement
// of the company.
constexpr int kMovements = 200000;
constexpr int kLargeAccount = 1;  // 100,000 movements
// The row count datasetLoadOverRawFetch and ledgerSaveUnchangedOverOpen require for the large
// account.
constexpr int kLargeRows = 100000;
constexpr int kLedgerAccount = 2;  // 10,000 movements
// groupSwitchMs adds this many accounts in a second group and expects this many rows in the list
// after the last switch.
constexpr int kAccounts = 1000;

// The company of large_company.sql, built once per run (or the one ORTELAN_BENCH_COMPANY
// names, made by make_large_company.sh); every figure works on its own copy of the file.
QString largeCompanyFile() {
    // Static, so the directory and the file built in it outlive every Company made from them; the
    // lambda below runs only on the first call.
    static QTemporaryDir dir;
    static const QString path = [] {
        // A given path is returned as it is and nothing is built; the temporary directory then
        // stays empty.
        const QString given = qEnvironmentVariable("ORTELAN_BENCH_COMPANY");
        if (!given.isEmpty()) return given;
        const QString file = dir.path() + QStringLiteral("/BUYUK.FDB");
        // The empty company is created first with password "x", and the script is then run over a
        // connection of its own.
        data::setup::createCompanyTemplate(file, QStringLiteral("x"));
        db::Database database;
        database.setPath(file);
        database.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("x"));
        database.connect();
        QFile script(QStringLiteral(ORTELAN_BENCH_DIR "/large_company.sql"));
        if (!script.open(QIODevice::ReadOnly))
            throw db::DbError(QStringLiteral("large_company.sql not found"));
        // Statements are run one at a time in script order; any that reads COMMIT, in any letter
        // case, is left out.
        for (const QString& statement : db::splitScript(QString::fromUtf8(script.readAll())))
            if (statement.compare(u"COMMIT", Qt::CaseInsensitive) != 0)
                database.executeImmediate(statement);
        // The connection is closed before the path is handed out, so each copy is taken while
        // nothing is attached to the file.
        database.disconnect();
        return file;
    }();
    return path;
}

// Each figure's private copy of the large company, connected as SYSDBA; changes a figure makes
// never reach another figure's copy. dir is declared before database, so the connection is
// destroyed before the directory holding its file is removed.
struct Company {
    QTemporaryDir dir;
    db::Database database;
    Company() {
        const QString path = dir.path() + QStringLiteral("/BENCH.FDB");
        // A failed copy throws DbError, which main catches and turns into exit status 1.
        if (!QFile::copy(largeCompanyFile(), path))
            throw db::DbError(QStringLiteral("company copy failed"));
        // Owner read and write are set on the copy so the engine can write to it even if the
        // source file was not writable.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        database.setPath(path);
        database.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("x"));
        database.connect();
    }
};

// The process's minor page faults since it started; callers take the difference around one step.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Wall-clock milliseconds f takes, from a monotonic timer read in nanoseconds; an exception from f
// passes straight through.
double millis(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Rows fetched through the client API into its message buffer, nothing kept.
int rawFetch(db::Database& database, const QString& sql) {
    using namespace Firebird;
    db::Transaction tr(&database);
    IAttachment* att = database.handle();
    // The text goes to prepare as Windows-1254 bytes with their byte length; 3 is the SQL dialect.
    const QByteArray text = db::toWin1254(sql);
    return db::fb::call([&](ThrowStatusWrapper* st) {
        IStatement* stmt = att->prepare(st, tr.handle(), text.size(), text.constData(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(st);
        // One buffer of a full message length is reused by every fetch, each row overwriting the
        // last, so nothing grows with the row count.
        QByteArray buffer(int(meta->getMessageLength(st)), '\0');
        IResultSet* rs = stmt->openCursor(st, tr.handle(), nullptr, nullptr, meta, 0);
        int rows = 0;
        while (rs->fetchNext(st, buffer.data()) == IStatus::RESULT_OK) ++rows;
        rs->close(st);
        meta->release();
        stmt->free(st);
        return rows;
    });
}

// The account `id` selected as the account list selects it before opening its ledger.
void selectAccount(data::Frm_DataModule& dm, int id) {
    db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
    // The dataset is closed before its text and parameter change and opened again with them.
    account.close();
    account.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    account.setParam(QStringLiteral("ID"), id);
    account.open();
}

// The large account's movements read by the ledger's own dataset, against the same rows
// fetched through the client API into one message buffer. Best of three each; the minor
// page faults of the load are printed beside it.
double datasetLoadOverRawFetch() {
    Company company;
    const QString sql =
        QStringLiteral("select * from CARI_HAREKET where cari_kart_id=%1").arg(kLargeAccount);
    // Both start far above any real time, so the first std::min takes the first measurement.
    double raw = 1e18, loaded = 1e18;
    // -1 marks "no round yet": the first round's count is taken as it is, later rounds keep the
    // smaller.
    long faults = -1;
    for (int round = 0; round < 3; ++round) {
        int rawRows = 0;
        raw = std::min(raw, millis([&] { rawRows = rawFetch(company.database, sql); }));
        // A new data module each round, so every dataset open starts with nothing loaded; it is
        // destroyed at the end of the round.
        data::Frm_DataModule dm;
        dm.connectTo(company.database.path(), QStringLiteral("x"));
        selectAccount(dm, kLargeAccount);
        // Faults are counted around the dataset's open alone, not around the connect or the
        // account selection.
        const long before = minorFaults();
        loaded = std::min(loaded, millis([&] { dm.Tbl_Cari_Hareket.open(); }));
        const long taken = minorFaults() - before;
        faults = faults < 0 ? taken : std::min(faults, taken);
        // A mismatch in any round ends the figure with -1, printed as its value, instead of
        // throwing.
        if (rawRows != kLargeRows || dm.Tbl_Cari_Hareket.rowCount() != kLargeRows) {
            std::fprintf(stderr, "row counts differ: raw %d, dataset %d\n", rawRows,
                         dm.Tbl_Cari_Hareket.rowCount());
            return -1;
        }
    }
    std::fprintf(stderr, "  raw fetch %.1f ms, dataset load %.1f ms (%d rows)\n", raw, loaded,
                 kLargeRows);
    // This extra "name value" line reaches stdout before main prints the ratio line of this
    // figure.
    std::printf("dataset_load_page_faults %ld\n", faults);
    // For example a best load of 120 ms over a best raw fetch of 40 ms gives 3.000.
    return loaded / raw;
}

// Resident memory of this process, in bytes.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is resident pages, counted here as 4,096 bytes each; 0 comes back
    // when the file cannot be read or has fewer than two fields.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// Memory the loaded rows hold, against what the same rows take in the client's own
// message buffers (one full message per row).
double datasetMemoryOverMessageBytes() {
    Company company;
    const QString sql =
        QStringLiteral("select * from CARI_HAREKET where cari_kart_id=%1").arg(kLargeAccount);
    db::Transaction tr(&company.database);
    // The statement is only prepared to learn the message length; it is freed without being
    // executed.
    const qint64 messageBytes = db::fb::call([&](Firebird::ThrowStatusWrapper* st) {
        const QByteArray text = db::toWin1254(sql);
        Firebird::IStatement* stmt =
            company.database.handle()->prepare(st, tr.handle(), text.size(), text.constData(), 3,
                                               Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Firebird::IMessageMetadata* meta = stmt->getOutputMetadata(st);
        const qint64 length = meta->getMessageLength(st);
        meta->release();
        stmt->free(st);
        return length;
    });
    // Resident size is read just around the open, so the difference is what the loaded rows
    // brought.
    const qint64 before = residentBytes();
    db::Dataset ds(QStringLiteral("Tbl_Cari_Hareket"), &tr);
    ds.setSelectSql(sql);
    ds.open();
    const qint64 after = residentBytes();
    std::fprintf(stderr, "  %d rows hold %.1f MB; %lld message bytes per row\n", ds.rowCount(),
                 double(after - before) / 1e6, static_cast<long long>(messageBytes));
    // For example 100,000 rows growing resident memory by 80 MB with 400-byte messages give 80e6 /
    // (400 × 100,000) = 2.0.
    return double(after - before) / double(messageBytes * ds.rowCount());
}

// The ledger of the account with 10,000 movements, shown in a bound grid: the account
// above it is re-read after every post, as the ledger's header is.
struct LedgerGrid {
    Company company;
    db::Transaction tr{&company.database};
    db::Dataset account{QStringLiteral("Tbl_Cari_Hareket_Cari"), &tr};
    db::Dataset movements{QStringLiteral("Tbl_Cari_Hareket"), &tr};
    ui::GridBinding binding{&movements};
    QTableView view;
    // Counts model resets; the figures using this grid require it to stay 0, so edits and
    // refreshes must change the model in place.
    int resets = 0;
    LedgerGrid() {
        account.setSelectSql(
            QStringLiteral("select * from CARI_KART where id = %1").arg(kLedgerAccount));
        movements.setSelectSql(QStringLiteral(
            "select * from CARI_HAREKET where cari_kart_id = :id order by tarih, id"));
        // Posts write the listed columns of CARI_HAREKET, keyed on ID, with new IDs from
        // GEN_CARI_HAREKET_ID.
        movements.setModify(
            {QStringLiteral("CARI_HAREKET"),
             {"ID", "CARI_KART_ID", "TARIH", "ACIKLAMA", "EVRAK_TIPI", "BORC_ALACAK", "TUTAR"},
             {},
             QStringLiteral("ID"),
             QStringLiteral("GEN_CARI_HAREKET_ID")});
        // The movements' :id comes from the account's ID; with refreshesMaster the account is read
        // again after each post.
        movements.setMaster(&account, QStringLiteral("ID"), /*refreshesMaster=*/true);
        // The account is opened first so the detail's :id has a value when the movements open.
        account.open();
        movements.open();
        binding.attach(&view);
        binding.setEditableColumns([](int) { return true; });
        QObject::connect(binding.model(), &QAbstractItemModel::modelReset, [this] { ++resets; });
        view.resize(900, 600);
        view.show();
        // The shown view lays out and paints here, before any figure starts timing.
        QCoreApplication::processEvents();
    }
};

// One cell typed in: post, re-read of the row and of the account, the model updated in place.
double gridEditRoundTripMs() {
    LedgerGrid grid;
    const int tutar = grid.movements.columnIndex(QStringLiteral("TUTAR"));
    constexpr int kEdits = 200;
    const int rows = grid.movements.rowCount();
    const double total = millis([&] {
        for (int i = 0; i < kEdits; ++i) {
            // Row (i * 37) mod row count: with 10,000 rows the 200 edits land on rows 0, 37, 74 …
            // 7,363, all different.
            const QModelIndex cell = grid.binding.model()->index((i * 37) % rows, tutar);
            // Amounts 500 to 699, one per edit; a failed write throws and ends the run.
            if (!grid.binding.write(cell, 500 + i))
                throw db::DbError(QStringLiteral("edit failed"));
            // Events are processed inside the timed loop, so repaints and queued signals each edit
            // causes are counted.
            QCoreApplication::processEvents();
        }
    });
    if (grid.resets != 0) throw db::DbError(QStringLiteral("the grid was reset"));
    std::fprintf(stderr, "  %d edits in %.1f ms over %d rows\n", kEdits, total, rows);
    // Average milliseconds per edit over the 200.
    return total / kEdits;
}

// Another workstation commits a change to one row; the open grid re-reads and merges it,
// keeping its current row and the editor open on it with what is being typed.
double eventRereadMs() {
    LedgerGrid grid;
    // Row 5000 is made current in the binding and in the view, and the editor is opened on its
    // ACIKLAMA cell.
    grid.binding.moveTo(5000);
    const QModelIndex cell =
        grid.binding.model()->index(5000, grid.movements.columnIndex(QStringLiteral("ACIKLAMA")));
    grid.view.setCurrentIndex(cell);
    grid.view.edit(cell);
    // A QPointer turns null if the editor is destroyed, which lets the check below tell a closed
    // editor from a hidden one.
    QPointer<QLineEdit> editor = grid.view.findChild<QLineEdit*>();
    if (!editor) throw db::DbError(QStringLiteral("no editor opened"));
    editor->setText(QStringLiteral("yazılıyor"));
    // A second connection to the same file stands for the other workstation.
    db::Database other;
    other.setPath(grid.company.database.path());
    other.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("x"));
    other.connect();
    // Round i changes the row whose ID is firstId + 100 × i: firstId, firstId + 100 … firstId +
    // 1,900; round 0 changes the row shown first.
    const int firstId =
        grid.movements.value(0, grid.movements.columnIndex(QStringLiteral("ID"))).toInt();
    constexpr int kRounds = 20;
    double total = 0;
    for (int i = 0; i < kRounds; ++i) {
        other.executeImmediate(
            QStringLiteral("UPDATE CARI_HAREKET SET ACIKLAMA = 'başka istasyon %1' WHERE ID = %2")
                .arg(i)
                .arg(firstId + 100 * i));
        // Only the refresh and the events it queues are timed; the other connection's update is
        // not.
        total += millis([&] {
            grid.movements.refresh();
            QCoreApplication::processEvents();
        });
    }
    if (grid.resets != 0 || grid.movements.currentRow() != 5000)
        throw db::DbError(QStringLiteral("the grid lost its place"));
    if (!editor || !editor->isVisible() || editor->text() != u"yazılıyor")
        throw db::DbError(QStringLiteral("the open editor was lost"));
    // Row 0 must carry the text of round 0, the row whose ID was firstId.
    if (grid.movements.value(0, grid.movements.columnIndex(QStringLiteral("ACIKLAMA")))
            .toString() != u"başka istasyon 0")
        throw db::DbError(QStringLiteral("the change did not arrive"));
    return total / kRounds;
}

// The account list switched between two groups of 1,000 accounts each: the detail
// re-read, the model, the tree and the footers.
double groupSwitchMs() {
    Company company;
    // A second group with PR_ID 2 for the accounts inserted next.
    company.database.executeImmediate(QStringLiteral(
        "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (2, -1, 'İKİNCİ')"));
    // Both %1 are replaced with kAccounts: with 1,000 the loop runs i from 1 to 1,000 and inserts
    // IDs 1,001 to 2,000 with codes '320.1' to '320.1000'.
    company.database.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
                       "WHILE (i <= %1) DO BEGIN "
                       "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (%1 + "
                       ":i, '320.' || :i, 'TEDARİKÇİ ' || :i, 2); "
                       "i = i + 1; END END")
            .arg(kAccounts));
    data::Frm_DataModule dm;
    dm.connectTo(company.database.path(), QStringLiteral("x"));
    QTemporaryDir program;
    accounts::TFrm_Cari_Liste list(dm,
                                   {QStringLiteral("BENCH"), QStringLiteral("1"), program.path()});
    list.show();
    QCoreApplication::processEvents();
    constexpr int kSwitches = 20;
    const double total = millis([&] {
        for (int i = 0; i < kSwitches; ++i) {
            // Even switches show group 2, odd ones group 1; the twentieth (i = 19) ends on group
            // 1, whose rows the check below counts.
            dm.Tbl_Cari_Grup_Liste.locate(QStringLiteral("PR_ID"), i % 2 == 0 ? 2 : 1);
            QCoreApplication::processEvents();
        }
    });
    if (dm.Tbl_Cari_Liste.rowCount() != kAccounts)
        throw db::DbError(QStringLiteral("wrong group shown"));
    return total / kSwitches;
}

// The account-by-account balance recalculation over one set-based update doing the same.
double recalcOverSetBased() {
    Company company;
    data::Frm_DataModule dm;
    dm.connectTo(company.database.path(), QStringLiteral("x"));
    double loop = 1e18, set = 1e18;
    for (int round = 0; round < 3; ++round) {  // alternating, best of three each
        // The loop and the update run on the same copy in turn, so each starts from the balances
        // the other just wrote.
        loop = std::min(loop, millis([&] { accounts::recalculateBalances(dm); }));
        set = std::min(set, millis([&] {
                           company.database.executeImmediate(QStringLiteral(
                               "UPDATE CARI_KART k SET "
                               "TOPLAM_BORC = COALESCE((SELECT SUM(BORC_TUTAR) FROM CARI_HAREKET h "
                               "WHERE h.CARI_KART_ID = k.ID), 0), "
                               "TOPLAM_ALACAK = COALESCE((SELECT SUM(ALACAK_TUTAR) FROM "
                               "CARI_HAREKET h WHERE h.CARI_KART_ID = k.ID), 0)"));
                       }));
    }
    std::fprintf(stderr, "  recalculation %.1f ms, set-based update %.1f ms\n", loop, set);
    // Above 1 the account-by-account recalculation is the slower.
    return loop / set;
}

// The ledger screen on the program's own data module for one account. `unlocked` opens
// the account's saved movements again, so their cells can be typed into.
struct LedgerScreen {
    // context is declared after program and takes its path; account is set from the constructor's
    // argument.
    Company company;
    QTemporaryDir program;
    data::Frm_DataModule dm;
    ui::ScreenContext context{QStringLiteral("BENCH"), QStringLiteral("1"), program.path()};
    int account;
    LedgerScreen(int accountId, bool unlocked) : account(accountId) {
        // With unlocked, EDIT_RECORD is cleared on the account's movements before the data module
        // connects, so the module sees them cleared.
        if (unlocked)
            company.database.executeImmediate(
                QStringLiteral("UPDATE CARI_HAREKET SET EDIT_RECORD = NULL WHERE CARI_KART_ID = %1")
                    .arg(account));
        // The program directory gets an Ayarlar subdirectory before any screen is made with this
        // context.
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        dm.connectTo(company.database.path(), QStringLiteral("x"));
    }
    // As the account list opens it: the account selected, then the window shown.
    std::unique_ptr<movements::TFrm_Cari_Hareket> open() {
        selectAccount(dm, account);
        auto ledger = std::make_unique<movements::TFrm_Cari_Hareket>(dm, context);
        ledger->show();
        QCoreApplication::processEvents();
        // A ledger that shows no movements throws instead of being timed.
        if (dm.Tbl_Cari_Hareket.rowCount() == 0)
            throw db::DbError(QStringLiteral("the ledger did not open"));
        return ledger;
    }
};

double ledgerOpenMs() {
    LedgerScreen screen(kLedgerAccount, true);
    constexpr int kRounds = 5;
    double total = 0;
    for (int i = 0; i < kRounds; ++i) {
        std::unique_ptr<movements::TFrm_Cari_Hareket> ledger;
        // The timed part covers the selection, the window's construction, its show and the events
        // processed in open; the Cancel after it is not timed.
        total += millis([&] { ledger = screen.open(); });
        // Each ledger is cancelled, then destroyed at the end of its round, before the next is
        // opened.
        ledger->command(movements::TFrm_Cari_Hareket::Cancel)->trigger();
    }
    return total / kRounds;
}

// One amount typed into the ledger: post, the row and the account read back.
double cellPostMs() {
    LedgerScreen screen(kLedgerAccount, true);
    auto ledger = screen.open();
    ui::GridBinding* binding = ledger->grid()->binding();
    const int tutar = screen.dm.Tbl_Cari_Hareket.columnIndex(QStringLiteral("TUTAR"));
    const int rows = screen.dm.Tbl_Cari_Hareket.rowCount();
    constexpr int kEdits = 200;
    const double total = millis([&] {
        for (int i = 0; i < kEdits; ++i) {
            // The same spread of rows and amounts as gridEditRoundTripMs, here through the ledger
            // window's own binding.
            const QModelIndex cell = binding->model()->index((i * 37) % rows, tutar);
            if (!binding->write(cell, 500 + i)) throw db::DbError(QStringLiteral("edit failed"));
            QCoreApplication::processEvents();
        }
    });
    ledger->command(movements::TFrm_Cari_Hareket::Cancel)->trigger();
    return total / kEdits;
}

// F2 on the ledger of the 100,000-movement account when every movement is saved already,
// against opening that ledger. The database should not grow: nothing is written.
double ledgerSaveUnchangedOverOpen() {
    // Not unlocked: the movements keep their EDIT_RECORD as the copy holds them.
    LedgerScreen screen(kLargeAccount, false);
    std::unique_ptr<movements::TFrm_Cari_Hareket> ledger;
    const double open = millis([&] { ledger = screen.open(); });
    if (screen.dm.Tbl_Cari_Hareket.rowCount() != kLargeRows)
        throw db::DbError(QStringLiteral("not every movement read"));
    const double save = millis([&] {
        ledger->command(movements::TFrm_Cari_Hareket::Save)->trigger();
        QCoreApplication::processEvents();
    });
    // A window still visible after Save is taken as a save that did not happen.
    if (ledger->isVisible()) throw db::DbError(QStringLiteral("F2 did not save"));
    const qint64 size = QFileInfo(screen.company.database.path()).size();
    // The ledger, the data module's connection and the company's own connection are closed before
    // the size is read again, so the difference covers whatever those connections wrote.
    ledger.reset();
    screen.dm.disconnectCompany();
    screen.company.database.disconnect();
    std::fprintf(stderr, "  open %.1f ms, F2 %.1f ms, database grew %lld bytes\n", open, save,
                 static_cast<long long>(QFileInfo(screen.company.database.path()).size() - size));
    return save / open;
}

// "Tüm Kayıt" in quick entry: every one of the 200,000 movements read, with the account
// titles looked up, and the grid painted once.
double quickEntryAllMs() {
    Company company;
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
    data::Frm_DataModule dm;
    dm.connectTo(company.database.path(), QStringLiteral("x"));
    movements::TFrm_Hizli_Cari_Hareket screen(
        dm, {QStringLiteral("BENCH"), QStringLiteral("1"), program.path()});
    screen.show();
    QCoreApplication::processEvents();
    constexpr int kRounds = 3;
    double total = 0;
    for (int i = 0; i < kRounds; ++i) {
        total += millis([&] {
            // Each round triggers the listing of every row and then grabs the grid, forcing one
            // paint, inside the timing.
            screen.command(movements::TFrm_Hizli_Cari_Hareket::AllRows)->trigger();
            screen.grid()->grab();
        });
        if (dm.Tbl_Hizli_Cari_Hareket.rowCount() != kMovements)
            throw db::DbError(QStringLiteral("not every movement read"));
        // Outside the timing the first listing is restored, so each round starts from the same
        // view.
        screen.command(movements::TFrm_Hizli_Cari_Hareket::FirstListing)->trigger();
    }
    screen.command(movements::TFrm_Hizli_Cari_Hareket::Cancel)->trigger();
    return total / kRounds;
}

// name is matched against the prefix and printed; run returns the value printed beside it.
struct Figure {
    const char* name;
    std::function<double()> run;
};

// Computed on the first call and kept, so both preview figures come from one run; its Company copy
// exists only while they are computed.
const bench::PreviewFigures& previewFigures() {
    static const bench::PreviewFigures figures = [] {
        Company company;
        return bench::previewDueList(company.database.path());
    }();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // Unless a platform is given, windows run offscreen, so the figures need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With no argument the prefix is empty and every figure's name matches it.
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Figures run in this order, each printed as it finishes.
    const Figure figures[] = {
        {"dataset_load_over_raw_fetch", datasetLoadOverRawFetch},
        {"dataset_memory_over_message_bytes", datasetMemoryOverMessageBytes},
        {"grid_edit_round_trip_ms", gridEditRoundTripMs},
        {"event_reread_ms", eventRereadMs},
        {"group_switch_ms", groupSwitchMs},
        {"recalc_over_set_based", recalcOverSetBased},
        {"ledger_open_ms", ledgerOpenMs},
        {"cell_post_ms", cellPostMs},
        {"ledger_save_unchanged_over_open", ledgerSaveUnchangedOverOpen},
        {"quick_entry_all_ms", quickEntryAllMs},
        {"statement_pdf_pages_per_s", bench::statementPdfPagesPerSecond},
        {"statement_pdf_over_qt_textdocument", bench::statementPdfOverQtTextDocument},
        {"invoice_line_post_at_200_over_at_1", bench::invoiceLinePostAt200OverAt1},
        {"invoice_new_over_plain_insert", bench::invoiceNewOverPlainInsert},
        {"job_report_month_over_full", bench::jobReportMonthOverFull},
        {"job_cell_change_5000_over_50", bench::jobCellChange5000Over50},
        {"preview_first_page_over_full", [] { return previewFigures().firstPageOverFull; }},
        {"preview_rss_mb_3000_pages", [] { return previewFigures().residentMb; }},
    };
    try {
        for (const Figure& f : figures) {
            // Case-sensitive prefix match: "ledger" selects ledger_open_ms and
            // ledger_save_unchanged_over_open.
            if (!QString::fromLatin1(f.name).startsWith(prefix)) continue;
            std::printf("%s %.3f\n", f.name, f.run());
            // Flushed per figure, so each line appears when its figure finishes rather than at
            // exit.
            std::fflush(stdout);
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
