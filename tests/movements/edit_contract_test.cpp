// What typing and saving guarantee on every screen, checked through the real views on a
// real company database: read-only lists search instead of editing, screen keys reach the
// screen whatever has the focus, a save first writes (or refuses) the open editor, a row
// changed by another workstation is never overwritten with a stale copy, writes of many
// rows are all-or-nothing, and nothing is left without its account or group.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

#include "EventLoop.h"
#include "GridTyping.h"
#include "ModalSteps.h"
#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "accounts/Accounts.h"
#include "accounts/TFrm_Cari_Grup.h"
#include "accounts/TFrm_Cari_Kart.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "app/ProgramNavigator.h"
#include "data/CompanySchema.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "movements/TFrm_Hizli_Cari_Hareket.h"
#include "movements/TFrm_Taksit_Giris.h"
#include "movements/TFrm_VadeListesi.h"
#include "ui/PropertyGrid.h"

using namespace ortelan;
using accounts::TFrm_Cari_Liste;
using movements::TFrm_Cari_Hareket;

namespace {

// Checks the editing rules shared by the account list, group editor, account card, ledger,
// instalment entry, quick entry and due list, on a fresh company database for each test. The
// fixture seeds two groups, four accounts of group 20 and two movements of account 2, then
// connects the data module. It also keeps a second connection with an open transaction, otherTr,
// that holds rows another workstation has written but not committed. Modal screens are driven by
// onModal handlers registered before the command that opens them, and results are read with
// committed(), which sees only committed data.
const QString kBadDate = QStringLiteral("Geçersiz tarih girişi, tarihi kontrol ediniz !");

using test::onModal;

void onLedger(std::function<void(TFrm_Cari_Hareket&)> step) {
    // The second callable closes the ledger: it triggers Cancel and, if the ledger is still shown,
    // ends it through QDialog's own done() as rejected.
    onModal<TFrm_Cari_Hareket>(step, [](TFrm_Cari_Hareket& ledger) {
        ledger.command(movements::MovementEntry::Cancel)->trigger();
        if (ledger.isVisible()) ledger.QDialog::done(QDialog::Rejected);
    });
}

// The cell editor open in a view of the grid, if any.
QLineEdit* openEditor(ui::BandedGrid& grid) {
    // The bands are searched left, middle, then right, and the first visible line edit in a
    // viewport is returned. A null result is how the tests tell that no editor is open.
    for (ui::Band band : {ui::Band::Left, ui::Band::Middle, ui::Band::Right})
        for (auto* line : grid.view(band)->viewport()->findChildren<QLineEdit*>())
            if (line->isVisible()) return line;
    return nullptr;
}

// Opens the editor of `field` in the grid's current row and types `text` without leaving it.
QLineEdit* startTyping(ui::BandedGrid& grid, const char* field, const QString& text) {
    auto* editor = qobject_cast<QLineEdit*>(test::openCellEditor(grid, field));
    // Returns null when the opened editor is not a QLineEdit.
    if (!editor) return nullptr;
    editor->setFocus();
    editor->selectAll();
    // Selecting everything first makes the insert replace the cell's text. Nothing is written yet,
    // because the editor keeps the focus.
    editor->insert(text);
    return editor;
}

QAction* menuAction(QWidget* window, const QString& caption) {
    // Returns the first action among all the window's descendants whose text matches exactly; null
    // if none matches.
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == caption) return a;
    return nullptr;
}

}  // namespace

class EditContractTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    // A new company for each test. It is initialised after dbs because it is declared after it.
    QString path = dbs.newCompany();
    QTemporaryDir program;
    test::RecordingMessages messages;
    data::Frm_DataModule dm;
    app::ProgramNavigator navigator{dm,
                                    {QStringLiteral("DEMO"), QStringLiteral("1"), program.path()}};
    const ui::ScreenContext& context = navigator.context();
    std::unique_ptr<db::Database> other;  // another workstation
    // Opened in SetUp and left uncommitted unless a test commits or rolls it back. Its pending
    // writes hold the rows the lock tests need.
    std::unique_ptr<db::Transaction> otherTr;

    void SetUp() override {
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        test::exec(tr,
                   "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (20, -1, 'İNŞAAT')");
        test::exec(tr,
                   "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (30, -1, 'BOŞ GRUP')");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (1, "
                   "'120.001', 'AKSU HAFRİYAT', 20)");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, "
                   "'120.002', 'ALTIN YAPI', 20)");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (3, "
                   "'120.003', 'İSKENDER NAKLİYAT', 20)");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (4, "
                   "'120.004', 'GÜNEY İNŞAAT', 20)");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                   "BORC_ALACAK, TUTAR, EDIT_RECORD) "
                   "VALUES (1, 2, '2025-01-10', 'KAZI', 'FATURA', 'B', 1000, 'P')");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                   "BORC_ALACAK, TUTAR, EDIT_RECORD) "
                   "VALUES (2, 2, '2025-02-10', 'ÖDEME', 'NAKİT', 'A', 400, 'P')");
        // New IDs start at 100, clear of the seeded 1 and 2 and of the fixed 50, 60, 70 and 71 the
        // tests insert.
        test::exec(tr, "ALTER SEQUENCE GEN_CARI_HAREKET_ID RESTART WITH 100");
        test::exec(tr, "ALTER SEQUENCE GEN_CARI_KART_ID RESTART WITH 100");
        test::exec(tr, "ALTER SEQUENCE GEN_CARI_GRUP_ID RESTART WITH 100");
        tr.commit();
        // The data module connects only after the seed is committed.
        dm.connectTo(path, "masterkey");
        other = test::TestDatabases::connect(path);
        otherTr = std::make_unique<db::Transaction>(other.get());
    }

    // Only what was committed, read by the other workstation in a fresh transaction.
    QVariant committed(const QString& sql) {
        // A new transaction on each call reads what is committed at that moment, never otherTr's
        // pending writes.
        db::Transaction fresh(other.get());
        return test::scalar(fresh, sql);
    }

    // Every account's totals are the sums of its movements; no movement, job or account
    // lost its account or group.
    void expectConsistent() {
        // The check allows 0.001 of rounding. COALESCE makes an account with no movements compare
        // its totals with zero.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_KART K WHERE ABS(K.TOPLAM_BORC - "
                            "(SELECT COALESCE(SUM(BORC_TUTAR), 0) FROM CARI_HAREKET H WHERE "
                            "H.CARI_KART_ID = K.ID)) > 0.001 "
                            "OR ABS(K.TOPLAM_ALACAK - (SELECT COALESCE(SUM(ALACAK_TUTAR), 0) FROM "
                            "CARI_HAREKET H "
                            "WHERE H.CARI_KART_ID = K.ID)) > 0.001")
                      .toInt(),
                  0)
            << "totals equal the sums of the movements";
        // A movement with a NULL account is not counted here; the due-list test inserts one on
        // purpose.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET H WHERE H.CARI_KART_ID IS NOT NULL "
                            "AND NOT EXISTS "
                            "(SELECT 1 FROM CARI_KART K WHERE K.ID = H.CARI_KART_ID)")
                      .toInt(),
                  0)
            << "movements without their account";
        EXPECT_EQ(
            committed(
                "SELECT COUNT(*) FROM CARI_KART K WHERE K.CARI_GRUP_ID IS NOT NULL AND NOT EXISTS "
                "(SELECT 1 FROM CARI_GRUP G WHERE G.PR_ID = K.CARI_GRUP_ID)")
                .toInt(),
            0)
            << "accounts without their group";
    }

    std::unique_ptr<TFrm_Cari_Liste> openList() {
        auto list = std::make_unique<TFrm_Cari_Liste>(dm, context);
        list->show();
        QApplication::setActiveWindow(list.get());
        EXPECT_TRUE(test::waitUntil([&] { return dm.Tbl_Cari_Liste.isOpen(); }));
        for (QTreeWidgetItemIterator it(list->tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == 20) list->tree()->setCurrentItem(*it);
        EXPECT_EQ(dm.Tbl_Cari_Liste.rowCount(), 4);
        return list;
    }

    // Opens the ledger of the account with `id` from the list and runs `step` in it.
    void inLedger(int id, std::function<void(TFrm_Cari_Hareket&)> step) {
        auto list = openList();
        // Makes the account the current row. onLedger must be registered before the trigger,
        // because the ledger runs modally inside it.
        ASSERT_TRUE(dm.Tbl_Cari_Liste.locate("ID", id));
        onLedger(step);
        list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
    }
};

// ---- read-only lists -------------------------------------------------------------------

TEST_F(EditContractTest, AccountListSearchesAsYouTypeAndEnterOpensTheLedgerWithoutEditingAnything) {
    auto list = openList();
    ui::BandedGrid* grid = list->grid();
    EXPECT_FALSE(grid->isEditable());
    ui::BandView* view = grid->view(ui::Band::Middle);
    view->setFocus();
    // Puts the current index on the title column of the first row, so the typed keys search
    // titles.
    view->setCurrentIndex(
        grid->binding()->model()->index(0, grid->modelColumn(grid->columnOfField("UNVANI"))));
    QTest::keyClicks(view, "is");  // lower case finds the dotted capital İ
    EXPECT_EQ(dm.Tbl_Cari_Liste.value("UNVANI").toString(), "İSKENDER NAKLİYAT");
    EXPECT_EQ(openEditor(*grid), nullptr) << "no editor opens on a read-only grid";
    // Waiting past the keyboard input interval makes "g" start a new search instead of extending
    // "is" to "isg".
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(view, "g");
    EXPECT_EQ(dm.Tbl_Cari_Liste.value("UNVANI").toString(), "GÜNEY İNŞAAT");

    QString opened;
    onLedger([&](TFrm_Cari_Hareket& ledger) { opened = ledger.windowTitle(); });
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(opened, "Cari Hareket - GÜNEY İNŞAAT");
    // Enter opened the ledger without putting the list's dataset into edit.
    EXPECT_EQ(dm.Tbl_Cari_Liste.state(), db::DatasetState::Browse);
    // No account title was overwritten with a typed letter.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_KART WHERE UNVANI IN ('G', 'I', 'İ')").toInt(),
              0);
}

// ---- keys reach the screen -----------------------------------------------------------------

// Each screen's keys reach its command whichever kind of widget has the focus; the command
// is only counted here (its own slot is taken off), so the table checks routing alone.
TEST_F(EditContractTest, ScreenKeysReachTheScreenBeforeAnyItemView) {
    struct Case {
        const char* key;
        Qt::Key code;
        const char* command;
    };
    auto check = [&](QWidget* screen, QWidget* focus, const char* focusName,
                     std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            QAction* command = nullptr;
            for (QAction* a : screen->actions())
                if (a->text() == QString::fromUtf8(c.command)) command = a;
            ASSERT_NE(command, nullptr) << c.command;
            // Every slot of the action is removed, so its real command never runs. The actions
            // stay stripped for the rest of the test, which is why the group editor and card are
            // closed with cancel() and the ledger with done().
            QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
            int ran = 0;
            // ran is captured by reference; the connection is removed before ran leaves scope.
            const auto counting =
                QObject::connect(command, &QAction::triggered, screen, [&ran] { ++ran; });
            focus->setFocus();
            QTest::keyClick(focus, c.code);
            QObject::disconnect(counting);
            // Exactly once: the key must not be lost, and must not fire both through a shortcut
            // and the focused view.
            EXPECT_EQ(ran, 1) << c.key << " with the focus in the " << focusName;
        }
    };

    auto list = openList();
    check(list.get(), list->grid()->view(ui::Band::Middle), "account grid",
          {{"F2", Qt::Key_F2, "Cari Kart Ekle"},
           {"F5", Qt::Key_F5, "Cari Kart Değiştir"},
           {"F9", Qt::Key_F9, "F9 Cari Hareket"},
           {"Esc", Qt::Key_Escape, "Geri Dön"}});
    check(list.get(), list->tree(), "group tree",
          {{"F2", Qt::Key_F2, "Cari Kart Ekle"}, {"F9", Qt::Key_F9, "F9 Cari Hareket"}});

    accounts::TFrm_Cari_Grup groups(dm);
    groups.show();
    QApplication::setActiveWindow(&groups);
    check(&groups, groups.tree(), "group editor's tree",
          {{"F2", Qt::Key_F2, "F2 Kaydet"}, {"F3", Qt::Key_F3, "F3 Vazgeç"}});

    // The card reads Tbl_Cari_Kart, so it must be open on account 1 before the card is built in
    // Change mode.
    dm.Tbl_Cari_Kart.setSelectSql("Select * from CARI_KART where  ID = :ID");
    dm.Tbl_Cari_Kart.setParam("ID", 1);
    dm.Tbl_Cari_Kart.open();
    accounts::TFrm_Cari_Kart card(dm, accounts::TFrm_Cari_Kart::Mode::Change);
    card.show();
    QApplication::setActiveWindow(&card);
    QWidget* title = card.findChild<ui::PropertyGrid*>()->editor("UNVANI");
    check(&card, title, "card's property list",
          {{"F2", Qt::Key_F2, "F2 Kaydet"}, {"F3", Qt::Key_F3, "F3 Vazgeç"}});
    groups.cancel();
    card.cancel();

    inLedger(2, [&](TFrm_Cari_Hareket& ledger) {
        ui::BandView* grid = ledger.grid()->view(ui::Band::Middle);
        check(&ledger, grid, "ledger grid",
              {{"F5", Qt::Key_F5, "F5 Değiştir"}, {"F3", Qt::Key_F3, "F3 Vazgeç"}});
        check(&ledger, ledger.totals(), "totals panel", {{"F2", Qt::Key_F2, "F2 Kaydet"}});
        // The ledger's F3 slot was removed by check, so the ledger is ended directly.
        ledger.QDialog::done(QDialog::Rejected);
    });
}

// ---- saving with an editor open --------------------------------------------------------------

TEST_F(EditContractTest, GroupEditorSavesTheNameStillBeingTypedAndF2NeverRenames) {
    {
        // The editor is scoped, so it is destroyed before the committed reads and before the
        // second editor opens.
        accounts::TFrm_Cari_Grup groups(dm);
        groups.show();
        QApplication::setActiveWindow(&groups);
        menuAction(&groups, "Grup Ekle")->trigger();
        // "Grup Ekle" leaves the new item's name editor open; the text is set without leaving the
        // editor.
        auto* editor = groups.tree()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the new group's name editor is open";
        editor->setText("YOL YAPIM");
        QTest::keyClick(editor, Qt::Key_F2);
        EXPECT_FALSE(groups.isVisible());
    }
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_GRUP WHERE PR_NAME = 'YOL YAPIM'").toInt(), 1);
    // No group was saved before its name was written.
    EXPECT_EQ(
        committed("SELECT COUNT(*) FROM CARI_GRUP WHERE PR_NAME IS NULL OR PR_NAME = ''").toInt(),
        0);

    accounts::TFrm_Cari_Grup groups(dm);
    groups.show();
    QApplication::setActiveWindow(&groups);
    groups.tree()->setFocus();
    // In Qt item views F2 normally starts editing the current item. Here it must save and close
    // instead.
    QTest::keyClick(groups.tree(), Qt::Key_F2);
    EXPECT_FALSE(groups.isVisible())
        << "F2 saved and closed instead of renaming the selected group";
}

TEST_F(EditContractTest, CardSavesWithF2WhileTheFocusIsInItsPropertyList) {
    auto list = openList();
    ASSERT_TRUE(dm.Tbl_Cari_Liste.locate("ID", 1));
    bool closed = false;
    onModal<accounts::TFrm_Cari_Kart>(
        [&](accounts::TFrm_Cari_Kart& card) {
            auto* title =
                qobject_cast<QLineEdit*>(card.findChild<ui::PropertyGrid*>()->editor("UNVANI"));
            ASSERT_NE(title, nullptr);
            title->setFocus();
            title->setText("AKSU HAFRİYAT A.Ş.");
            QTest::keyClick(title, Qt::Key_F2);
            closed = !card.isVisible();
        },
        [](accounts::TFrm_Cari_Kart& card) { card.cancel(); });
    list->command(accounts::TFrm_Cari_Liste::Command::ChangeAccount)->trigger();
    EXPECT_TRUE(closed);
    EXPECT_EQ(committed("SELECT UNVANI FROM CARI_KART WHERE ID = 1").toString(),
              "AKSU HAFRİYAT A.Ş.");
}

TEST_F(EditContractTest, ABadDateStillBeingTypedStopsTheSaveOnceAndKeepsTheTextInItsCell) {
    // The handler runs while the ledger of account 2 is open modally.
    inLedger(2, [&](TFrm_Cari_Hareket& ledger) {
        // The window system's own activations settle first: a cell editor that loses the
        // focus to another window is written (and refused) again, as leaving it would.
        test::settle(50);
        QApplication::setActiveWindow(&ledger);
        ledger.command(movements::MovementEntry::AddMovement)->trigger();
        const int row = dm.Tbl_Cari_Hareket.currentRow();
        // 31.02.2026 is not a real date, since February has no 31st. The editor is still open when
        // F2 is pressed.
        QLineEdit* editor = startTyping(*ledger.grid(), "TARIH", "31.02.2026");
        ASSERT_NE(editor, nullptr);
        messages.shown.clear();
        QTest::keyClick(editor, Qt::Key_F2);
        // The message can arrive through the event loop, so the test waits for it.
        ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
        QApplication::processEvents();
        EXPECT_TRUE(ledger.isVisible()) << "nothing saved, the ledger stays";
        // Exactly one message: the refusal is not repeated when the focus moves to the message
        // box.
        EXPECT_EQ(messages.shown.size(), 1)
            << "one message: " << qPrintable(messages.shown.last().text);
        EXPECT_EQ(messages.lastText(), kBadDate);
        // The new row was not posted away; the current row is unchanged.
        EXPECT_EQ(dm.Tbl_Cari_Hareket.currentRow(), row);
        QLineEdit* again = openEditor(*ledger.grid());
        ASSERT_NE(again, nullptr) << "the refused cell is open again";
        EXPECT_EQ(again->text(), "31.02.2026");
        // The current column is still the date column.
        EXPECT_EQ(ledger.grid()->columnOfModel(
                      ledger.grid()->binding()->selectionModel()->currentIndex().column()),
                  ledger.grid()->columnOfField("TARIH"));
        EXPECT_TRUE(again->hasFocus() || QApplication::focusWidget() == nullptr);
    });
    // Only SetUp's two movements are committed.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 2)
        << "nothing of the ledger was committed";
}

// ---- another workstation -----------------------------------------------------------------------

// Two workstations on the same row: B's refused change is kept only while the stored row
// still has what B started from, and B's later post writes only what B changed.
TEST_F(EditContractTest, ARefusedUpdateNeverPostsAStaleCopyOfTheRow) {
    db::Transaction bTr(other.get());
    // B is a dataset on the other connection with its own transaction. It is ordered by ID, so its
    // first row is ID 1.
    db::Dataset b("B", &bTr);
    b.setSelectSql("select * from CARI_HAREKET order by ID");
    b.setModify({"CARI_HAREKET",
                 {"ID", "CARI_KART_ID", "TARIH", "ACIKLAMA", "BORC_ALACAK", "TUTAR", "EDIT_RECORD"},
                 {},
                 "ID",
                 "GEN_CARI_HAREKET_ID"});
    b.open();

    db::Transaction aTr(&dm.IBDatabase);
    // A's update of row 1, made through the data module's connection, stays uncommitted and holds
    // the row.
    test::exec(aTr,
               "UPDATE CARI_HAREKET SET ACIKLAMA = 'KAZI VE DÖKÜM', EDIT_RECORD = 'E' WHERE ID = "
               "1");                 // A, not saved
    b.setValue("EDIT_RECORD", "E");  // B's F5 on the same row
    // While A holds the row, B's post is refused.
    EXPECT_THROW(b.post(), db::DbError);
    EXPECT_EQ(b.state(), db::DatasetState::Edit)
        << "the stored row is still what B started from: B's change stays";
    EXPECT_EQ(b.value("EDIT_RECORD").toString(), "E");
    // A puts EDIT_RECORD back to 'P', the value B read, and commits; B's post then goes through.
    test::exec(aTr, "UPDATE CARI_HAREKET SET EDIT_RECORD = 'P' WHERE ID = 1");
    aTr.commit();  // A saves
    b.post();      // B moves on
    // B wrote only the field it changed, so A's description stays.
    EXPECT_EQ(committed("SELECT ACIKLAMA FROM CARI_HAREKET WHERE ID = 1").toString(),
              "KAZI VE DÖKÜM")
        << "A's saved description survives";
    bTr.commit();

    // A field B changed was changed and saved by A meanwhile: B is told and sees A's value.
    b.setCurrentRow(1);
    {
        db::Transaction a(&dm.IBDatabase);
        // A changes row 2 and commits after B has read it.
        test::exec(a, "UPDATE CARI_HAREKET SET ACIKLAMA = 'ÖDEME (HAVALE)' WHERE ID = 2");
        a.commit();
    }
    b.setValue("ACIKLAMA", "ÖDEME NAKİT");
    try {
        b.post();
        ADD_FAILURE() << "the post over a changed row went through";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("başka bir iş istasyonunda değiştirildi"))
            << qPrintable(e.message());
    }
    // After the refusal, B is back in Browse showing A's value, and B's edit is dropped.
    EXPECT_EQ(b.state(), db::DatasetState::Browse);
    EXPECT_EQ(b.value("ACIKLAMA").toString(), "ÖDEME (HAVALE)");
    EXPECT_EQ(committed("SELECT ACIKLAMA FROM CARI_HAREKET WHERE ID = 2").toString(),
              "ÖDEME (HAVALE)");
    expectConsistent();
}

TEST_F(EditContractTest, AnInstalmentPlanRefusedHalfWayWritesNothingAndItsRetryWritesItOnce) {
    test::exec(*otherTr,
               "UPDATE CARI_KART SET OZEL_KOD = 'X' WHERE ID = 2");  // another workstation holds
                                                                     // the account
    inLedger(2, [&](TFrm_Cari_Hareket& ledger) {
        onModal<movements::TFrm_Taksit_Giris>(
            [&](movements::TFrm_Taksit_Giris& w) {
                ui::PropertyGrid* p = w.parameters();
                p->setValue("ISLEM_TARIHI", QDate(2025, 1, 5));
                p->setValue("TAKSIT_TUTARI", 3000.0);
                p->setValue("BORC_ALACAK", QString("B"));
                p->setValue("ISLEM", QString("SENET"));
                p->setValue("ILK_TAKSIT_TARIHI", QDate(2025, 1, 15));
                p->setValue("TAKSIT_ADEDI", 3);
                // The first save is refused while the account row is held.
                w.command(movements::TFrm_Taksit_Giris::Command::Save)->trigger();
                ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
                EXPECT_TRUE(w.isVisible());
                EXPECT_TRUE(messages.lastText().contains("hiçbir satırı yazılmadı"))
                    << qPrintable(messages.lastText());
                // The refused plan left no row in the grid.
                EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 2) << "the grid shows none of the plan";
                otherTr->commit();  // the other side saves
                w.command(movements::TFrm_Taksit_Giris::Command::Save)->trigger();
                EXPECT_FALSE(w.isVisible());
            },
            [](movements::TFrm_Taksit_Giris& w) { w.reject(); });
        ledger.command(movements::TFrm_Cari_Hareket::Instalments)->trigger();
        // Two seeded movements plus four new rows make six.
        EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 6);
        ledger.command(movements::MovementEntry::Save)->trigger();
    });
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 2").toInt(), 6);
    // The debit total is the 1000 of movement 1 plus 3000, the plan's amount.
    EXPECT_DOUBLE_EQ(committed("SELECT TOPLAM_BORC FROM CARI_KART WHERE ID = 2").toDouble(),
                     4000.0);
    expectConsistent();
}

TEST_F(EditContractTest, QuickEntrySaveAgainstALockCommitsNothingAndCanBeCancelled) {
    {
        db::Transaction tr(other.get());
        // Movement 50 belongs to account 1 and is committed, so the other connection can hold it.
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, BORC_ALACAK, "
                   "TUTAR, EDIT_RECORD) "
                   "VALUES (50, 1, '2025-03-01', 'AÇIK KALAN', 'B', 10, 'E')");
        tr.commit();
    }
    // otherTr's pending update holds movement 50 of the same account 1.
    test::exec(*otherTr, "UPDATE CARI_HAREKET SET ACIKLAMA = 'BAŞKASI YAZIYOR' WHERE ID = 50");
    movements::TFrm_Hizli_Cari_Hareket screen(dm, context);
    screen.show();
    QApplication::setActiveWindow(&screen);
    screen.command(movements::MovementEntry::AddMovement)->trigger();
    dm.Tbl_Hizli_Cari_Hareket.setValue("CARI_KART_ID", 1);
    dm.Tbl_Hizli_Cari_Hareket.setValue("BORC_ALACAK", "B");
    dm.Tbl_Hizli_Cari_Hareket.setValue("TUTAR", 75.0);
    // This post writes the row into the dataset only; committing is left to the screen's Save.
    dm.Tbl_Hizli_Cari_Hareket.post();
    screen.command(movements::MovementEntry::Save)->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(messages.lastText().contains("Hiçbir şey kaydedilmedi"))
        << qPrintable(messages.lastText());
    // Two seeded movements plus 50 make three; the new 75 is not among them.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 3)
        << "the new movement is not committed";
    // Cancel closes the screen even though the save was refused.
    screen.command(movements::MovementEntry::Cancel)->trigger();
    EXPECT_FALSE(screen.isVisible());
    // Rolling back releases movement 50; the count stays three, so the new movement was never
    // committed.
    otherTr->rollback();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 3) << "F3 undid it";
    expectConsistent();
}

// ---- nothing left without its account or group
// ----------------------------------------------------

TEST_F(EditContractTest, AGroupAndAnAccountInUseByAnotherWorkstationCannotDisappear) {
    // A deletes the empty group while B moves an account into it: one of them is refused.
    test::exec(*otherTr, "DELETE FROM CARI_GRUP WHERE PR_ID = 30");
    {
        db::Transaction b(&dm.IBDatabase);
        // B's move of account 1 into group 30 is refused while A's delete of the group is pending.
        EXPECT_THROW(test::exec(b, "UPDATE CARI_KART SET CARI_GRUP_ID = 30 WHERE ID = 1"),
                     db::DbError);
    }
    otherTr->commit();
    // The other way round: B's account is in the group first, A's delete is refused.
    {
        db::Transaction b(&dm.IBDatabase);
        // Group 31 is committed before B uses it.
        test::exec(b, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (31, -1, 'YENİ')");
        b.commit();
        // B's uncommitted move of account 4 into group 31 is enough to refuse A's delete.
        test::exec(b, "UPDATE CARI_KART SET CARI_GRUP_ID = 31 WHERE ID = 4");
        EXPECT_THROW(test::exec(*otherTr, "DELETE FROM CARI_GRUP WHERE PR_ID = 31"), db::DbError);
        b.commit();
        // Account 4 goes back to group 20, so that group keeps all four accounts.
        test::exec(b, "UPDATE CARI_KART SET CARI_GRUP_ID = 20 WHERE ID = 4");
        b.commit();
    }
    // otherTr is rolled back after its failed statement before it is used again.
    otherTr->rollback();
    // Group 20 still has accounts, so its delete is refused.
    EXPECT_THROW(test::exec(*otherTr, "DELETE FROM CARI_GRUP WHERE PR_ID = 20"), db::DbError)
        << "a group with accounts";
    otherTr->rollback();

    // An account deleted while its ledger is open elsewhere: the ledger cannot add to it.
    inLedger(1, [&](TFrm_Cari_Hareket& ledger) {
        {
            db::Transaction a(other.get());
            // Account 1 has no movements, so the other workstation can delete it while its ledger
            // is open.
            test::exec(a, "DELETE FROM CARI_KART WHERE ID = 1");
            a.commit();
        }
        ledger.command(movements::MovementEntry::AddMovement)->trigger();
        // Adding to the deleted account shows a message.
        EXPECT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
        ledger.command(movements::MovementEntry::Save)->trigger();
    });
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 1").toInt(), 0);
    expectConsistent();
}

TEST_F(EditContractTest, TheDueListOpensNoLedgerForAMovementWithoutAnAccount) {
    {
        db::Transaction tr(other.get());
        // The movement has no account and falls due today, so it shows under the due list's
        // opening preset.
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, BORC_ALACAK, "
                   "TUTAR, VADE_TARIHI) "
                   "VALUES (60, NULL, CURRENT_DATE, 'HESAPSIZ', '-', 10, CURRENT_DATE)");
        tr.commit();
    }
    movements::TFrm_VadeListesi list(dm, context);
    list.show();
    ASSERT_TRUE(test::waitUntil([&] { return dm.Tbl_Vade_Listesi.isOpen(); }));
    ASSERT_TRUE(dm.Tbl_Vade_Listesi.locate("ID", 60));
    list.command(movements::TFrm_VadeListesi::Command::Ledger)->trigger();
    EXPECT_TRUE(messages.lastText().contains("cari hesabı yok")) << qPrintable(messages.lastText());
    // No ledger dataset was opened.
    EXPECT_FALSE(dm.Tbl_Cari_Hareket_Cari.isOpen());
}

// A company built before the keys existed, with orphans an old race left behind, is
// repaired and upgraded at login; a company newer than the program is refused.
TEST_F(EditContractTest, LoginUpgradesAnOlderCompanyAndGivesItsOrphansAHome) {
    // The data module lets go of the company before its schema is changed.
    dm.disconnectCompany();
    {
        auto old = test::TestDatabases::connect(path);
        // Dropping the keys, the group trigger and the version function makes the company read as
        // version 1.
        for (const char* ddl :
             {"ALTER TABLE CARI_HAREKET DROP CONSTRAINT FK_CARI_HAREKET_CARI_KART",
              "ALTER TABLE CARI_KART DROP CONSTRAINT FK_CARI_KART_CARI_GRUP",
              "ALTER TABLE IS_KARTI DROP CONSTRAINT FK_IS_KARTI_CARI_KART",
              "ALTER TABLE IS_YERI_TANIMLARI DROP CONSTRAINT FK_IS_YERI_TANIMLARI_CARI_KART",
              "ALTER TABLE SATIS_FATURASI_UST DROP CONSTRAINT FK_SATIS_FATURASI_UST_CARI_KART",
              "DROP TRIGGER CARI_GRUP_BD", "DROP FUNCTION SEMA_SURUMU"})
            old->executeImmediate(QString::fromLatin1(ddl));
        db::Transaction tr(old.get());
        // These are orphans: group 77 and account 99 do not exist.
        test::exec(tr, "UPDATE CARI_KART SET CARI_GRUP_ID = 77 WHERE ID = 4");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (70, "
                   "99, 'B', 5)");
        tr.commit();
        EXPECT_EQ(data::schema::companyVersion(*old), 1);
    }
    // The login repairs and upgrades the company.
    dm.connectTo(path, "masterkey");
    EXPECT_EQ(data::schema::companyVersion(dm.IBDatabase), data::schema::kCompanyVersion);
    // Account 4, whose group did not exist, now belongs to group 1.
    EXPECT_EQ(committed("SELECT CARI_GRUP_ID FROM CARI_KART WHERE ID = 4").toInt(), 1)
        << "to the first top group";
    // Movement 70 now belongs to an account with this title.
    EXPECT_EQ(committed("SELECT K.UNVANI FROM CARI_HAREKET H JOIN CARI_KART K ON K.ID = "
                        "H.CARI_KART_ID WHERE H.ID = 70")
                  .toString(),
              "SAHİPSİZ KAYITLAR");
    // Account 98 does not exist, so the insert is refused.
    EXPECT_THROW(
        test::exec(*otherTr, "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID) VALUES (71, 98)"),
        db::DbError)
        << "the keys are in place";
    // Group 1 now holds account 4, so deleting it is refused.
    EXPECT_THROW(test::exec(*otherTr, "DELETE FROM CARI_GRUP WHERE PR_ID = 1"), db::DbError)
        << "so is the rule a group with subgroups or accounts keeps";
    otherTr->rollback();
    expectConsistent();

    dm.disconnectCompany();
    // The version function is made to return 999, above what the program supports.
    other->executeImmediate(
        "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 999; END");
    try {
        dm.connectTo(path, "masterkey");
        ADD_FAILURE() << "a newer company was opened";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("daha yeni bir sürümüyle")) << qPrintable(e.message());
    }
    // A refused company leaves the data module disconnected.
    EXPECT_FALSE(dm.IBDatabase.isConnected());
}

// ---- re-reading keeps what was typed
// -----------------------------------------------------------------

TEST_F(EditContractTest, QuickEntryListingKeepsARowWhosePostFailed) {
    movements::TFrm_Hizli_Cari_Hareket screen(dm, context);
    screen.show();
    QApplication::setActiveWindow(&screen);
    screen.command(movements::MovementEntry::AddMovement)->trigger();
    dm.Tbl_Hizli_Cari_Hareket.setValue("ACIKLAMA", "YAZILAN");
    // The account does not exist, so the post must be refused.
    dm.Tbl_Hizli_Cari_Hareket.setValue("CARI_KART_ID",
                                       999);  // no such account: the post is refused
    EXPECT_THROW(dm.Tbl_Hizli_Cari_Hareket.post(), db::DbError);
    // The row count is taken after the failed post, with the typed row still in the dataset.
    const int rows = dm.Tbl_Hizli_Cari_Hareket.rowCount();
    // Triggers the second listing command, which re-reads the list.
    screen.command(movements::TFrm_Hizli_Cari_Hareket::FirstListing + 1)->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    // The re-read kept the typed row, its text, and the dataset's edit state.
    EXPECT_EQ(dm.Tbl_Hizli_Cari_Hareket.rowCount(), rows)
        << "the listing did not drop the typed row";
    EXPECT_EQ(dm.Tbl_Hizli_Cari_Hareket.value("ACIKLAMA").toString(), "YAZILAN");
    EXPECT_TRUE(dm.Tbl_Hizli_Cari_Hareket.isEditing());
    // Cancel still closes the screen after the refused post.
    screen.command(movements::MovementEntry::Cancel)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(screen.isVisible()) << qPrintable(messages.lastText());
}
