// Quick movement entry on a real company database with 300 movements over two accounts,
// driven through its commands and the grid's own editors.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "CompanyScreenTest.h"
#include "EventLoop.h"
#include "GridTyping.h"
#include "ModalSteps.h"
#include "Snapshot.h"
#include "Sql.h"
#include "accounts/TFrm_Cari_Kart.h"
#include "movements/MruList.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "movements/TFrm_Hizli_Cari_Hareket.h"
#include "movements/TFrm_Mru.h"
#include "ui/GridEditors.h"
#include "ui/PropertyGrid.h"

using namespace ortelan;
using movements::TFrm_Hizli_Cari_Hareket;

// Fixture on a seeded company database: four accounts, 300 movements and sequences moved past the
// seeded IDs. A second connection checks only what the screen committed.
class QuickEntryTest : public test::CompanyScreenTest {
  protected:
    // This connection is separate from dm, so it cannot see the screen's uncommitted rows.
    std::unique_ptr<db::Database> check;
    std::unique_ptr<db::Transaction> checkTr;
    // These reference dm's datasets: the grid's movement rows, and the account of the focused row.
    db::Dataset& movements = dm.Tbl_Hizli_Cari_Hareket;
    db::Dataset& header = dm.Tbl_Hizli_Cari_Hareket_Cari;

    void SetUp() override {
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        // Group 20 is the one the account card picks in
        // DefinedAccountReachesTheAccountCellAndTheDateSortIsRemembered.
        test::exec(tr,
                   "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (20, -1, 'İNŞAAT')");
        test::exec(
            tr,
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (1, '120.001', 'AKSU HAFRİYAT')");
        test::exec(
            tr,
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (2, '120.002', 'ALTIN YAPI')");
        test::exec(
            tr,
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (3, '320.001', 'ÇAM NAKLİYE')");
        // Accounts 3 and 4 have no movements. The lower-case title checks that ordering ignores
        // case: "ceylan" comes before "ÇAM" because C precedes Ç.
        test::exec(
            tr,
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (4, '320.002', 'ceylan inşaat')");
        // Odd movements belong to ALTIN YAPI, even ones to AKSU HAFRİYAT; all debit 10.
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                   "BORC_ALACAK, TUTAR) "
                   "WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 "
                   "FROM N WHERE I < 300) "
                   "SELECT I, 1 + MOD(I, 2), DATEADD(I DAY TO DATE '2025-01-01'), 'HAREKET ' || I, "
                   "'FATURA', 'B', 10 "
                   "FROM N");
        // New movements start at 1000 and new accounts at 10, past the seeded IDs 1..300 and 1..4,
        // so inserts cannot collide.
        test::exec(tr, "ALTER SEQUENCE GEN_CARI_HAREKET_ID RESTART WITH 1000");
        test::exec(tr, "ALTER SEQUENCE GEN_CARI_KART_ID RESTART WITH 10");
        tr.commit();
        // dm connects only after the seed is committed, so the screen sees all 300 movements.
        dm.connectTo(path, "masterkey");
        check = test::TestDatabases::connect(path);
        checkTr = std::make_unique<db::Transaction>(check.get());
    }

    QVariant committed(const QString& sql) {
        checkTr->commit();  // a fresh snapshot: only what the screen committed
        return test::scalar(*checkTr, sql);
    }

    // Showing the screen opens the movements dataset; the expectation checks that it did.
    std::unique_ptr<TFrm_Hizli_Cari_Hareket> open() {
        auto screen = std::make_unique<TFrm_Hizli_Cari_Hareket>(dm, context);
        screen->show();
        EXPECT_TRUE(movements.isOpen());
        return screen;
    }

    // IDs of the loaded rows in dataset order, an unsaved new row included.
    std::vector<qint64> ids() const {
        std::vector<qint64> out;
        for (int r = 0; r < movements.rowCount(); ++r)
            out.push_back(movements.value(r, movements.columnIndex("ID")).toLongLong());
        return out;
    }

    // The header follows the focused row once the row has settled.
    bool headerShows(const QString& title) {
        // The header is refreshed after the focus change settles, so the check polls until it
        // holds exactly one row with the given title.
        return test::waitUntil(
            [&] { return header.rowCount() == 1 && header.value("UNVANI").toString() == title; });
    }
};

// By default the ten highest IDs load in ascending order, and dm watches the table only while the
// screen is open.
TEST_F(QuickEntryTest, OpensOnTheTenNewestOldestFirstAndListingsReadMoreKeepingUnsavedRows) {
    auto screen = open();
    EXPECT_EQ(screen->windowTitle(), "Cari Hareketler");
    EXPECT_EQ(screen->findChild<ui::ScreenStatusBar*>()->panelText(1),
              "Dravik Ortelan Hesap Yönetim 1.0.1");
    EXPECT_EQ(ids(), (std::vector<qint64>{291, 292, 293, 294, 295, 296, 297, 298, 299, 300}));
    EXPECT_TRUE(dm.isWatched(dm.Tbl_Hizli_Cari_Hareket));

    // The unsaved row is added first so each listing can show that re-reading keeps it at the end.
    screen->command(movements::MovementEntry::AddMovement)->trigger();
    const qint64 added = movements.value("ID").toLongLong();
    constexpr int First = TFrm_Hizli_Cari_Hareket::FirstListing;
    struct Listing {
        const char* caption;
        int command;
        int rows;  // the new, unsaved row included
    };
    // "Son 1.000 Kayıt" and "Tüm Kayıt" both find all 300 stored rows, plus the unsaved one,
    // giving 301.
    for (const Listing& l :
         {Listing{"Son 20 Kayıt", First + 1, 20}, Listing{"Son 1.000 Kayıt", First + 4, 301},
          Listing{"Tüm Kayıt", TFrm_Hizli_Cari_Hareket::AllRows, 301},
          Listing{"Son 10 Kayıt", First, 10}}) {
        screen->command(l.command)->trigger();
        EXPECT_EQ(screen->command(l.command)->text(), QString::fromUtf8(l.caption));
        EXPECT_EQ(movements.rowCount(), l.rows) << l.caption;
        EXPECT_EQ(ids().back(), added) << l.caption << ": the unsaved row is read back, last";
        const std::vector<qint64> shown = ids();
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << l.caption;
    }
    // Pending resize events are flushed so the width is checked after re-reading has laid the
    // window out.
    QCoreApplication::sendPostedEvents();
    // The window may be wider than the available screen only when its minimum size hint demands
    // it.
    EXPECT_LE(screen->width(), std::max(screen->screen()->availableGeometry().width(),
                                        screen->minimumSizeHint().width()))
        << "re-reads keep the window on the screen";
    // Cancel stops the watch on the table and closes the dataset.
    screen->command(movements::MovementEntry::Cancel)->trigger();
    EXPECT_FALSE(dm.isWatched(dm.Tbl_Hizli_Cari_Hareket));
    EXPECT_FALSE(movements.isOpen());
}

// A new row starts dated today, with ISLEM_YERI "CH", EDIT_RECORD "I" and no account, and then the
// header is empty.
TEST_F(QuickEntryTest, NewRowWaitsForItsAccountAndTheHeaderFollowsTheRows) {
    auto screen = open();
    // Row 300 has an even ID, so it belongs to account 1.
    ASSERT_TRUE(headerShows("AKSU HAFRİYAT")) << "the last row, 300, is AKSU HAFRİYAT's";
    screen->command(movements::MovementEntry::AddMovement)->trigger();
    EXPECT_EQ(movements.value("TARIH").toDate(), QDate::currentDate());
    EXPECT_EQ(movements.value("ISLEM_YERI").toString(), "CH");
    EXPECT_EQ(movements.value("EDIT_RECORD").toString(), "I");
    EXPECT_TRUE(movements.value("CARI_KART_ID").isNull());
    EXPECT_TRUE(test::waitUntil([&] { return header.isOpen() && header.rowCount() == 0; }))
        << "no account: empty header";

    ui::BandedGrid& grid = *screen->grid();
    test::typeIntoCell(grid, "CARI_KART_ID", "2");
    ASSERT_TRUE(headerShows("ALTIN YAPI"));
    const ui::GridColumn& account = grid.column(grid.columnOfField("CARI_KART_ID"));
    EXPECT_EQ(ui::cellText(account, movements.value("CARI_KART_ID")), "ALTIN YAPI")
        << "the cell shows the title";
    {
        // The account cell edits through a combo box: an empty first choice, then the titles, with
        // each account's code in model column 1.
        std::unique_ptr<QWidget> editor(ui::createCellEditor(account, nullptr));
        auto* list = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(list, nullptr);
        QStringList titles;
        for (int i = 0; i < list->count(); ++i) titles << list->itemText(i);
        EXPECT_EQ(titles,
                  QStringList({"", "AKSU HAFRİYAT", "ALTIN YAPI", "ceylan inşaat", "ÇAM NAKLİYE"}))
            << "an empty choice, then the titles in Turkish order";
        EXPECT_EQ(list->model()->index(2, 1).data().toString(), "120.002")
            << "the code beside the title";
    }
    // Account 2's 150 debits of 10 give 1.500,00. Posting a 250 debit on the new row raises it to
    // 1.750,00.
    EXPECT_EQ(screen->totals()->shownText("TOPLAM_BORC"), "1.500,00 ");
    test::typeIntoCell(grid, "BORC_ALACAK", "B");
    test::typeIntoCell(grid, "TUTAR", "250");
    EXPECT_EQ(screen->totals()->shownText("TOPLAM_BORC"), "1.750,00 ")
        << "the header's totals after the post";

    // Account 1 also starts at 1.500,00; the moved 250 row makes it 1.750,00. Account 2 drops back
    // to 1.500,00.
    test::typeIntoCell(grid, "CARI_KART_ID", "1");  // the row moves to the other account
    ASSERT_TRUE(headerShows("AKSU HAFRİYAT"));
    EXPECT_EQ(screen->totals()->shownText("TOPLAM_BORC"), "1.750,00 ");
    movements.setCurrentRow(0);  // 291, ALTIN YAPI's again
    ASSERT_TRUE(headerShows("ALTIN YAPI"));
    EXPECT_EQ(screen->totals()->shownText("TOPLAM_BORC"), "1.500,00 ");
    test::snapshot(screen.get(), "toplu_cari_hareket");
    screen->command(movements::MovementEntry::Cancel)->trigger();
    // Cancel discards the unsaved row, so the committed count is still the seeded 300.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 300);
}

// Saving commits the new row, closes the screen and sets EDIT_RECORD to 'P' on every movement,
// loaded or not. The description is added to the Mru.ini list.
TEST_F(QuickEntryTest, SaveLocksEveryMovementOfEveryAccountAndTheLedgerShowsThemLocked) {
    auto screen = open();
    screen->command(movements::MovementEntry::AddMovement)->trigger();
    test::typeIntoCell(*screen->grid(), "CARI_KART_ID", "2");
    test::typeIntoCell(*screen->grid(), "ACIKLAMA", "Greyder kirası");
    screen->command(movements::MovementEntry::Save)->trigger();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 301);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE EDIT_RECORD IS DISTINCT FROM 'P'")
                  .toInt(),
              0)
        << "the 290 movements never loaded too";
    EXPECT_TRUE(movements::loadMruFile(context.settingsFile("Mru.ini")).contains("Greyder kirası"));

    // The ledger is bound to account 1, which has 150 movements, and no description cell in it may
    // be editable.
    db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
    account.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    account.setParam(QStringLiteral("ID"), 1);
    account.open();
    movements::TFrm_Cari_Hareket ledger(dm, context);
    ledger.show();
    auto* model = ledger.grid()->binding()->model();
    const int description = ledger.grid()->modelColumn(ledger.grid()->columnOfField("ACIKLAMA"));
    ASSERT_EQ(model->rowCount(), 150);
    for (int r = 0; r < model->rowCount(); ++r)
        ASSERT_FALSE(model->flags(model->index(r, description)).testFlag(Qt::ItemIsEditable))
            << "row " << r;
    ledger.command(movements::MovementEntry::Cancel)->trigger();
}

TEST_F(QuickEntryTest, CancelLeavesTheTableAsCommittedAndTheListFilesUntouched) {
    {
        QFile list(context.settingsFile("Mru.ini"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // Raw bytes, so the check after Cancel can compare the file byte for byte.
        list.write("KAZI\r\nNAKL\xDDYE\r\n");  // code page 1254
    }
    auto screen = open();
    for (int i = 0; i < 2; ++i) screen->command(movements::MovementEntry::AddMovement)->trigger();
    test::typeIntoCell(*screen->grid(), "ACIKLAMA", "Vazgeçilen iş");
    ASSERT_TRUE(movements.locate("ID", 295));
    // The queued Yes answers the delete confirmation. 10 loaded rows plus 2 added, minus 295,
    // leaves 11.
    messages.answers = {ui::Answer::Yes};
    screen->command(movements::MovementEntry::DeleteMovement)->trigger();
    ASSERT_EQ(movements.rowCount(), 11);
    screen->command(movements::MovementEntry::Cancel)->trigger();
    // Both added rows and the deletion of 295 are gone after Cancel.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 300);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE ID = 295").toInt(), 1);
    QFile list(context.settingsFile("Mru.ini"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("KAZI\r\nNAKL\xDDYE\r\n"));
}

TEST_F(QuickEntryTest, AccountHolderPickerEditsListFiveAndTheCellOffersTheEditedList) {
    auto screen = open();
    screen->command(movements::MovementEntry::AddMovement)->trigger();
    // The handler runs when the list editor opens modally during pickSuggestion: it adds one name
    // and closes, which saves the list.
    test::onModal<movements::TFrm_Mru>([](movements::TFrm_Mru& editor) {
        editor.textBox()->setText("MEHMET YILMAZ");
        editor.addEntry();
        editor.button("Kapat")->click();
    });
    screen->pickSuggestion("HESAP_SAHIBI");
    // The account holder picker edits list 5, the file named Mru_Hesap_Sahibi.ini.
    EXPECT_EQ(movements::loadMruFile(context.settingsFile("Mru_Hesap_Sahibi.ini")),
              QStringList({"MEHMET YILMAZ"}));
    EXPECT_EQ(screen->suggestionsOf("HESAP_SAHIBI"), QStringList({"MEHMET YILMAZ"}));
    // After the pick, the row's EDIT_RECORD reads "E".
    EXPECT_EQ(movements.value("EDIT_RECORD").toString(), "E");
    screen->command(movements::MovementEntry::Cancel)->trigger();
}

TEST_F(QuickEntryTest, DefinedAccountReachesTheAccountCellAndTheDateSortIsRemembered) {
    auto screen = open();
    // The handler fills and saves the account card opened by DefineAccount, placing it in group 20
    // from the seed.
    test::onModal<accounts::TFrm_Cari_Kart>([this](accounts::TFrm_Cari_Kart& card) {
        card.properties()->setValue("CARI_KODU", "120.003");
        card.properties()->setValue("UNVANI", "YENİ MÜŞTERİ");
        auto* group = qobject_cast<QComboBox*>(card.properties()->editor("CARI_GRUP_ID"));
        ASSERT_NE(group, nullptr);
        group->setCurrentIndex(group->findData(20));
        // setCurrentIndex alone does not emit QComboBox::activated, so the signal is emitted by
        // hand for the card to take the group.
        emit group->activated(group->currentIndex());
        dm.Tbl_Cari_Kart.setValue("UNVANI", "YENİ MÜŞTERİ");
        EXPECT_TRUE(card.save());
    });
    screen->command(movements::TFrm_Hizli_Cari_Hareket::DefineAccount)->trigger();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_KART WHERE UNVANI = 'YENİ MÜŞTERİ'").toInt(), 1);
    // The account list grows from the four seeded accounts to five when the table's change event
    // arrives.
    EXPECT_TRUE(test::waitUntil([&] {
        return dm.Tbl_Hizli_Cari_Hareket_CariListe.rowCount() == 5;
    })) << "the change event brings the new account to the list";

    ui::BandedGrid& grid = *screen->grid();
    grid.sortBy(grid.columnOfField("TARIH"), false);
    grid.sortBy(grid.columnOfField("TARIH"), false);  // again: descending
    screen->command(movements::MovementEntry::Cancel)->trigger();
    // The reopened screen restores the descending date sort. Dates rise with the ID, so 300 comes
    // first until CancelSort returns to 291.
    auto reopened = open();
    ASSERT_FALSE(movements.sort().empty());
    EXPECT_EQ(movements.sort().front(), (db::SortKey{"TARIH", Qt::DescendingOrder}));
    EXPECT_EQ(ids().front(), 300);
    reopened->command(movements::MovementEntry::CancelSort)->trigger();
    EXPECT_EQ(ids().front(), 291);
    reopened->command(movements::MovementEntry::Cancel)->trigger();
}

TEST_F(QuickEntryTest, TheAccountColumnSortsByTheTitleItShows) {
    auto screen = open();
    ui::BandedGrid& grid = *screen->grid();
    // New rows for accounts 3 and 4 put all four titles in the column.
    for (const char* account : {"3", "4"}) {  // ÇAM NAKLİYE, then ceylan inşaat
        screen->command(movements::MovementEntry::AddMovement)->trigger();
        test::typeIntoCell(grid, "CARI_KART_ID", account);
    }
    grid.sortBy(grid.columnOfField("CARI_KART_ID"), false);
    QStringList titles;
    const ui::GridColumn& column = grid.column(grid.columnOfField("CARI_KART_ID"));
    for (int r = 0; r < movements.rowCount(); ++r)
        titles << ui::cellText(column, movements.value(r, movements.columnIndex("CARI_KART_ID")));
    // removeDuplicates keeps first occurrences, so the list shows the order in which titles appear
    // after the sort.
    titles.removeDuplicates();
    EXPECT_EQ(titles, QStringList({"AKSU HAFRİYAT", "ALTIN YAPI", "ceylan inşaat", "ÇAM NAKLİYE"}));
    screen->command(movements::MovementEntry::Cancel)->trigger();
}
