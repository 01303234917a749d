// The ledger on a real company database, opened from the account list as the user does,
// driven through its commands and the grid's views.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include "EventLoop.h"
#include "GridTyping.h"
#include "ModalSteps.h"
#include "RecordingServices.h"
#include "Snapshot.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "app/ProgramNavigator.h"
#include "movements/MruList.h"
#include "movements/ReportBuffer.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "movements/TFrm_Mru.h"
#include "movements/TFrm_Notlar.h"
#include "movements/TFrm_Taksit_Giris.h"
#include "ui/DatePresets.h"
#include "ui/PropertyGrid.h"

using namespace ortelan;
using accounts::TFrm_Cari_Liste;
using movements::TFrm_Cari_Hareket;

namespace {

// The ledger leaves only through F3 (or F2); should F3 fail, the test still goes on.
using test::onModal;

// Runs `step` while the ledger is up as a modal window, then ends it through the ledger's own
// cancel command, so every test leaves by the path a user takes. In each test here the ledger is
// shown by the list's ledger command triggered after this call, and `step` runs once the window is
// up.
void onLedger(std::function<void(TFrm_Cari_Hareket&)> step) {
    onModal<TFrm_Cari_Hareket>(step, [](TFrm_Cari_Hareket& ledger) {
        ledger.command(movements::MovementEntry::Cancel)->trigger();
        // If cancel left the window visible, the failure is recorded and QDialog::done is called
        // directly rather than through any override the ledger has. The modal loop then still
        // returns, and the rest of the test runs instead of hanging.
        if (ledger.isVisible()) {
            ADD_FAILURE() << "F3 did not close the ledger";
            ledger.QDialog::done(QDialog::Rejected);
        }
    });
}

}  // namespace

// Each test gets a fresh company database with two accounts in group 20 and three movements on the
// second account, a temporary program folder, recorded message boxes and a navigator whose context
// the windows take. Member order matters: `path` needs `dbs`, and the navigator needs `dm` and
// `program`, all declared above them.
class LedgerTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    QString path = dbs.newCompany();
    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so settings
    // files written in one test do not reach the next.
    QTemporaryDir program;
    // Collects the message boxes the windows show and supplies the answers queued in `answers` to
    // their questions; tests read `shown` and `lastText()` to check text, caption, icon and
    // buttons.
    test::RecordingMessages messages;
    data::Frm_DataModule dm;
    // `context` below is a reference into the navigator, so it depends on the navigator being
    // built first, which member order guarantees.
    app::ProgramNavigator navigator{dm,
                                    {QStringLiteral("DEMO"), QStringLiteral("1"), program.path()}};
    const ui::ScreenContext& context = navigator.context();
    // A second connection, apart from the one the windows use, through which the tests read only
    // committed data; it is opened in SetUp once the seed is in.
    std::unique_ptr<db::Database> check;
    std::unique_ptr<db::Transaction> checkTr;

    // Seeds through its own connection and commits before the windows' connection opens, so they
    // see the seed as committed data. Account 1 has notes and no movements. Account 2 has rows of
    // 1000, 400 and 300 flagged B, A and '-'; the last is of type SENET and has a due date.
    void SetUp() override {
        // Creates the `Ayarlar` folder under the temporary program path so it exists before any
        // window starts.
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        test::exec(tr,
                   "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (20, -1, 'İNŞAAT')");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID, NOTLAR) "
                   "VALUES (1, '120.001', 'AKSU HAFRİYAT', 20, 'Çek karşılıksız çıktı')");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, "
                   "'120.002', 'ALTIN YAPI', 20)");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                   "BORC_ALACAK, TUTAR) "
                   "VALUES (1, 2, '2025-01-10', 'KAZI', 'FATURA', 'B', 1000)");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                   "BORC_ALACAK, TUTAR) "
                   "VALUES (2, 2, '2025-02-10', 'ÖDEME', 'NAKİT', 'A', 400)");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                   "BORC_ALACAK, TUTAR, VADE_TARIHI) "
                   "VALUES (3, 2, '2025-03-10', 'SENET 1', 'SENET', '-', 300, '2025-04-10')");
        // Restarts the generator at 100, past the fixed IDs 1 to 3 used in the inserts above.
        test::exec(tr, "ALTER SEQUENCE GEN_CARI_HAREKET_ID RESTART WITH 100");
        tr.commit();
        dm.connectTo(path, "masterkey");
        check = test::TestDatabases::connect(path);
        checkTr = std::make_unique<db::Transaction>(check.get());
    }

    // Returns the first column of `sql` as committed so far. Committing the check transaction
    // drops its old view, so rows the ledger has committed since then show up. The ledger's
    // pending inserts, edits and deletes stay invisible, which is how the tests tell pending work
    // from saved work.
    QVariant committed(const QString& sql) {
        checkTr->commit();  // a fresh snapshot: only what the ledger committed
        return test::scalar(*checkTr, sql);
    }

    // Opens the account list as the user would and waits for its table to open. It then selects
    // group 20 in the tree so both seeded accounts are listed, and makes `accountRow` current. In
    // the tests below, 0 is AKSU HAFRİYAT, with notes and no movements, and 1 is ALTIN YAPI, with
    // three movements. The list must outlive the ledger, since the ledger is opened from its
    // command.
    std::unique_ptr<TFrm_Cari_Liste> openList(int accountRow) {
        auto list = std::make_unique<TFrm_Cari_Liste>(dm, context);
        list->show();
        EXPECT_TRUE(test::waitUntil([&] { return dm.Tbl_Cari_Liste.isOpen(); }));
        // Items are matched on the group ID held in column 0's user role. If no item holds 20,
        // nothing is selected and the row count check below fails.
        for (QTreeWidgetItemIterator it(list->tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == 20) list->tree()->setCurrentItem(*it);
        EXPECT_EQ(dm.Tbl_Cari_Liste.rowCount(), 2);
        dm.Tbl_Cari_Liste.setCurrentRow(accountRow);
        return list;
    }

    // Types into a cell of the current movement through its editor, then Enter.
    void type(TFrm_Cari_Hareket& ledger, const char* field, const QString& text) {
        test::typeIntoCell(*ledger.grid(), field, text);
    }
};

// A group with no direct accounts empties the list, so the ledger command only shows a message and
// never opens the account's movements.
TEST_F(LedgerTest, EmptyListRefusesTheLedger) {
    auto list = openList(0);
    // Of all items other than group 20, the last one in iteration order ends up current.
    for (QTreeWidgetItemIterator it(list->tree()); *it; ++it)  // the root group holds no account
        if ((*it)->data(0, Qt::UserRole).toLongLong() != 20) list->tree()->setCurrentItem(*it);
    ASSERT_TRUE(dm.Tbl_Cari_Liste.isEmpty());
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
    EXPECT_EQ(messages.lastText(), "Cari kayıt bulunamadı !");
    // The account dataset staying closed shows that the ledger never started.
    EXPECT_FALSE(dm.Tbl_Cari_Hareket_Cari.isOpen());
}

// Worked total: the seeded debit of 1000 plus the typed 250,50 gives 1.250,50 in the totals before
// anything is committed. The shown text uses dots for thousands, a comma for decimals and a
// trailing space.
TEST_F(LedgerTest, TypedMovementShowsInTheTotalsBeforeSaveAndF2LocksEveryMovement) {
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        EXPECT_EQ(ledger.windowTitle(), "Cari Hareket - ALTIN YAPI");
        EXPECT_EQ(ledger.totals()->shownText("TOPLAM_BORC"), "1.000,00 ");
        EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 3);
        // The new row is appended as the fourth, marked "I" and dated today, and it is the current
        // row, so the typing below goes into it.
        ledger.command(movements::MovementEntry::AddMovement)->trigger();
        ASSERT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 4);
        EXPECT_EQ(dm.Tbl_Cari_Hareket.value("EDIT_RECORD").toString(), "I");
        EXPECT_EQ(dm.Tbl_Cari_Hareket.value("TARIH").toDate(), QDate::currentDate());
        type(ledger, "ACIKLAMA", "Ekskavatör kirası");
        type(ledger, "BORC_ALACAK", "B");
        // The amount is typed with a decimal comma, as the grid's editor takes it, and read back
        // below as 250.5.
        type(ledger, "TUTAR", "250,50");
        // Written and read back at once: the database's split and the account's totals show,
        // uncommitted.
        EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket.value("BORC_TUTAR").toDouble(), 250.5);
        EXPECT_EQ(ledger.totals()->shownText("TOPLAM_BORC"), "1.250,50 ");
        EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 3)
            << "nothing committed yet";
        test::snapshot(&ledger, "cari_hareket");
        // Save commits and closes the window; the checks after the list's trigger below run once
        // the modal ledger has returned.
        ledger.command(movements::MovementEntry::Save)->trigger();
        EXPECT_FALSE(ledger.isVisible());
    });
    // This trigger is what shows the ledger. It returns only after the window closes, having run
    // the step given to onLedger while the window was open.
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
    // The typed description reaches the suggestion file through the save; the cancel test below
    // checks that cancelling does not write it.
    EXPECT_TRUE(
        movements::loadMruFile(context.settingsFile("Mru.ini")).contains("Ekskavatör kirası"))
        << "F2 saves the typed suggestions";
    EXPECT_EQ(dm.Tbl_Cari_Liste.currentRow(), 1) << "back on the same row";
    EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Liste.value("TOPLAM_BORC").toDouble(), 1250.5);
    // All four rows of account 2 are committed and each is marked 'P'. IS DISTINCT FROM also
    // counts rows whose mark is null, so a row left unmarked would fail the check.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 2").toInt(), 4);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 2 AND EDIT_RECORD "
                        "IS DISTINCT FROM 'P'")
                  .toInt(),
              0);
    // Closing the ledger also stops the watch on the movements dataset.
    EXPECT_FALSE(dm.isWatched(dm.Tbl_Cari_Hareket));

    // Reopened: every row is locked in the grid until F5 reopens one.
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        // Editability is read from the grid model's flags for the description column, mapped from
        // the grid's column index to the model's, for every row.
        auto* model = ledger.grid()->binding()->model();
        const int aciklama = ledger.grid()->modelColumn(ledger.grid()->columnOfField("ACIKLAMA"));
        for (int r = 0; r < model->rowCount(); ++r)
            EXPECT_FALSE(model->flags(model->index(r, aciklama)).testFlag(Qt::ItemIsEditable))
                << "row " << r;
        // Row 1 is movement 2, the 400 credit, as the committed checks after this ledger closes
        // confirm.
        dm.Tbl_Cari_Hareket.setCurrentRow(1);
        ledger.command(movements::MovementEntry::Reopen)->trigger();
        // Reopening marks only the current row "E" and makes only that row editable; row 0 stays
        // locked.
        EXPECT_EQ(dm.Tbl_Cari_Hareket.value("EDIT_RECORD").toString(), "E");
        EXPECT_TRUE(model->flags(model->index(1, aciklama)).testFlag(Qt::ItemIsEditable));
        EXPECT_FALSE(model->flags(model->index(0, aciklama)).testFlag(Qt::ItemIsEditable));
        type(ledger, "ACIKLAMA", "ÖDEME (DÜZELTME)");
        EXPECT_EQ(dm.Tbl_Cari_Hareket.value("ACIKLAMA").toString(), "ÖDEME (DÜZELTME)");
    });  // F3: the change and the "E" are rolled back
    // Shows the ledger a second time and runs the reopen step above.
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
    EXPECT_EQ(committed("SELECT ACIKLAMA FROM CARI_HAREKET WHERE ID = 2").toString(), "ÖDEME");
    EXPECT_EQ(committed("SELECT EDIT_RECORD FROM CARI_HAREKET WHERE ID = 2").toString(), "P");
}

// Movement 1 is locked through the check connection and committed before the list opens, so the
// ledger loads it as locked. Worked numbers: three added rows make 3 + 3 = 6. Deleting movement 1
// leaves 5 and removes the only debit, so the account's total debit drops from 1000 to 0 while
// still uncommitted.
TEST_F(LedgerTest, CancelUndoesAddsAndDeletesAndLockedRowsCanBeDeleted) {
    {
        db::Transaction tr(check.get());
        test::exec(tr, "UPDATE CARI_HAREKET SET EDIT_RECORD = 'P' WHERE ID = 1");
        tr.commit();
    }
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        for (int i = 0; i < 3; ++i)
            ledger.command(movements::MovementEntry::AddMovement)->trigger();
        ASSERT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 6);
        // Types into the last added row, which is still current after the three adds.
        type(ledger, "ACIKLAMA", "Vazgeçilen iş");
        // The typed text joins the suggestions at once, before any save.
        EXPECT_TRUE(ledger.suggestionsOf("ACIKLAMA").contains("Vazgeçilen iş"));
        ASSERT_TRUE(dm.Tbl_Cari_Hareket.locate("ID", 1));
        // The next question is answered No; the first delete below asks, and No keeps the row.
        messages.answers = {ui::Answer::No};
        ledger.command(movements::MovementEntry::DeleteMovement)->trigger();
        EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 6) << "No keeps the row";
        const ui::Message& asked = messages.shown.last();
        // The question shows the date as dd.MM.yyyy and the description, each followed by "\n\r",
        // then the fixed question text.
        EXPECT_EQ(asked.text, "10.01.2025\n\rKAZI\n\rbu kaydı silmek istiyor musunuz?");
        EXPECT_EQ(asked.caption, "Dikkat");
        EXPECT_EQ(asked.icon, ui::MessageIcon::Warning);
        EXPECT_EQ(asked.buttons, ui::MessageButtons::YesNo);
        ledger.command(movements::MovementEntry::DeleteMovement)
            ->trigger();  // a locked row goes without F5
        // The delete went through, so both the row count and the account's totals drop at once.
        EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 5);
        EXPECT_FALSE(dm.Tbl_Cari_Hareket.locate("ID", 1));
        EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket_Cari.value("TOPLAM_BORC").toDouble(), 0.0);
        // Esc and the window's close do not end the pending work.
        QTest::keyClick(&ledger, Qt::Key_Escape);
        ledger.close();
        EXPECT_TRUE(ledger.isVisible());
        ledger.command(movements::MovementEntry::Cancel)->trigger();
        EXPECT_FALSE(ledger.isVisible());
    });
    // After this cancel, all three seeded rows are still committed, movement 1 keeps its
    // description, and the list's total debit is back to 1000.
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 2").toInt(), 3);
    EXPECT_EQ(committed("SELECT ACIKLAMA FROM CARI_HAREKET WHERE ID = 1").toString(), "KAZI");
    EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Liste.value("TOPLAM_BORC").toDouble(), 1000.0);
    EXPECT_FALSE(movements::loadMruFile(context.settingsFile("Mru.ini")).contains("Vazgeçilen iş"))
        << "F3 does not save the typed suggestions";
}

// A bank typed into movement 3 joins the bank suggestions. Picking a suggestion opens the list
// editor, which shows that bank and takes one more entry. On return, the cell's editor is open
// again with a completer over both entries.
TEST_F(LedgerTest, ABankTypedInTheLedgerIsInTheListEditorAndTheCellOpensAgain) {
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        ASSERT_TRUE(dm.Tbl_Cari_Hareket.locate("ID", 3));
        type(ledger, "BANKA", "ZİRAAT BANKASI");
        // The list editor is armed here and shown by pickSuggestion below.
        onModal<movements::TFrm_Mru>([](movements::TFrm_Mru& editor) {
            EXPECT_EQ(editor.values(), QStringList({"ZİRAAT BANKASI"}));
            editor.textBox()->setText("HALKBANK");
            editor.addEntry();
            test::snapshot(&editor, "otomatik_tamamlama");
            // Closing through the button labelled "Kapat" returns control to pickSuggestion.
            editor.button("Kapat")->click();
        });
        ledger.pickSuggestion("BANKA");
        // Entries keep their insertion order: the typed bank first, then the one added in the
        // editor.
        EXPECT_EQ(ledger.suggestionsOf("BANKA"), QStringList({"ZİRAAT BANKASI", "HALKBANK"}));
        // Typing into a row that had no mark puts it in edit, marked "E".
        EXPECT_EQ(dm.Tbl_Cari_Hareket.value("EDIT_RECORD").toString(), "E");
        // The cell editor that was open before the pick is only deleted later. Flushing deferred
        // deletes first keeps findChild from returning that old editor instead of the reopened
        // one.
        QCoreApplication::sendPostedEvents(
            nullptr, QEvent::DeferredDelete);  // the editor closed before the pick
        auto* editor = ledger.grid()->view(ui::Band::Middle)->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor) << "the bank cell is open again";
        EXPECT_EQ(editor->text(), "ZİRAAT BANKASI");
        ASSERT_TRUE(editor->completer());
        EXPECT_EQ(editor->completer()->model()->rowCount(), 2);
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
}

// Account row 0 has no movements, so delete has nothing to act on and shows exactly one warning
// and no question.
TEST_F(LedgerTest, DeletingWithNoMovementsWarns) {
    auto list = openList(0);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        ASSERT_TRUE(dm.Tbl_Cari_Hareket.isEmpty());
        ledger.command(movements::MovementEntry::DeleteMovement)->trigger();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.lastText(), "Silinecek kayıt bulunamadı.");
        EXPECT_EQ(messages.shown.last().caption, "Dikkat");
        EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Warning);
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
}

// The new row is the only one dated today, so the Today preset shows one of four rows. Saving
// clears the filter and marks all four as 'P', the three hidden ones included.
TEST_F(LedgerTest, SaveWithADatePresetLocksTheFilteredOutMovementsToo) {
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        ledger.command(movements::MovementEntry::AddMovement)
            ->trigger();  // dated today; the others are older
        dm.Tbl_Cari_Hareket.setFilter(
            ui::presetFilter("TARIH", ui::Period::Today, QDate::currentDate()));
        ASSERT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 1);
        ledger.command(movements::MovementEntry::Save)->trigger();
        EXPECT_FALSE(dm.Tbl_Cari_Hareket.isFiltered());
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
    EXPECT_EQ(
        committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 2 AND EDIT_RECORD = 'P'")
            .toInt(),
        4);
}

// Each of the four columns carries a row colour function. With the seeded flags B, A and '-' it
// gives red, blue and dark green. Row 3 is the row added here, after the three loaded ones, with
// no flag yet, and its colour comes back invalid.
TEST_F(LedgerTest, RowsAreColouredByTheirDebitCreditFlag) {
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        ledger.command(movements::MovementEntry::AddMovement)->trigger();  // no flag yet
        ui::BandedGrid* grid = ledger.grid();
        // Expected colour per seeded movement ID, found through locate so the check does not
        // depend on row order.
        const struct {
            qint64 id;
            QColor colour;
        } rows[] = {{1, Qt::red}, {2, Qt::blue}, {3, Qt::darkGreen}};
        for (const char* field : {"TARIH", "ACIKLAMA", "VADE_TARIHI", "TUTAR"}) {
            const ui::GridColumn& column = grid->column(grid->columnOfField(field));
            ASSERT_TRUE(column.rowColour) << field;
            for (const auto& r : rows) {
                ASSERT_TRUE(dm.Tbl_Cari_Hareket.locate("ID", r.id));
                EXPECT_EQ(column.rowColour(dm.Tbl_Cari_Hareket, dm.Tbl_Cari_Hareket.currentRow()),
                          r.colour)
                    << field << " of movement " << r.id;
            }
            EXPECT_FALSE(column.rowColour(dm.Tbl_Cari_Hareket, 3).isValid())
                << "a row without a flag keeps the palette";
        }
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
}

// AKSU HAFRİYAT has notes, so the banner shows and the header is 113 pixels high; ALTIN YAPI has
// none, and the header is 90. The banner alternates between red warning text and blue prompt text,
// each change seen within 2.5 seconds.
TEST_F(LedgerTest, NotesBannerShowsAndBlinksOnlyForAnAccountWithNotes) {
    auto list = openList(0);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        QLabel* banner = ledger.notesBanner();
        ASSERT_TRUE(banner->isVisible());
        EXPECT_EQ(ledger.header()->height(), 113);
        EXPECT_EQ(banner->text(), "Uyarı Bu Cari Kayda Ait Not Bilgisi Bulunmaktadır !");
        // Waiting for the prompt and then for the warning again shows that the text cycles rather
        // than changing once.
        ASSERT_TRUE(test::waitUntil(
            [&] { return banner->text() == "Not Bilgisini Görmek İçin Üzerine Tıklayınız."; },
            2500));
        EXPECT_EQ(banner->palette().color(QPalette::WindowText), QColor(Qt::blue));
        ASSERT_TRUE(test::waitUntil([&] { return banner->text().startsWith("Uyarı"); }, 2500));
        EXPECT_EQ(banner->palette().color(QPalette::WindowText), QColor(Qt::red));
        test::snapshot(&ledger, "cari_hareket_notlu");
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();

    // Moving the list to row 1 before the second ledger opens picks ALTIN YAPI, which has no
    // notes.
    dm.Tbl_Cari_Liste.setCurrentRow(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        EXPECT_FALSE(ledger.notesBanner()->isVisible());
        EXPECT_EQ(ledger.header()->height(), 90);
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
}

// fillReportBuffer copies the rows the movements dataset shows into the memory table. Unfiltered
// and with the added row, that is 3 + 1 = 4 rows in entry order; the third is SENET 1 with its due
// date.
TEST_F(LedgerTest, ReportBufferTakesTheFilteredRowsInTheSortedColumnsOrder) {
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        db::MemoryTable& buffer = dm.Tbl_Hafiza;
        db::Dataset& movements = dm.Tbl_Cari_Hareket;
        // Dated today, so the this-year preset below, taken at a date in the seeded year, leaves
        // it out.
        ledger.command(movements::MovementEntry::AddMovement)
            ->trigger();  // dated today, outside 2025
        movements::fillReportBuffer(movements, buffer);
        ASSERT_EQ(buffer.rowCount(), 4);
        EXPECT_EQ(buffer.value(0, "ACIKLAMA").toString(), "KAZI") << "initial order: as entered";
        EXPECT_DOUBLE_EQ(buffer.value(0, "BORC_TUTAR").toDouble(), 1000.0);
        EXPECT_EQ(buffer.value(2, "VADE_TARIHI").toDate(), QDate(2025, 4, 10));

        // Filtered to 2025 and sorted by description descending in the grid: the three
        // rows of 2025, ascending by description.
        movements.setFilter(ui::presetFilter("TARIH", ui::Period::ThisYear, QDate(2025, 6, 1)));
        movements.setSort({{"ACIKLAMA", Qt::DescendingOrder}});
        ASSERT_EQ(movements.rowCount(), 3);
        movements::fillReportBuffer(movements, buffer);
        ASSERT_EQ(buffer.rowCount(), 3);
        EXPECT_EQ(buffer.value(0, "ACIKLAMA").toString(), "KAZI");
        EXPECT_EQ(buffer.value(1, "ACIKLAMA").toString(), "ÖDEME");
        EXPECT_EQ(buffer.value(2, "ACIKLAMA").toString(), "SENET 1");

        // A sort column the statement does not list: the grid's own order.
        movements.setSort({{"EVRAK_TIPI", Qt::DescendingOrder}});
        // With descending type order, SENET, NAKİT and FATURA reach the buffer in the grid's
        // order.
        movements::fillReportBuffer(movements, buffer);
        EXPECT_EQ(buffer.value(0, "EVRAK_TIPI").toString(), "SENET");
        EXPECT_EQ(buffer.value(2, "EVRAK_TIPI").toString(), "FATURA");
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
}

// One movement as the instalment window wrote it, holding only the fields these tests compare.
struct WrittenRow {
    QString description, flag, type;
    double amount;
    // Invalid when the row has no VADE_TARIHI, which is what the expected rows' empty braces
    // compare against.
    QDate due;
};

// Reaches the instalment window through the ledger of account row 1, as the user does.
class InstalmentTest : public LedgerTest {
  protected:
    // Opens the ledger of ALTIN YAPI, the instalment window in it, runs `step` there and
    // returns the rows the window added to the ledger, in order; the ledger is cancelled.
    std::vector<WrittenRow> instalments(std::function<void(movements::TFrm_Taksit_Giris&)> step) {
        std::vector<WrittenRow> rows;
        auto list = openList(1);
        onLedger([&](TFrm_Cari_Hareket& ledger) {
            // Rows already loaded are skipped, so only rows the instalment window appends are
            // read.
            const int before = dm.Tbl_Cari_Hareket.rowCount();
            // The step is armed before the ledger's Instalments command shows the window; the
            // command returns once the window closes.
            onModal<movements::TFrm_Taksit_Giris>(step);
            ledger.command(movements::TFrm_Cari_Hareket::Instalments)->trigger();
            db::Dataset& m = dm.Tbl_Cari_Hareket;
            // Reading by index from `before` relies on the new rows being appended at the end, in
            // the order written.
            for (int r = before; r < m.rowCount(); ++r) {
                auto v = [&](const char* f) { return m.value(r, m.columnIndex(f)); };
                EXPECT_EQ(v("CARI_KART_ID").toInt(), 2);
                EXPECT_EQ(v("ISLEM_YERI").toString(), "CH");
                // Every row carries the transaction date set in fill, not its due date.
                EXPECT_EQ(v("TARIH").toDate(), QDate(2025, 1, 5));
                // Rows written by the window carry no mark, unlike rows from AddMovement, which
                // are marked "I".
                EXPECT_TRUE(v("EDIT_RECORD").isNull());
                rows.push_back({v("ACIKLAMA").toString(), v("BORC_ALACAK").toString(),
                                v("EVRAK_TIPI").toString(), v("TUTAR").toDouble(),
                                v("VADE_TARIHI").toDate()});
            }
        });
        // Shows the ledger, runs the steps above and cancels it, so the written rows are read
        // before they are rolled back.
        list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
        return rows;
    }
    // Sets every input of the instalment window; tests then change single values on the same
    // window to try one input at a time.
    static void fill(movements::TFrm_Taksit_Giris& w, double amount, double down, int count,
                     const char* flag, const char* kind) {
        ui::PropertyGrid* p = w.parameters();
        p->setValue("ISLEM_TARIHI", QDate(2025, 1, 5));
        p->setValue("TAKSIT_TUTARI", amount);
        p->setValue("PESINAT", down);
        p->setValue("BORC_ALACAK", QString::fromUtf8(flag));
        p->setValue("ISLEM", QString::fromUtf8(kind));
        p->setValue("ILK_TAKSIT_TARIHI", QDate(2025, 1, 15));
        p->setValue("TAKSIT_ADEDI", count);
    }
};

// Worked numbers: 1000 with 250 down leaves 750, split into three instalments of 250. That gives
// five rows: the total as flagged, the down payment flagged A, and three '-' instalments due 30
// days apart from the first due date.
TEST_F(InstalmentTest, PromissoryNotesWithADownPaymentWriteFiveRows) {
    const auto rows = instalments([](movements::TFrm_Taksit_Giris& w) {
        fill(w, 1000, 250, 3, "B", "SENET");
        w.command(movements::TFrm_Taksit_Giris::Command::MakePlan)->trigger();
        ASSERT_EQ(w.planView()->topLevelItemCount(), 3);
        // Row 1's date column is the second instalment, 30 days after the first due date.
        EXPECT_EQ(w.planView()->topLevelItem(1)->text(0), "14.02.2025");
        // Row 2's amount column, formatted like the ledger's totals.
        EXPECT_EQ(w.planView()->topLevelItem(2)->text(1), "250,00 ");
        test::snapshot(&w, "taksit_girisi");
        w.command(movements::TFrm_Taksit_Giris::Command::Save)->trigger();
        EXPECT_FALSE(w.isVisible());
    });
    ASSERT_EQ(rows.size(), 5u);
    const WrittenRow expected[] = {{"TAKSİTLENDİRME", "B", "SENET", 1000, {}},
                                   {"PEŞİNAT", "A", "PEŞİNAT", 250, {}},
                                   {"SENET 1.TAKSİT", "-", "SENET", 250, QDate(2025, 1, 15)},
                                   {"SENET 2.TAKSİT", "-", "SENET", 250, QDate(2025, 2, 14)},
                                   {"SENET 3.TAKSİT", "-", "SENET", 250, QDate(2025, 3, 16)}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].description, expected[i].description) << "row " << i;
        EXPECT_EQ(rows[i].flag, expected[i].flag) << "row " << i;
        EXPECT_EQ(rows[i].type, expected[i].type) << "row " << i;
        EXPECT_DOUBLE_EQ(rows[i].amount, expected[i].amount) << "row " << i;
        EXPECT_EQ(rows[i].due, expected[i].due) << "row " << i;
    }
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 3)
        << "the ledger's F3 discarded them";
}

// Worked numbers: 100 with no down payment over 2 instalments gives 50 each. The total row keeps
// the '-' flag and the kind as its type. Each instalment row gets an empty flag and the type
// TAKSİT, and its description is numbered from 1.
TEST_F(InstalmentTest, CreditCardInstalmentsAreCounterEntriesAndANeutralFlagLeavesThemEmpty) {
    const auto rows = instalments([](movements::TFrm_Taksit_Giris& w) {
        fill(w, 100, 0, 2, "-", "KREDİ KARTI");
        w.command(movements::TFrm_Taksit_Giris::Command::Save)->trigger();
    });
    ASSERT_EQ(rows.size(), 3u) << "no down-payment row without a down payment";
    EXPECT_EQ(rows[0].flag, "-");
    EXPECT_EQ(rows[0].type, "KREDİ KARTI");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(rows[i].description, QString("KREDİ KARTI %1.TAKSİT").arg(i));
        EXPECT_EQ(rows[i].flag, "");
        EXPECT_EQ(rows[i].type, "TAKSİT");
        EXPECT_DOUBLE_EQ(rows[i].amount, 50.0);
    }
}

// A count of 0 is refused with a warning on both plan and save. After a good plan, a total of 0
// makes plan and save do nothing: no message, the old plan stays on screen unwritten, and the
// window stays open. Setting the count back to 0 brings the warning back on save.
TEST_F(InstalmentTest, NothingIsWrittenWhenThePlanCannotBeMadeEvenAfterAnEarlierPlan) {
    const auto rows = instalments([&](movements::TFrm_Taksit_Giris& w) {
        fill(w, 1000, 0, 0, "B", "SENET");
        w.command(movements::TFrm_Taksit_Giris::Command::MakePlan)->trigger();
        EXPECT_EQ(messages.lastText(), "Taksit adedi giriniz.");
        EXPECT_EQ(messages.shown.last().caption, "Uyarı");
        EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Warning);
        // Cleared so the save below must show its own warning for lastText to match.
        messages.shown.clear();
        w.command(movements::TFrm_Taksit_Giris::Command::Save)->trigger();
        EXPECT_EQ(messages.lastText(), "Taksit adedi giriniz.");

        // A plan made, then the amount cleared: no message, and the old plan is not saved.
        fill(w, 1000, 0, 3, "B", "SENET");
        w.command(movements::TFrm_Taksit_Giris::Command::MakePlan)->trigger();
        ASSERT_EQ(w.planView()->topLevelItemCount(), 3);
        // Only the total changes; the count of 3 from the plan above stays.
        w.parameters()->setValue("TAKSIT_TUTARI", 0.0);
        messages.shown.clear();
        w.command(movements::TFrm_Taksit_Giris::Command::MakePlan)->trigger();
        EXPECT_EQ(w.planView()->topLevelItemCount(), 3) << "the plan shown stays";
        w.command(movements::TFrm_Taksit_Giris::Command::Save)->trigger();
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_TRUE(w.isVisible());

        // Likewise a count set back to 0 after a plan.
        w.parameters()->setValue("TAKSIT_TUTARI", 1000.0);
        w.parameters()->setValue("TAKSIT_ADEDI", 0);
        w.command(movements::TFrm_Taksit_Giris::Command::Save)->trigger();
        EXPECT_EQ(messages.lastText(), "Taksit adedi giriniz.");
        EXPECT_TRUE(w.isVisible());
    });
    // No branch wrote anything, so the ledger gained no rows.
    EXPECT_TRUE(rows.empty());
}

// The notes window reads the account the ledger was opened for, even after the list's current row
// changes under it. Clicking the banner opens the notes read-only, and on return the ledger is the
// active modal window again.
TEST_F(LedgerTest, BannerOpensTheNotesOfTheLedgersAccountNotTheListsRow) {
    auto list = openList(0);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        dm.Tbl_Cari_Liste.setCurrentRow(1);  // the list has moved on; the ledger still shows AKSU
        onModal<movements::TFrm_Notlar>([](movements::TFrm_Notlar& notes) {
            EXPECT_EQ(notes.windowTitle(), "Notlar: AKSU HAFRİYAT ait notlar.");
            EXPECT_EQ(notes.text()->toPlainText(), "Çek karşılıksız çıktı");
            EXPECT_TRUE(notes.text()->isReadOnly());
        });
        QTest::mouseClick(ledger.notesBanner(), Qt::LeftButton);
        EXPECT_EQ(QApplication::activeModalWidget(), &ledger) << "the notes window has closed";
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
}

// ALTIN YAPI has no account notes, so that window opens empty and read-only, and its save button
// without a change neither closes it nor shows a message. For movement notes, the change button
// allows typing. OK then puts the movement in edit with the text but writes nothing, and the
// ledger's cancel drops it.
TEST_F(LedgerTest, NotesEditStaysPendingInTheCallersRowUntilSaved) {
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        // No notes: empty and read-only; "&Kaydet" without a change keeps the window open.
        onModal<movements::TFrm_Notlar>([&](movements::TFrm_Notlar& notes) {
            EXPECT_EQ(notes.windowTitle(), "Notlar: ALTIN YAPI ait notlar.");
            EXPECT_TRUE(notes.text()->toPlainText().isEmpty());
            EXPECT_TRUE(notes.text()->isReadOnly());
            notes.saveButton()->click();
            EXPECT_TRUE(notes.isVisible());
            EXPECT_TRUE(messages.shown.isEmpty());
        });
        // Opens the account's notes window directly, running the step armed above.
        ledger.showAccountNotes();

        // Typed after "&Değiştir", closed with "&Tamam": the movement is in edit with the text,
        // nothing written.
        ASSERT_TRUE(dm.Tbl_Cari_Hareket.locate("ID", 2));
        onModal<movements::TFrm_Notlar>([&](movements::TFrm_Notlar& notes) {
            EXPECT_EQ(notes.windowTitle(), "Notlar: ALTIN YAPI ait cari hareket notları.");
            notes.changeButton()->click();
            notes.text()->insertPlainText("Elden ödendi");
            notes.okButton()->click();
            EXPECT_FALSE(notes.isVisible());
        });
        // The Notes command opens the notes of the current movement, movement 2 located above.
        ledger.command(movements::TFrm_Cari_Hareket::Notes)->trigger();
        // Edit state with the text set means the notes sit in the ledger's own pending work.
        EXPECT_EQ(dm.Tbl_Cari_Hareket.state(), db::DatasetState::Edit);
        EXPECT_EQ(dm.Tbl_Cari_Hareket.value("NOTLAR").toString(), "Elden ödendi");
        EXPECT_TRUE(committed("SELECT NOTLAR FROM CARI_HAREKET WHERE ID = 2").isNull());
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
    EXPECT_TRUE(committed("SELECT NOTLAR FROM CARI_HAREKET WHERE ID = 2").isNull())
        << "F3 dropped it";
}

// "&Kaydet" writes the notes alone: the ledger's pending work stays for its own F2 or F3.
// Notes another workstation saved meanwhile are never overwritten: they are shown, the
// typed text stays, and the merged text is saved on the next "&Kaydet".
TEST_F(LedgerTest, NotesAreSavedAloneAndNeverOverAnotherWorkstationsNotes) {
    auto list = openList(1);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        // An uncommitted movement, to show that the notes' save leaves it pending.
        ledger.command(movements::MovementEntry::AddMovement)->trigger();  // pending work
        ASSERT_TRUE(dm.Tbl_Cari_Hareket.locate("ID", 2));
        onModal<movements::TFrm_Notlar>([&](movements::TFrm_Notlar& notes) {
            notes.changeButton()->click();
            notes.text()->insertPlainText("[B2]");
            // Another connection commits different notes for movement 2 while the window holds the
            // typed text, as a second workstation would.
            auto other = test::TestDatabases::connect(path);
            db::Transaction elsewhere(other.get());
            test::exec(elsewhere, "UPDATE CARI_HAREKET SET NOTLAR = '[A2]' WHERE ID = 2");
            elsewhere.commit();

            // The save finds that the committed notes differ, writes nothing and shows a message
            // naming the other text. The message is awaited because it may arrive later through
            // the event loop.
            notes.saveButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
            EXPECT_TRUE(messages.lastText().contains("başka bir iş istasyonunda değiştirildi"));
            EXPECT_TRUE(messages.lastText().contains("[A2]"));
            EXPECT_EQ(notes.text()->toPlainText(), "[B2]") << "what was typed stays";
            EXPECT_EQ(committed("SELECT NOTLAR FROM CARI_HAREKET WHERE ID = 2").toString(), "[A2]");

            // Merged by hand: the other text goes in front of the typed one, and the next save
            // commits "[A2] [B2]" since nothing changed in between.
            notes.text()->moveCursor(QTextCursor::Start);
            notes.text()->insertPlainText("[A2] ");
            notes.saveButton()->click();
            EXPECT_EQ(committed("SELECT NOTLAR FROM CARI_HAREKET WHERE ID = 2").toString(),
                      "[A2] [B2]");
            notes.okButton()->click();
        });
        // Shows the movement notes window armed above.
        ledger.command(movements::TFrm_Cari_Hareket::Notes)->trigger();
        // Only the conflict message was shown throughout.
        EXPECT_EQ(messages.shown.size(), 1);
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();  // F3 at the end
    // The cancel rolled back the added movement, while the notes, committed on their own, stay.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 2").toInt(), 3)
        << "the notes' save did not commit the added movement";
    EXPECT_EQ(committed("SELECT NOTLAR FROM CARI_HAREKET WHERE ID = 2").toString(), "[A2] [B2]");
}

// AKSU has no movements, so the Notes command warns and no notes window opens; the ledger stays
// the active modal window.
TEST_F(LedgerTest, MovementNotesNeedAMovement) {
    auto list = openList(0);
    onLedger([&](TFrm_Cari_Hareket& ledger) {
        ledger.command(movements::TFrm_Cari_Hareket::Notes)->trigger();
        EXPECT_EQ(messages.lastText(), "Cari Hareket kaydı bulunamadı !");
        EXPECT_EQ(messages.shown.last().caption, "Uyarı");
        EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Warning);
        EXPECT_EQ(QApplication::activeModalWidget(), &ledger);
    });
    list->command(accounts::TFrm_Cari_Liste::Command::Ledger)->trigger();
}
