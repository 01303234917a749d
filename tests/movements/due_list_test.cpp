// The due-date list on a real company database: its presets, the jump to the ledger and
// back, printing through the report module (the preview replaced by a hook), export, and
// the shared dataset it leaves behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "CompanyScreenTest.h"
#include "EventLoop.h"
#include "GridTyping.h"
#include "ModalSteps.h"
#include "ReportTesting.h"
#include "Snapshot.h"
#include "Sql.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "movements/TFrm_VadeListesi.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportDesigner.h"
#include "ui/DatePresets.h"
#include "ui/FilterBar.h"
#include "ui/PropertyGrid.h"

using namespace ortelan;
using movements::TFrm_Cari_Hareket;
using movements::TFrm_VadeListesi;

namespace {

// Drives the due-date list screen on a company database seeded with seven movements whose dates
// and due dates are computed from today, so each preset has a known answer. SetUp writes accounts
// and movements through a second connection and only then connects the data module. A preview hook
// collects prepared reports in place of a preview window. Helpers derive the expected rows from
// kMovements through the same period ranges the screen uses, and the tests compare them with the
// shared dataset, the grid and its footers, the printed texts and an exported file. kToday is read
// once, so every date in a run is computed from one day.
const QDate kToday = QDate::currentDate();

// A day of this week other than today, so that "this week" and "today" never share it.
QDate otherDayThisWeek(bool last) {
    const auto [monday, sunday] = ui::periodRange(ui::Period::ThisWeek, kToday);
    const QDate day = last ? sunday : monday;
    // If today is the chosen end of the week, the day next to it inside the week is taken instead:
    // on the week's first day, for example, the second day is returned.
    return day != kToday ? day : day.addDays(last ? -1 : 1);
}

// One CARI_HAREKET row to seed. flag fills BORC_ALACAK: "B" counts as debit and "A" as credit in
// the list's footers, and "-" counts as neither. An invalid due date is written as NULL.
struct Movement {
    int id, account;
    QDate date;
    const char* text;
    const char* type;
    const char* flag;
    double amount;
    QDate due;
    const char* bank = "ZİRAAT";  // with its branch "MERKEZ"; none: neither
};

// None falls due today; two fall due this week, one of them neither debit nor credit.
const Movement kMovements[] = {
    {1, 2, kToday, "ÇEK HAFTA BAŞI", "ÇEK", "A", 1250.50, otherDayThisWeek(false)},
    {2, 1, kToday, "SENET DÜN", "SENET", "B", 800, kToday.addDays(-1)},
    {3, 3, kToday, "SENET YARIN", "SENET", "B", 2000, kToday.addDays(1)},
    {4, 1, kToday, "ÇEK GELECEK HAFTA", "ÇEK", "A", 300,
     ui::periodRange(ui::Period::NextWeek, kToday).first},
    {5, 2, kToday, "VADESİZ FATURA", "FATURA", "B", 5000, {}},
    {6, 3, kToday.addDays(-400), "ESKİ ÇEK", "ÇEK", "A", 100,
     ui::periodRange(ui::Period::ThisWeek, kToday).first.addDays(-1)},
    {7, 3, kToday, "HAFTA SONU HAVALE", "HAVALE", "-", 75, otherDayThisWeek(true), nullptr},
};

QString sqlDate(const QDate& d) {
    // An invalid date becomes the SQL NULL literal, as for movement 5, which has no due date; a
    // valid one becomes a quoted ISO date.
    return d.isValid() ? u'\'' + d.toString(Qt::ISODate) + u'\'' : QStringLiteral("NULL");
}

QString insertSql(const Movement& m) {
    // A null bank writes NULL to both BANKA and SUBE; otherwise SUBE is always 'MERKEZ'.
    const bool bank = m.bank != nullptr;
    return QStringLiteral(
               "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
               "BORC_ALACAK, TUTAR, "
               "VADE_TARIHI, EVRAK_NO, BANKA, SUBE, HESAP_NO) VALUES (%1, %2, %3, '%4', '%5', "
               "'%6', %7, %8, "
               "'E-%1', %9, %10, 'TR%1')")
        .arg(m.id)
        .arg(m.account)
        .arg(sqlDate(m.date), QString::fromUtf8(m.text), QString::fromUtf8(m.type),
             QString::fromUtf8(m.flag))
        .arg(m.amount)
        .arg(sqlDate(m.due),
             bank ? u'\'' + QString::fromUtf8(m.bank) + u'\'' : QStringLiteral("NULL"),
             bank ? QStringLiteral("'MERKEZ'") : QStringLiteral("NULL"));
}

// The texts of the movements a period holds, by due date.
QStringList dueIn(ui::Period period) {
    // The range includes both ends.
    const auto [from, to] = ui::periodRange(period, kToday);
    QStringList texts;
    for (const Movement& m : kMovements)
        if (m.due.isValid() && m.due >= from && m.due <= to) texts << QString::fromUtf8(m.text);
    // Sorted so that it compares equal to dataset values whatever order the dataset holds them in.
    texts.sort();
    return texts;
}

// Reads one value per dataset row, in the dataset's own order, as text.
QStringList column(const db::Dataset& rows, const QString& field) {
    QStringList values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values << rows.value(r, rows.columnIndex(field)).toString();
    return values;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

QStringList texts(const QMenu* menu) {
    // Separators become "|", so the whole layout of a menu, its groupings included, compares as
    // one list.
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// The ledger goes through F3 whatever the step did.
void onLedger(std::function<void(TFrm_Cari_Hareket&)> step) {
    // The handler runs the step, then triggers the ledger's Cancel command so the modal ledger
    // closes and the command that opened it can return.
    test::onModal<TFrm_Cari_Hareket>([step](TFrm_Cari_Hareket& ledger) {
        step(ledger);
        ledger.command(movements::MovementEntry::Cancel)->trigger();
    });
}

}  // namespace

class DueListTest : public test::CompanyScreenTest {
  protected:
    // The report module under test; SetUp replaces its preview with a hook.
    reports::Frm_DataModule_Rapor engine;
    // Each report the preview hook received, in order. Printing straight to the printer adds
    // nothing here.
    QList<reports::PreparedReport> previews;
    // A second connection that stands for another workstation. The data module sees its writes
    // only once sql() commits them.
    std::unique_ptr<db::Database> other;

    void SetUp() override {
        // The template is copied into the program's Rapor folder, which open() passes as the
        // report folder; the preview test expects the engine to use this copy.
        QDir(program.path()).mkpath(QStringLiteral("Rapor"));
        QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/Vade_Listesi.fr3"),
                    program.filePath(QStringLiteral("Rapor/Vade_Listesi.fr3")));
        other = test::TestDatabases::connect(path);
        // Account 1 has both phone numbers, account 2 only a telephone and account 3 only a
        // mobile; the preview test relies on account 3 to show its mobile number.
        sql(
            {"INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, TEL_NO_1, GSM_NO) "
             "VALUES (1, '120.001', 'AKSU HAFRİYAT', '(212)555-0101', '(532)111-2233')",
             "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, TEL_NO_1) VALUES (2, '120.002', 'BETON "
             "YAPI', '(216)444-0202')",
             "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, GSM_NO) VALUES (3, '320.001', 'CEYLAN "
             "NAKLİYAT', '(555)999-8877')"});
        // Each movement is inserted and committed in its own transaction.
        for (const Movement& m : kMovements) sql({insertSql(m)});
        // Movements added by the screens get IDs from 100 upward. The amounts test reads them back
        // with ID >= 100, above the seeded 1 to 7 and the 50 that a ledger case inserts.
        sql({"ALTER SEQUENCE GEN_CARI_HAREKET_ID RESTART WITH 100"});
        // The data module connects only after seeding, so it reads the seeded rows from the start.
        dm.connectTo(path, "masterkey");
        // Collects the prepared report instead of opening a preview window.
        engine.setPreviewHook(
            [this](const reports::PreparedReport& report) { previews << report; });
    }

    // Statements of another workstation, committed.
    void sql(const QStringList& statements) {
        db::Transaction tr(other.get());
        for (const QString& s : statements) test::exec(tr, s);
        tr.commit();
    }

    std::unique_ptr<TFrm_VadeListesi> open() {
        // The screen opens the shared dataset while it is shown. The check records a failure
        // without stopping the test.
        auto screen = std::make_unique<TFrm_VadeListesi>(
            dm, context,
            reports::ReportAccess{&engine, nullptr, program.filePath(QStringLiteral("Rapor"))});
        screen->show();
        EXPECT_TRUE(dm.Tbl_Vade_Listesi.isOpen());
        return screen;
    }

    QString footer(const TFrm_VadeListesi& screen, const char* field) {
        ui::BandedGrid* grid = screen.grid();
        // Footers are recomputed first so that they match the rows left by the latest preset or
        // re-read.
        grid->recomputeFooters();
        return grid->footerText(grid->columnOfField(QString::fromLatin1(field)));
    }

    int shownRows(const TFrm_VadeListesi& screen) {
        // Counts the rows the middle band's view model exposes after the screen's filter.
        return screen.grid()->view(ui::Band::Middle)->model()->rowCount();
    }

    // A movement is printed exactly when it falls due in the period.
    static void expectPrintedOnly(const QStringList& printed, ui::Period period) {
        for (const Movement& m : kMovements) {
            const QString text = QString::fromUtf8(m.text);
            // The check runs both ways: each printed movement falls due in the period, and each
            // movement that falls due is printed.
            EXPECT_EQ(printed.contains(text), dueIn(period).contains(text)) << qPrintable(text);
        }
    }
};

TEST_F(DueListTest, OpensOnTodaysDueRowsAndFiltreYokShowsEveryMovementByAccount) {
    // The screen opens on the Today preset over VADE_TARIHI. No movement falls due on kToday, so
    // the grid is empty and the count footer reads "KS: 0".
    auto screen = open();
    EXPECT_EQ(screen->windowTitle(), "Vadesi Gelenler");
    EXPECT_EQ(dm.Tbl_Vade_Listesi.filter().describe(),
              ui::presetFilter("VADE_TARIHI", ui::Period::Today, kToday).describe());
    EXPECT_EQ(shownRows(*screen), 0) << "nothing falls due today";
    EXPECT_EQ(footer(*screen, "TARIH"), "KS: 0");
    EXPECT_EQ(screen->filterBar()->text(),
              QString("Vade Tarihi %1 - %1 arasında").arg(kToday.toString("dd.MM.yyyy")));

    screen->preset("Filtre Yok")->trigger();
    // Worked footers under "Filtre Yok": debit is B's 800 + 2000 + 5000 = 7.800,00; credit is A's
    // 1250,50 + 300 + 100 = 1.650,50; movement 7's "-" is in neither; KS counts all seven rows.
    ASSERT_EQ(shownRows(*screen), int(std::size(kMovements)));
    // The rows come ordered by account: ids 2 and 4 of account 1, ids 1 and 5 of account 2, then
    // ids 3, 6 and 7 of account 3.
    EXPECT_EQ(column(dm.Tbl_Vade_Listesi, "CARI_KART_ID"),
              QStringList({"1", "1", "2", "2", "3", "3", "3"}));
    EXPECT_EQ(screen->filterBar()->text(), "Filtre Yok");
    EXPECT_EQ(footer(*screen, "TARIH"), "KS: 7");
    EXPECT_EQ(footer(*screen, "BORC_TUTAR"), "7.800,00");
    EXPECT_EQ(footer(*screen, "ALACAK_TUTAR"), "1.650,50");
}

TEST_F(DueListTest, EachPresetReplacesTheWholeFilterAndKeepsTheCurrentRow) {
    auto screen = open();
    const struct {
        const char* preset;
        QStringList shown;
    } cases[] = {
        {"Vade Tarihi : Bu hafta içinde", dueIn(ui::Period::ThisWeek)},
        {"Vade Tarihi : Dün", dueIn(ui::Period::Yesterday)},
        {"Tarih : Bugün", sorted({"ÇEK HAFTA BAŞI", "SENET DÜN", "SENET YARIN", "ÇEK GELECEK HAFTA",
                                  "VADESİZ FATURA", "HAFTA SONU HAVALE"})},
        {"Vade Tarihi : Bir sonraki hafta", dueIn(ui::Period::NextWeek)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        screen->preset(QString::fromUtf8(c.preset))->trigger();
        // The dataset and the view must agree: the same texts and the same number of rows.
        EXPECT_EQ(sorted(column(dm.Tbl_Vade_Listesi, "ACIKLAMA")), c.shown);
        EXPECT_EQ(shownRows(*screen), c.shown.size());
    }
    // The current movement stays current while the next filter still shows it.
    screen->preset("Tarih : Bugün")->trigger();
    // ÇEK HAFTA BAŞI is dated today and falls due this week, so it stays in the next filter and
    // must stay current.
    ASSERT_TRUE(dm.Tbl_Vade_Listesi.locate("ACIKLAMA", "ÇEK HAFTA BAŞI"));
    screen->preset("Vade Tarihi : Bu hafta içinde")->trigger();
    EXPECT_EQ(dm.Tbl_Vade_Listesi.value("ACIKLAMA").toString(), "ÇEK HAFTA BAŞI");
    // The grid's current index follows the dataset's current row.
    EXPECT_EQ(screen->grid()->binding()->selectionModel()->currentIndex().row(),
              dm.Tbl_Vade_Listesi.currentRow());
}

TEST_F(DueListTest, ThisWeeksPreviewPrintsOnlyThisWeeksRows) {
    auto screen = open();
    screen->preset("Vade Tarihi : Bu hafta içinde")->trigger();
    test::snapshot(screen.get(), "vade_listesi");
    // Exactly one report reaches the hook. It must use the copied template and the list dataset as
    // its source.
    screen->command(movements::TFrm_VadeListesi::Command::Preview)->trigger();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(engine.templateFile(), program.filePath("Rapor/Vade_Listesi.fr3"));
    EXPECT_EQ(engine.Fr_Rapor.source(), &dm.Tbl_Vade_Listesi);
    const QStringList printed = test::reportTexts(previews.first());
    expectPrintedOnly(printed, ui::Period::ThisWeek);
    // No printed text shows an error or a null, even for movement 7, which has no bank, or for
    // accounts missing a phone number.
    for (const QString& t : printed)
        EXPECT_FALSE(t.contains("Hata") || t.contains("null")) << qPrintable(t);
    // The printed count footer equals the number of movements due this week.
    EXPECT_TRUE(printed.contains(QString("KS: %1").arg(dueIn(ui::Period::ThisWeek).size())))
        << qPrintable(printed.join(" | "));
    EXPECT_TRUE(printed.contains("(555)999-8877"))
        << "the mobile number where the account has no telephone";
}

TEST_F(DueListTest, PrintingSendsTheShownRowsToThePrintDialog) {
    auto screen = open();
    screen->preset("Vade Tarihi : Bir sonraki hafta")->trigger();
    bool asked = false;
    QStringList printed;
    // The pages are read while the dialog is open, because they are expected to be gone once
    // printing ends.
    test::onModal<QPrintDialog>([&](QPrintDialog&) {
        asked = true;
        printed = test::reportTexts(engine.prepared());
    });
    screen->command(movements::TFrm_VadeListesi::Command::Print)->trigger();
    EXPECT_TRUE(asked);
    // Printing does not go through the preview hook.
    EXPECT_TRUE(previews.isEmpty());
    expectPrintedOnly(printed, ui::Period::NextWeek);
    EXPECT_TRUE(engine.prepared().isEmpty()) << "the pages are let go once printed";
}

TEST_F(DueListTest, AnEmptyListWarnsOnTheLedgerAndInformsOnPrinting) {
    auto screen = open();
    // The Today preset leaves the list empty, since nothing in kMovements falls due on kToday.
    ASSERT_TRUE(dm.Tbl_Vade_Listesi.isEmpty());
    const struct {
        TFrm_VadeListesi::Command command;
        const char* caption;
        ui::MessageIcon icon;
    } cases[] = {
        {TFrm_VadeListesi::Command::Ledger, "Uyarı", ui::MessageIcon::Warning},
        {TFrm_VadeListesi::Command::Preview, "Bilgi", ui::MessageIcon::Information},
        {TFrm_VadeListesi::Command::Print, "Bilgi", ui::MessageIcon::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(screen->command(c.command)->text().toStdString());
        // The recorded messages are cleared before each command, so each must show exactly one
        // message.
        messages.shown.clear();
        screen->command(c.command)->trigger();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.lastText(), "Kayıt bulunamadı !");
        EXPECT_EQ(messages.shown.last().caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(messages.shown.last().icon, c.icon);
    }
    // F9 itself, through the keyboard.
    messages.shown.clear();
    // The screen is made the active window so that F9 reaches its shortcut.
    QApplication::setActiveWindow(screen.get());
    QTest::keyClick(screen->grid()->view(ui::Band::Middle), Qt::Key_F9);
    EXPECT_EQ(messages.lastText(), "Kayıt bulunamadı !");
    // The ledger's dataset stays closed, so no ledger was opened.
    EXPECT_FALSE(dm.Tbl_Cari_Hareket_Cari.isOpen()) << "no ledger";
    EXPECT_TRUE(previews.isEmpty());

    // "Çıktı Tasarla" asks for no rows: the designer over the (empty) list.
    messages.shown.clear();
    // Designing needs no rows. The designer gets the copied template, and the engine's source is
    // still the empty list dataset.
    test::onModal<reports::ReportDesigner>([&](reports::ReportDesigner& designer) {
        EXPECT_EQ(designer.document().path(), program.filePath("Rapor/Vade_Listesi.fr3"));
        EXPECT_FALSE(designer.document().report().isEmpty());
        EXPECT_EQ(engine.Fr_Rapor.source(), &dm.Tbl_Vade_Listesi);
    });
    screen->command(TFrm_VadeListesi::Command::Design)->trigger();
    // The design command shows no "no record" message.
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The ledger opens on the current row's account; afterwards the list is read again under
// the same filter and stands on the same row number, whatever changed before it.
TEST_F(DueListTest, BackFromTheLedgerKeepsTheFilterAndTheRowNumber) {
    // The cases run in turn on the same database, so each starts from what the earlier cases left
    // behind.
    const struct {
        const char* name;
        int row;  // the row F9 is pressed on, under "Tarih : Bugün"
        std::function<void(TFrm_Cari_Hareket&)> meanwhile;
    } cases[] = {
        {"another workstation adds a movement of an earlier account", 3,
         [&](TFrm_Cari_Hareket&) {
             sql(
                 {"INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA) VALUES (50, 1, "
                  "CURRENT_DATE, 'YENİ')"});
         }},
        {"another workstation removes the movements of an earlier account", 3,
         [&](TFrm_Cari_Hareket&) { sql({"DELETE FROM CARI_HAREKET WHERE CARI_KART_ID = 1"}); }},
        {"the ledger adds a movement of today and saves it", 1,
         [&](TFrm_Cari_Hareket& ledger) {
             ledger.command(movements::MovementEntry::AddMovement)->trigger();
             ledger.command(movements::MovementEntry::Save)->trigger();
         }},
        {"so few remain that the list stands on its last row", 4,
         [&](TFrm_Cari_Hareket&) { sql({"DELETE FROM CARI_HAREKET WHERE CARI_KART_ID = 2"}); }},
    };
    auto screen = open();
    screen->preset("Tarih : Bugün")->trigger();
    // The filter and the bar text are captured once, under "Tarih : Bugün", and compared after
    // every return from the ledger.
    const QString filter = dm.Tbl_Vade_Listesi.filter().describe();
    const QString bar = screen->filterBar()->text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm.Tbl_Vade_Listesi.setCurrentRow(c.row);
        ASSERT_EQ(dm.Tbl_Vade_Listesi.currentRow(), c.row);
        // The account of the chosen row is read before the ledger opens; the handler checks that
        // the ledger's account record has this ID.
        const QVariant account = dm.Tbl_Vade_Listesi.value("CARI_KART_ID");
        bool opened = false;
        onLedger([&](TFrm_Cari_Hareket& ledger) {
            opened = true;
            EXPECT_EQ(dm.Tbl_Cari_Hareket_Cari.value("ID"), account);
            c.meanwhile(ledger);
        });
        screen->command(movements::TFrm_VadeListesi::Command::Ledger)->trigger();
        EXPECT_TRUE(opened);
        db::Transaction tr(other.get());
        // Counts today's movements through the other connection. This is the number the re-read
        // list must hold under "Tarih : Bugün".
        const int today =
            test::scalar(tr, "SELECT COUNT(*) FROM CARI_HAREKET WHERE TARIH = CURRENT_DATE")
                .toInt();
        EXPECT_EQ(dm.Tbl_Vade_Listesi.filter().describe(), filter);
        EXPECT_EQ(screen->filterBar()->text(), bar);
        EXPECT_EQ(dm.Tbl_Vade_Listesi.rowCount(), today);
        // The row number is kept but clamped to the last row: with two rows left and row 4 chosen,
        // the expected row is min(4, 1) = 1.
        EXPECT_EQ(dm.Tbl_Vade_Listesi.currentRow(), std::min(c.row, today - 1));
        EXPECT_EQ(screen->grid()->binding()->selectionModel()->currentIndex().row(),
                  dm.Tbl_Vade_Listesi.currentRow());
    }
}

TEST_F(DueListTest, ClosingLeavesTheSharedDatasetUnfilteredAndInItsOrder) {
    auto screen = open();
    // Sorting on UNVANI gives the dataset a sort order that closing must clear. The screen already
    // filters it with the Today preset.
    screen->grid()->sortBy(screen->grid()->columnOfField("UNVANI"), false);
    ASSERT_TRUE(dm.Tbl_Vade_Listesi.isFiltered());
    QApplication::setActiveWindow(screen.get());
    QTest::keyClick(screen->grid()->view(ui::Band::Middle), Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
    // Esc must close the dataset and leave it with no filter and no sort order.
    EXPECT_FALSE(dm.Tbl_Vade_Listesi.isOpen());
    EXPECT_FALSE(dm.Tbl_Vade_Listesi.isFiltered());
    EXPECT_TRUE(dm.Tbl_Vade_Listesi.sort().empty());
    dm.Tbl_Vade_Listesi.open();
    // Reopened without the screen, the dataset holds all seven movements. It is then closed so the
    // next open starts the same way.
    EXPECT_EQ(dm.Tbl_Vade_Listesi.rowCount(), int(std::size(kMovements)));
    dm.Tbl_Vade_Listesi.close();

    // "Geri Dön" of the popup closes it the same way.
    screen.reset();
    screen = open();
    screen->preset("Vade Tarihi : Bu ay içinde")->trigger();
    screen->command(movements::TFrm_VadeListesi::Command::Back)->trigger();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(dm.Tbl_Vade_Listesi.isFiltered());
}

TEST_F(DueListTest, MenusToolbarAndPopupAsTheUserFindsThem) {
    auto screen = open();
    QStringList bar;
    for (const QAction* a : screen->findChild<QMenuBar*>()->actions()) bar << a->text();
    EXPECT_EQ(bar, QStringList({"Filtrele Uygula", "F9 Cari Harekete Git", "Yazdır", "Gönder"}));
    EXPECT_EQ(texts(screen->popupMenu()),
              QStringList({"Filtrele Uygula", "F9 Cari Harekete Git", "|", "Vade Tarihi : Dün",
                           "Vade Tarihi : Bugün", "Vade Tarihi : Yarın", "|",
                           "Vade Tarihi : Bu hafta içinde", "|", "Vade Tarihi : Bu ay içinde", "|",
                           "Çıktı Ön İzleme", "Yazıcıya Gönder", "|", "Gönder", "|", "Geri Dön"}));
    // The popup's first item, "Filtrele Uygula", carries the submenu that holds every preset.
    const QMenu* filters = screen->popupMenu()->actions().first()->menu();
    ASSERT_TRUE(filters);
    EXPECT_EQ(texts(filters).count("|"), 8);
    EXPECT_EQ(texts(filters).first(), "Tarih : Dün");
    EXPECT_EQ(texts(filters).last(), "Filtre Yok");
    QStringList buttons;
    for (const QAction* a : screen->toolbar()->actions())
        if (!a->isSeparator() && !a->text().isEmpty()) buttons << a->text();
    EXPECT_EQ(buttons,
              QStringList({"Vade Tarihi : Dün", "Vade Tarihi : Bu gün", "Vade Tarihi : Yarın",
                           "Vade Tarihi : Bu hafta", "Vade Tarihi : Bu ay", "Çıktı Ön İzleme",
                           "Cari Harekete Git", "Esc Geri Dön"}));

    // A large button is its preset.
    screen->toolbar()->actions()[3]->trigger();  // "Vade Tarihi : Bu hafta"
    // The large button applies the same filter as the "Bu hafta içinde" preset.
    EXPECT_EQ(sorted(column(dm.Tbl_Vade_Listesi, "ACIKLAMA")), dueIn(ui::Period::ThisWeek));
    // The filter bar's button clears the filter as "Filtre Yok" does.
    screen->filterBar()->clearButton()->click();
    // After the clear button, no filter remains and all seven rows show.
    EXPECT_FALSE(dm.Tbl_Vade_Listesi.isFiltered());
    EXPECT_EQ(shownRows(*screen), int(std::size(kMovements)));
}

TEST_F(DueListTest, TheWindowStaysWhereItWasShown) {
    auto screen = open();
    const QPoint place = screen->pos();
    const QSize size = screen->size();
    // The screen moves the window back after the event loop has run.
    screen->move(place + QPoint(40, 30));
    QApplication::processEvents();
    EXPECT_EQ(screen->pos(), place);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(screen->minimumSize(), size) << "a fixed border";
    EXPECT_EQ(screen->maximumSize(), size);
    EXPECT_FALSE(screen->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(DueListTest, TextExportWritesTheShownRows) {
    auto screen = open();
    screen->preset("Vade Tarihi : Bu hafta içinde")->trigger();
    // The recording services answer the save-file question with this path inside the program's
    // temporary folder.
    messages.nextFileName = program.filePath("vade.txt");
    const QMenu* send =
        screen->popupMenu()->actions()[screen->popupMenu()->actions().size() - 3]->menu();
    ASSERT_TRUE(send);
    for (QAction* a : send->actions())
        if (a->text() == "Metin Belgesi") a->trigger();
    QFile file(messages.nextFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per exported row, with blank lines dropped; the count shows that no header line is
    // written.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), dueIn(ui::Period::ThisWeek).size());
    for (const QString& text : dueIn(ui::Period::ThisWeek))
        EXPECT_TRUE(lines.join('\n').contains(text)) << qPrintable(text);
}

// Amounts typed into the ledger's money cell, half cents and the largest one allowed among
// them: the database keeps each to the cent, and the account's totals, the list's footers
// and the printed totals are their exact sums.
TEST_F(DueListTest, TypedAmountsAgreeToTheCentInTheDatabaseTheFootersAndThePrintout) {
    const struct {
        const char* typed;
        const char* flag;
        double kept;
        const char* shown;
    } amounts[] = {
        {"1,005", "B", 1.01, "1,01"},
        {"0,285", "B", 0.29, "0,29"},
        {"12,345", "B", 12.35, "12,35"},
        {"2,675", "A", 2.68, "2,68"},
        {"0,125", "A", 0.13, "0,13"},
        {"1.234.567,885", "B", 1234567.89, "1.234.567,89"},
        {"999.999.999.999,99", "A", 999999999999.99, "999.999.999.999,99"},
    };
    // The debit side is the B rows: 1,01 + 0,29 + 12,35 + 1.234.567,89 = 1.234.581,54.
    const char* const debit = "1.234.581,54";
    const char* const credit = "1.000.000.000.002,80";
    sql({"DELETE FROM CARI_HAREKET WHERE ID <> 7"});  // a neutral movement of today opens the
                                                      // ledger
    auto screen = open();
    screen->preset("Tarih : Bugün")->trigger();
    // Only movement 7 is left: it is dated today and marked "-". The ledger therefore opens on
    // account 3, which has nothing on either side before the typed rows.
    ASSERT_EQ(dm.Tbl_Vade_Listesi.rowCount(), 1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        for (const auto& a : amounts) {
            ledger.command(movements::MovementEntry::AddMovement)->trigger();
            test::typeIntoCell(*ledger.grid(), "BORC_ALACAK", a.flag);
            test::typeIntoCell(*ledger.grid(), "TUTAR", a.typed);
        }
        // The totals panel shows its text with one trailing space.
        EXPECT_EQ(ledger.totals()->shownText("TOPLAM_BORC"), debit + QStringLiteral(" "));
        EXPECT_EQ(ledger.totals()->shownText("TOPLAM_ALACAK"), credit + QStringLiteral(" "));
        // The header's captions, phone numbers and totals are whole, in the bold they are shown in.
        for (ui::PropertyGrid* block : ledger.header()->findChildren<ui::PropertyGrid*>()) {
            for (int i = 0; i < block->topLevelItemCount(); ++i)
                EXPECT_LE(block->fontMetrics().horizontalAdvance(block->topLevelItem(i)->text(0)),
                          block->columnWidth(0));
            for (const char* field :
                 {"GSM_NO", "TOPLAM_ALACAK", "TOPLAM_BORC", "TOPLAM_BAKIYE", "BAKIYE_DURUM"})
                if (auto* line = qobject_cast<QLineEdit*>(block->editor(field))) {
                    // Each value must leave more than 8 pixels of room beyond its text width.
                    EXPECT_LT(line->fontMetrics().horizontalAdvance(line->text()) + 8,
                              line->width())
                        << qPrintable(line->text());
                }
        }
        test::snapshot(&ledger, "cari_hareket_tutarlar");
        // Save commits the rows; the Cancel that onLedger triggers afterwards only closes the
        // ledger.
        ledger.command(movements::MovementEntry::Save)->trigger();
    });
    screen->command(movements::TFrm_VadeListesi::Command::Ledger)->trigger();

    db::Transaction tr(other.get());
    db::Query stored(&tr);
    stored.setSql(
        "SELECT TUTAR, BORC_TUTAR + ALACAK_TUTAR FROM CARI_HAREKET WHERE ID >= 100 ORDER BY ID");
    stored.execute();
    for (const auto& a : amounts) {
        ASSERT_TRUE(stored.next());
        EXPECT_EQ(stored.value(0).toDouble(), a.kept) << a.typed;
        // One of BORC_TUTAR and ALACAK_TUTAR holds the amount and the other is expected to add
        // nothing, so their sum equals the kept value.
        EXPECT_EQ(stored.value(1).toDouble(), a.kept) << a.typed << ": its debit or credit side";
    }
    stored.close();
    EXPECT_EQ(test::scalar(tr, "SELECT TOPLAM_BORC FROM CARI_KART WHERE ID = 3").toDouble(),
              1234581.54);
    EXPECT_EQ(test::scalar(tr, "SELECT TOPLAM_ALACAK FROM CARI_KART WHERE ID = 3").toDouble(),
              1000000000002.80);

    // Re-read under "Tarih : Bugün", the list holds movement 7 plus the seven typed rows: 1 + 7 =
    // 8.
    ASSERT_EQ(dm.Tbl_Vade_Listesi.rowCount(), 1 + int(std::size(amounts)));
    EXPECT_EQ(footer(*screen, "BORC_TUTAR"), debit);
    EXPECT_EQ(footer(*screen, "ALACAK_TUTAR"), credit);
    test::snapshot(screen.get(), "vade_listesi_tutarlar");
    screen->command(movements::TFrm_VadeListesi::Command::Preview)->trigger();
    ASSERT_EQ(previews.size(), 1);
    const QStringList printed = test::reportTexts(previews.first());
    // Each row's amount is printed with two decimals, formatted as the grid shows it.
    for (const auto& a : amounts) EXPECT_TRUE(printed.contains(a.shown)) << a.shown;
    EXPECT_TRUE(printed.contains(debit)) << qPrintable(printed.join(" | "));
    EXPECT_TRUE(printed.contains(credit)) << qPrintable(printed.join(" | "));
}
