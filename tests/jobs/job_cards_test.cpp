// The job cards on a real company database, opened as the account list, the ledger and the
// main window open them, driven through their commands and the grid's own editors.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "EventLoop.h"
#include "GridTyping.h"
#include "JobsFixture.h"
#include "Snapshot.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "jobs/TFrm_Is_Karti_Rapor.h"
#include "movements/OpenLedger.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "ui/GridEditors.h"

using namespace ortelan;
using jobs::TFrm_Is_Karti;

namespace {

// Returns the filter-menu action whose text equals the caption exactly, or nullptr when none does.
// Every caller triggers the result without checking it, so the caption must be one the screen's
// filter menu really offers.
QAction* preset(const TFrm_Is_Karti& screen, const QString& caption) {
    for (QAction* a : screen.filterMenu()->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

// Presses a key in the grid's cell of `field` on the current row, its editor closed.
void pressInCell(ui::BandedGrid& grid, const char* field, Qt::Key key,
                 Qt::KeyboardModifiers modifiers = {}) {
    // columnOfField gives the grid's own column index; the model uses a different numbering, so
    // modelColumn translates it before the index is built.
    const int column = grid.columnOfField(QString::fromLatin1(field));
    // The grid is split into bands, each drawn by its own view, so the key has to go to the view
    // that shows this column.
    ui::BandView* view = grid.view(grid.column(column).band);
    // Only the current index is set and no editor is opened, so the key reaches the view's own key
    // handling, as it does when the user presses it on a closed cell.
    view->setCurrentIndex(
        grid.binding()->model()->index(grid.dataset()->currentRow(), grid.modelColumn(column)));
    QTest::keyClick(view, key, modifiers);
}

}  // namespace

// The fixture supplies the data module dm, the message recorder, the navigator, onJobCards, table,
// committed and the second connection other that every test here uses.
class JobCardsTest : public test::JobsTest {};

TEST_F(JobCardsTest, ShowsTheAccountItsJobsAndTheirNames) {
    onJobCards(1, [&](TFrm_Is_Karti& screen) {
        // Account 1 is the one the title names; its name is appended to the screen's caption.
        EXPECT_EQ(screen.windowTitle(), "İş Kartı - AKSU HAFRİYAT");
        // Account 1 owns three of the four jobs in IS_KARTI; the fourth belongs to another
        // account, which the F2 test checks is never touched.
        EXPECT_EQ(dm.Tbl_Is_Karti.rowCount(), 3);
        ui::BandedGrid& grid = *screen.grid();
        // The captions are compared character for character, spaces included, so each one has to
        // be copied exactly as the grid spells it.
        const QString captions[] = {"Tarih",
                                    "Evrak No",
                                    "Plaka",
                                    "İşin Yapıldığı  Yer",
                                    "Yapılan İş",
                                    "Malzeme Adı",
                                    "Malezemenin Alındığı Yer",
                                    "İşe Başlama",
                                    "İş Bitişi",
                                    "Mola (Dakika)",
                                    "Yapılan İşin Tutarı",
                                    "İşlem Tutarı"};
        QStringList shown;
        for (const ui::GridColumn& c : grid.columns()) shown << c.caption;
        // Only presence is checked, not order, so moving a column does not break this test.
        for (const QString& caption : captions)
            EXPECT_TRUE(shown.contains(caption)) << qPrintable(caption);
        ASSERT_TRUE(dm.Tbl_Is_Karti.locate("ID", 1));
        // cellText formats a raw field value the way the column shows it: lookup ids become names,
        // date-times use dd.MM.yyyy HH:mm, and amounts use a dot for thousands and a comma for
        // decimals.
        auto text = [&](const char* field) {
            const int c = grid.columnOfField(field);
            return ui::cellText(grid.column(c), dm.Tbl_Is_Karti.value(QString::fromLatin1(field)));
        };
        EXPECT_EQ(text("PLAKA_ID"), "41 HK 352");
        EXPECT_EQ(text("ISIN_YAPILDIGI_YER_ID"), "ÇANKAYA ŞANTİYESİ");
        EXPECT_EQ(text("YAPILAN_IS_ID"), "EKSKAVATÖR ÇALIŞMASI");
        EXPECT_EQ(text("MALZEME_ID"), "MICIR");
        EXPECT_EQ(text("MALZEME_ALINDIGIYER"), "KARATAŞ OCAĞI");
        EXPECT_EQ(text("IS_BASLANGIC"), "10.01.2025 08:00");
        // 8.5 × 1,800 = 15,300 for the work, plus 10 × 50 = 500 for the material, gives 15,800.
        EXPECT_EQ(text("TUTAR"), "15.800,00") << "8.5 h × 1,800 + 10 × 50";
        // The worksites offered are the account's own.
        const QStringList sites{"ÇANKAYA ŞANTİYESİ", "O'NEIL SİTESİ"};
        // Two rows means the worksite lookup is limited to account 1's own sites; another
        // account's site, such as the one the report test lists, is not loaded.
        EXPECT_EQ(dm.Tbl_Is_Yeri_Tanimlari.rowCount(), 2);
        // The amounts are the database's: shown, never typed.
        for (const char* field : {"TUTAR", "IS_TUTAR", "MALZEME_TUTAR", "EDIT_RECORD"})
            EXPECT_FALSE(grid.column(grid.columnOfField(field)).editable) << field;
        // The snapshot is taken while the screen is still open, with job 1 current.
        test::snapshot(&screen, "is_karti");
    });
    // This is checked after onJobCards returns, so it shows the state the screen leaves behind
    // once it has closed.
    EXPECT_FALSE(dm.Tbl_Is_Karti.isOpen());
    EXPECT_FALSE(dm.Tbl_Is_Tanimlari.isOpen());
    EXPECT_TRUE(dm.Tbl_Malzeme.isOpen()) << "materials and suppliers stay open";
}

TEST_F(JobCardsTest, EveryCallerRefusesAMissingAccount) {
    // The first call passes an invalid QVariant and no parent, the second an id that matches no
    // account; each call must produce exactly one information message.
    navigator.openJobCards(nullptr, QVariant());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.lastText(), "İş kartı eklenecek cari hesap kayıdı bulunumadı !");
    EXPECT_EQ(messages.shown.last().caption, "Bilgi");
    EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Information);
    navigator.openJobCards(nullptr, 999);  // deleted by another workstation meanwhile
    EXPECT_EQ(messages.shown.size(), 2);
    // Nothing is opened for a missing account, and the job count stays at the seeded four.
    EXPECT_FALSE(dm.Tbl_Is_Karti_Cari.isOpen());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM IS_KARTI").toInt(), 4);
}

// F11 of the account list opens the current account's jobs, F12 the report; a group
// without accounts has no account to open.
TEST_F(JobCardsTest, TheAccountListOpensTheCurrentAccountsJobsAndTheReport) {
    accounts::TFrm_Cari_Liste list(dm, context);
    list.show();
    QApplication::setActiveWindow(&list);
    // The list opens its dataset through the event loop, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(test::waitUntil([&] { return dm.Tbl_Cari_Liste.isOpen(); }));
    // Selects the tree item whose UserRole data is the group id; if several items carried that id,
    // the last one would stay current.
    auto showGroup = [&](qlonglong group) {
        for (QTreeWidgetItemIterator it(list.tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == group)
                list.tree()->setCurrentItem(*it);
    };
    showGroup(20);
    // Account 2 is placed current inside group 20 before F11, because the job cards open for
    // whichever account is current.
    ASSERT_TRUE(dm.Tbl_Cari_Liste.locate("ID", 2));
    QString title;
    // The handler is registered before the key press, because the modal screen runs its own loop
    // inside keyClick; the first lambda records the title and closeWithF3 then leaves the screen.
    test::onModal<TFrm_Is_Karti>([&](TFrm_Is_Karti& screen) { title = screen.windowTitle(); },
                                 test::closeWithF3);
    // F11 is sent to the middle band's view, where the list's key handling receives it.
    QTest::keyClick(list.grid()->view(ui::Band::Middle), Qt::Key_F11);
    EXPECT_EQ(title, "İş Kartı - ALTIN YAPI");
    EXPECT_EQ(dm.Tbl_Cari_Liste.value("ID").toInt(), 2) << "back on the same account";

    bool reported = false;
    // Registered before F12 for the same reason; it only records that the report screen appeared.
    test::onModal<jobs::TFrm_Is_Karti_Rapor>([&](jobs::TFrm_Is_Karti_Rapor&) { reported = true; });
    // The modal job cards took activation away from the list, so it is made active again before
    // the next key.
    QApplication::setActiveWindow(&list);
    QTest::keyClick(list.grid()->view(ui::Band::Middle), Qt::Key_F12);
    EXPECT_TRUE(reported);

    // Every item except group 20 is made current in turn, and the last one stays selected; that
    // group holds no accounts.
    for (QTreeWidgetItemIterator it(list.tree()); *it; ++it)  // the root group holds no account
        if ((*it)->data(0, Qt::UserRole).toLongLong() != 20) list.tree()->setCurrentItem(*it);
    ASSERT_TRUE(dm.Tbl_Cari_Liste.isEmpty());
    // Triggering the command directly takes the same missing-account path that the navigator
    // checks above and shows the same message.
    list.command(accounts::TFrm_Cari_Liste::Command::JobCards)->trigger();
    EXPECT_EQ(messages.lastText(), "İş kartı eklenecek cari hesap kayıdı bulunumadı !");
    list.reject();
}

// The job cards commit their own transaction only: a movement the ledger holds pending is
// still the ledger's to keep or drop.
TEST_F(JobCardsTest, SavingFromTheLedgerLeavesTheLedgersWorkToTheLedger) {
    test::onModal<movements::TFrm_Cari_Hareket>(
        [&](movements::TFrm_Cari_Hareket& ledger) {
            // The movement is added and typed in the ledger but never saved, so its effect on the
            // account's totals is pending in the ledger's work.
            ledger.command(movements::MovementEntry::AddMovement)->trigger();
            test::typeIntoCell(*ledger.grid(), "BORC_ALACAK",
                               "B");  // the account's totals change, uncommitted
            test::typeIntoCell(*ledger.grid(), "TUTAR", "750");
            EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket_Cari.value("TOPLAM_BORC").toDouble(), 750);
            ASSERT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 1);
            // Registered inside the ledger's handler, so it catches the job cards that the
            // ledger's JobCards command opens below.
            test::onModal<TFrm_Is_Karti>(
                [&](TFrm_Is_Karti& screen) {
                    screen.command(TFrm_Is_Karti::AddJob)->trigger();
                    test::typeIntoCell(*screen.grid(), "ACIKLAMA", "Ledgerdan eklenen iş");
                    // Save both commits and leaves the screen, which is why the screen is no
                    // longer visible afterwards.
                    screen.command(TFrm_Is_Karti::Save)->trigger();
                    EXPECT_FALSE(screen.isVisible());
                },
                test::closeWithF3);
            ledger.command(movements::TFrm_Cari_Hareket::JobCards)->trigger();
            // Cancel runs after the job cards have committed, so only the movement is left for it
            // to drop.
            ledger.command(movements::MovementEntry::Cancel)->trigger();
        },
        [](movements::TFrm_Cari_Hareket& ledger) { ledger.QDialog::done(QDialog::Rejected); });
    movements::openLedger(dm, context, {}, 1, nullptr);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM CARI_HAREKET").toInt(), 0)
        << "the ledger's F3 dropped its movement";
    // The job typed in the nested screen was committed and locked ('P'), even though the ledger's
    // movement was dropped.
    EXPECT_EQ(committed("SELECT EDIT_RECORD FROM IS_KARTI WHERE ACIKLAMA = 'Ledgerdan eklenen iş'")
                  .toString(),
              "P");
    // Save locks every job of the account, the seeded ones too, not only the new one.
    EXPECT_EQ(
        committed("SELECT COUNT(*) FROM IS_KARTI WHERE CARI_KART_ID = 1 AND EDIT_RECORD <> 'P'")
            .toInt(),
        0);
}

// Whatever was done, F3 leaves the jobs exactly as they were and F2 locks every job of the
// account, the ones a preset hides included, and no other account's.
TEST_F(JobCardsTest, F3UndoesEveryActionAndF2LocksTheWholeAccount) {
    // Each entry is one user action on account 1's job cards; the same list is run twice, first
    // left with F3 and then saved with F2.
    const struct {
        const char* name;
        std::function<void(TFrm_Is_Karti&)> act;
    } actions[] = {
        {"add",
         [](TFrm_Is_Karti& s) {
             s.command(TFrm_Is_Karti::AddJob)->trigger();
             test::typeIntoCell(*s.grid(), "ACIKLAMA", "Yeni iş");
         }},
        {"edit",
         [&](TFrm_Is_Karti& s) {
             dm.Tbl_Is_Karti.locate("ID", 2);
             s.command(TFrm_Is_Karti::Reopen)->trigger();  // saved by an earlier F2 of this test
             test::typeIntoCell(*s.grid(), "ACIKLAMA", "Dolgu (düzeltme)");
         }},
        {"delete",
         [&](TFrm_Is_Karti& s) {
             // Deleting needs no Reopen: the lock on saved rows blocks typing and clear keys only.
             dm.Tbl_Is_Karti.locate("ID", 1);  // a saved one: the lock guards typing only
             s.command(TFrm_Is_Karti::DeleteJob)->trigger();
         }},
        {"F5",
         [&](TFrm_Is_Karti& s) {
             dm.Tbl_Is_Karti.locate("ID", 1);
             s.command(TFrm_Is_Karti::Reopen)->trigger();
             EXPECT_EQ(dm.Tbl_Is_Karti.value("EDIT_RECORD").toString(), "E");
         }},
        {"hidden by a preset",
         [&](TFrm_Is_Karti& s) {
             // The new row carries today's date, so the preset for the day before hides it while
             // it is still pending.
             s.command(TFrm_Is_Karti::AddJob)->trigger();  // today's: hidden by yesterday's preset
             preset(s, "Tarih : Dün")->trigger();
             EXPECT_EQ(dm.Tbl_Is_Karti.rowCount(), 1);
         }},
    };
    // table gives the committed rows of IS_KARTI as text, which lets the whole table be compared
    // before and after.
    const QStringList before = table("IS_KARTI");
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        // No Save is triggered here, so the screen is left the default way; the table must then
        // match the copy taken above exactly.
        onJobCards(1, [&](TFrm_Is_Karti& s) { action.act(s); });
        EXPECT_EQ(table("IS_KARTI"), before) << "F3 undoes it all";
    }
    // The lines starting with "4|" are taken as the other account's rows; every save below must
    // leave them unchanged.
    const QString otherAccount = table("IS_KARTI").filter(QRegularExpression("^4\\|")).join("");
    // In this loop every action is saved, and the effects build up: the edit relies on row 2
    // having been locked by the add's save, and the delete of row 1 stays in place for the actions
    // that follow.
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        onJobCards(1, [&](TFrm_Is_Karti& s) {
            action.act(s);
            s.command(TFrm_Is_Karti::Save)->trigger();
        });
        // IS DISTINCT FROM also counts rows whose EDIT_RECORD is NULL, so every row of the account
        // must hold exactly 'P'.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM IS_KARTI WHERE CARI_KART_ID = 1 AND EDIT_RECORD "
                            "IS DISTINCT FROM 'P'")
                      .toInt(),
                  0);
        EXPECT_EQ(table("IS_KARTI").filter(QRegularExpression("^4\\|")).join(""), otherAccount);
        // New rows, the one hidden by a preset included, must all have been given the account's
        // id.
        EXPECT_EQ(committed("SELECT COUNT(*) FROM IS_KARTI WHERE CARI_KART_ID IS NULL").toInt(), 0);
    }
    EXPECT_EQ(committed("SELECT COUNT(*) FROM IS_KARTI WHERE ID = 1").toInt(), 0)
        << "the delete was kept";
    EXPECT_EQ(committed("SELECT ACIKLAMA FROM IS_KARTI WHERE ID = 2").toString(),
              "Dolgu (düzeltme)");
}

// Hours come from the start and end less the break, in whole minutes; the quantity shows
// them as H.MM and the work is priced by the hours themselves.
TEST_F(JobCardsTest, TypedTimesGiveTheDurationQuantityAndAmount) {
    // Each case gives typed strings and the expected minutes in IS_SURE, the MIKTAR shown
    // afterwards, and IS_TUTAR.
    const struct {
        const char *start, *end, *breakMinutes, *quantity, *price;
        int minutes;
        double shownQuantity, workAmount;
    } cases[] = {
        {"01.03.2025 08:00", "01.03.2025 10:30", "15", "9", "1800", 135, 2.15,
         4050},  // 2.25 h × price
        {"01.03.2025 22:00", "02.03.2025 02:00", "0", "9", "1000", 240, 4.00,
         4000},  // over midnight
        {"01.03.2025 08:00", "01.03.2025 09:00", "90", "3", "500", 0, 3,
         1500},  // break longer than the work
        {"01.03.2025 10:00", "01.03.2025 08:00", "0", "2", "500", 0, 2, 1000},  // end before start
    };
    // Account 3 starts with no jobs, so each of the four rows added here is new.
    onJobCards(3, [&](TFrm_Is_Karti& screen) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.start + std::string(" – ") + c.end);
            screen.command(TFrm_Is_Karti::AddJob)->trigger();
            ui::BandedGrid& grid = *screen.grid();
            test::typeIntoCell(grid, "IS_BASLANGIC", c.start);
            test::typeIntoCell(grid, "IS_BITIS", c.end);
            test::typeIntoCell(grid, "MOLA", c.breakMinutes);
            // The quantity is typed after the times, yet for the first two cases it is replaced by
            // the H.MM duration; it stands only when the duration is zero.
            test::typeIntoCell(grid, "MIKTAR", c.quantity);
            test::typeIntoCell(grid, "BIRIM_FIYAT", c.price);
            EXPECT_EQ(dm.Tbl_Is_Karti.value("IS_SURE").toInt(), c.minutes);
            EXPECT_DOUBLE_EQ(dm.Tbl_Is_Karti.value("MIKTAR").toDouble(), c.shownQuantity);
            EXPECT_DOUBLE_EQ(dm.Tbl_Is_Karti.value("IS_TUTAR").toDouble(), c.workAmount);
        }
        screen.command(TFrm_Is_Karti::Save)->trigger();
    });
    // Row 135 is the first case, so its saved MIKTAR must be the H.MM value 2.15 and not the
    // decimal 2.25.
    EXPECT_DOUBLE_EQ(
        committed("SELECT MIKTAR FROM IS_KARTI WHERE CARI_KART_ID = 3 AND IS_SURE = 135")
            .toDouble(),
        2.15)
        << "the H.MM quantity is saved with the row";
    EXPECT_EQ(
        committed("SELECT COUNT(*) FROM IS_KARTI WHERE CARI_KART_ID = 3 AND EDIT_RECORD = 'P'")
            .toInt(),
        4);
}

// "Şimdi" gives the minute the grid shows, never its seconds: 08:00:45 to 10:30 would
// otherwise be billed as 149 minutes.
TEST_F(JobCardsTest, NowInTheCalendarKeepsWholeMinutes) {
    onJobCards(3, [&](TFrm_Is_Karti& screen) {
        screen.command(TFrm_Is_Karti::AddJob)->trigger();
        // openCellEditor opens the current row's editor for the field and returns it, or nullptr
        // when the row refuses editing.
        QWidget* editor = test::openCellEditor(*screen.grid(), "IS_BASLANGIC");
        ASSERT_NE(editor, nullptr);
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr);
        // The date-time editor is a QLineEdit whose first action opens the calendar popup.
        line->actions().first()->trigger();  // the calendar
        auto* now = editor->findChild<QPushButton*>("Şimdi");
        ASSERT_NE(now, nullptr);
        QTest::qWait(1100);  // past the start of a minute's first second
        now->click();
        // Return closes the editor and writes its value into the dataset's current row.
        QTest::keyClick(line, Qt::Key_Return);
        const QDateTime stored = dm.Tbl_Is_Karti.value("IS_BASLANGIC").toDateTime();
        ASSERT_TRUE(stored.isValid());
        EXPECT_EQ(stored.time().second(), 0);
        EXPECT_EQ(stored.time().msec(), 0);
        // Two minutes of slack covers both the truncation to the minute and the wait above.
        EXPECT_LE(std::abs(stored.secsTo(QDateTime::currentDateTime())), 120);
    });
    // wholeMinute itself drops the seconds and milliseconds: 08:00:45.300 becomes 08:00.
    EXPECT_EQ(ui::wholeMinute(QDateTime(QDate(2025, 3, 1), QTime(8, 0, 45, 300))),
              QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
}

// A saved job takes no typing, no Ctrl+D and no Delete until F5 reopens it; then Ctrl+D
// empties the machine, worksite and work type, Delete the material and supplier.
TEST_F(JobCardsTest, SavedRowsRefuseTypingAndClearKeysUntilF5) {
    onJobCards(1, [&](TFrm_Is_Karti& screen) {
        ui::BandedGrid& grid = *screen.grid();
        ASSERT_TRUE(dm.Tbl_Is_Karti.locate("ID", 1));
        // Each field is paired with its modifier, and keyOf picks the key from it: Ctrl+D for the
        // machine, worksite and work type, plain Delete for the material and supplier.
        const std::pair<const char*, Qt::KeyboardModifiers> clears[] = {
            {"PLAKA_ID", Qt::ControlModifier},
            {"ISIN_YAPILDIGI_YER_ID", Qt::ControlModifier},
            {"YAPILAN_IS_ID", Qt::ControlModifier},
            {"MALZEME_ID", {}},
            {"MALZEME_ALINDIGIYER", {}}};
        auto keyOf = [](Qt::KeyboardModifiers m) {
            return m == Qt::ControlModifier ? Qt::Key_D : Qt::Key_Delete;
        };
        for (const auto& [field, modifiers] : clears) {
            pressInCell(grid, field, keyOf(modifiers), modifiers);
            // Job 1 is saved, so every field keeps its value after its clear key.
            EXPECT_FALSE(dm.Tbl_Is_Karti.value(field).isNull()) << field << " of a saved row";
        }
        EXPECT_EQ(test::openCellEditor(grid, "ACIKLAMA"), nullptr) << "no editor on a saved row";
        // The refused keys and the refused editor must not put the dataset into edit state either.
        EXPECT_FALSE(dm.Tbl_Is_Karti.isEditing());

        // Reopen (F5) unlocks the current row; it stays uncommitted until F2.
        screen.command(TFrm_Is_Karti::Reopen)->trigger();
        for (const auto& [field, modifiers] : clears) {
            if (QString(field) == "PLAKA_ID") continue;  // below, from its open editor
            pressInCell(grid, field, keyOf(modifiers), modifiers);
            EXPECT_TRUE(dm.Tbl_Is_Karti.value(field).isNull()) << field;
        }
        QWidget* plate = test::openCellEditor(grid, "PLAKA_ID");
        ASSERT_NE(plate, nullptr);
        // Ctrl+D is sent to the open plate editor itself, so clearing also works while the
        // drop-down has focus.
        QTest::keyClick(plate, Qt::Key_D, Qt::ControlModifier);
        EXPECT_TRUE(dm.Tbl_Is_Karti.value("PLAKA_ID").isNull()) << "Ctrl+D in the open list";
        EXPECT_EQ(committed("SELECT PLAKA_ID FROM IS_KARTI WHERE ID = 1").toInt(), 1)
            << "nothing committed yet";
    });
}

// Rows are read back after every change, yet a row the user only passed through, its
// editors opened and left, is not written: neither a saved one nor a reopened one.
TEST_F(JobCardsTest, PassingThroughRowsWritesNothing) {
    onJobCards(1, [&](TFrm_Is_Karti& screen) {
        // RDB$RECORD_VERSION is Firebird's per-row version, which changes whenever the row is
        // written; it is read through IBTransaction1.
        auto version = [&](int id) {
            return test::scalar(
                dm.IBTransaction1,
                QString("SELECT RDB$RECORD_VERSION FROM IS_KARTI WHERE ID = %1").arg(id));
        };
        // Job 1 is a saved row and job 2 a reopened one; the comparison below expects neither to
        // have been written.
        const QVariant saved = version(1), reopened = version(2);
        for (int row = 0; row < dm.Tbl_Is_Karti.rowCount(); ++row) {
            dm.Tbl_Is_Karti.setCurrentRow(row);
            // openCellEditor returns nullptr on saved rows, so only the reopened row's editors are
            // actually opened and left with Tab.
            for (const char* field :
                 {"TARIH", "ACIKLAMA", "PLAKA_ID", "IS_BITIS", "MOLA", "MIKTAR"})
                if (QWidget* editor = test::openCellEditor(*screen.grid(), field))
                    QTest::keyClick(editor, Qt::Key_Tab);
        }
        EXPECT_FALSE(dm.Tbl_Is_Karti.isEditing());
        EXPECT_EQ(version(1), saved);
        EXPECT_EQ(version(2), reopened);
    });
}

// Commands on a view a preset emptied say so instead of failing; the account itself still has jobs.
TEST_F(JobCardsTest, CommandsOnAViewEmptiedByAPresetSayThereIsNoRow) {
    onJobCards(1, [&](TFrm_Is_Karti& screen) {
        // A date preset that matches none of account 1's jobs empties the view without changing
        // what the account owns.
        preset(screen, "Tarih : Yarın")->trigger();
        ASSERT_TRUE(dm.Tbl_Is_Karti.isEmpty());
        // Each command that needs a current row shows its own message instead of acting on
        // nothing.
        screen.command(TFrm_Is_Karti::Reopen)->trigger();
        EXPECT_EQ(messages.lastText(), "Kayıt bulunamadı.");
        screen.command(TFrm_Is_Karti::DeleteJob)->trigger();
        EXPECT_EQ(messages.lastText(), "Silinecek kayıt bulunamadı.");
        EXPECT_EQ(messages.shown.last().caption, "Dikkat");
        // Adding still works on an empty view: the new row gets the account's id, the 'I' flag and
        // today's date.
        screen.command(TFrm_Is_Karti::AddJob)->trigger();
        EXPECT_EQ(dm.Tbl_Is_Karti.value("CARI_KART_ID").toInt(), 1);
        EXPECT_EQ(dm.Tbl_Is_Karti.value("EDIT_RECORD").toString(), "I");
        EXPECT_EQ(dm.Tbl_Is_Karti.value("TARIH").toDate(), QDate::currentDate());
    });
    // Account 3 has no jobs at all, and it gets the same delete message as a view emptied by a
    // preset.
    onJobCards(3, [&](TFrm_Is_Karti& screen) {
        screen.command(TFrm_Is_Karti::DeleteJob)->trigger();
        EXPECT_EQ(messages.lastText(), "Silinecek kayıt bulunamadı.");
    });
}

// Esc and the window's close leave the pending work where it is; F2 reaches the window
// while a cell is being typed in, and writes that cell first.
TEST_F(JobCardsTest, OnlyF2AndF3LeaveAndF2WritesTheOpenCell) {
    onJobCards(3, [&](TFrm_Is_Karti& screen) {
        screen.command(TFrm_Is_Karti::AddJob)->trigger();
        // Neither Escape nor close() leaves the screen, and the added row stays pending.
        QTest::keyClick(&screen, Qt::Key_Escape);
        screen.close();
        EXPECT_TRUE(screen.isVisible());
        auto* editor = qobject_cast<QLineEdit*>(test::openCellEditor(*screen.grid(), "ACIKLAMA"));
        ASSERT_NE(editor, nullptr);
        // The text sits only in the open editor; it has not yet been written to the dataset.
        editor->insert("Yarım kalan yazı");
        // F2 is pressed inside the editor, so the screen must take the key from there, write the
        // cell and then save.
        QTest::keyClick(editor, Qt::Key_F2);
        EXPECT_FALSE(screen.isVisible());
    });
    // Account 3 had no jobs, so this single row is the one added here, saved with the text that
    // was still in the editor.
    EXPECT_EQ(committed("SELECT ACIKLAMA FROM IS_KARTI WHERE CARI_KART_ID = 3").toString(),
              "Yarım kalan yazı");
}

// A job whose machine was deleted keeps its row and shows no plate.
TEST_F(JobCardsTest, AJobWhoseMachineWasDeletedShowsAnEmptyPlate) {
    {
        // The delete is committed through the second connection before the screen opens, so the
        // job cards read a job whose machine no longer exists.
        db::Transaction tr(other.get());
        test::exec(tr, "DELETE FROM IS_MAKINALARI WHERE ID = 2");
        tr.commit();
    }
    onJobCards(1, [&](TFrm_Is_Karti& screen) {
        ASSERT_TRUE(dm.Tbl_Is_Karti.locate("ID", 2));
        const ui::GridColumn& plate =
            screen.grid()->column(screen.grid()->columnOfField("PLAKA_ID"));
        EXPECT_EQ(ui::cellText(plate, dm.Tbl_Is_Karti.value("PLAKA_ID")), "");
        // The plate field of the dataset is empty as well, not only the text shown in the cell.
        EXPECT_EQ(dm.Tbl_Is_Karti.value("PLAKA").toString(), "");
    });
}

// The "..." of a lookup cell opens its list; once the list is saved the cell's own list
// offers the new row, and nothing was written into the cell.
TEST_F(JobCardsTest, TheEllipsisOpensTheListAndTheCellOffersItsNewRow) {
    onJobCards(1, [&](TFrm_Is_Karti& screen) {
        ASSERT_TRUE(dm.Tbl_Is_Karti.locate("ID", 2));
        // The handler for the worksite list is registered before pickDefinition opens it; the
        // first lambda adds and saves a site, the second leaves with Cancel.
        test::onModal<jobs::TFrm_Is_Yeri_Tanimlari>(
            [&](jobs::TFrm_Is_Yeri_Tanimlari& list) {
                list.command(jobs::DefinitionList::AddRow)->trigger();
                test::typeIntoCell(*list.grid(), "IS_YERI", "YENİ ŞANTİYE");
                list.command(jobs::DefinitionList::Save)->trigger();
            },
            [](jobs::TFrm_Is_Yeri_Tanimlari& list) {
                list.command(jobs::DefinitionList::Cancel)->trigger();
            });
        // pickDefinition opens the definitions list for the cell and, once that list closes,
        // reopens the cell's own editor.
        screen.pickDefinition("ISIN_YAPILDIGI_YER_ID", jobs::Definitions::Worksites);
        QComboBox* box = nullptr;
        // The last visible combo box in the middle band's viewport is taken to be the reopened
        // editor.
        for (auto* shown :
             screen.grid()->view(ui::Band::Middle)->viewport()->findChildren<QComboBox*>())
            if (shown->isVisible()) box = shown;
        ASSERT_NE(box, nullptr) << "the cell's editor is open again";
        QStringList offered;
        for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
        EXPECT_TRUE(offered.contains("YENİ ŞANTİYE"));
        EXPECT_FALSE(offered.contains("İZMİT DOLGU")) << "another account's worksite";
        // Opening and saving the list wrote nothing: the cell still holds worksite 2.
        EXPECT_EQ(dm.Tbl_Is_Karti.value("ISIN_YAPILDIGI_YER_ID").toInt(), 2);
        box->setCurrentIndex(box->findText("YENİ ŞANTİYE"));
        // Return on the combo box writes the chosen site into the cell.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(ui::cellText(
                      screen.grid()->column(screen.grid()->columnOfField("ISIN_YAPILDIGI_YER_ID")),
                      dm.Tbl_Is_Karti.value("ISIN_YAPILDIGI_YER_ID")),
                  "YENİ ŞANTİYE");
    });
    // The site saved from the list was committed under account 1, the account of the job cards
    // that opened it.
    EXPECT_EQ(committed("SELECT CARI_KART_ID FROM IS_YERI_TANIMLARI WHERE IS_YERI = 'YENİ ŞANTİYE'")
                  .toInt(),
              1);
}

// "Yazdır" hands the account and its jobs as the grid shows them to the job-card template.
TEST_F(JobCardsTest, PrintingHandsTheShownJobsToTheTemplate) {
    reports::Frm_DataModule_Rapor module;
    std::vector<QStringList> printed;
    // The hook runs instead of a preview and collects ACIKLAMA of each row of the detail source;
    // the loop indexes by the count collected so far and stops at rowCount, or at once if there is
    // no source.
    module.setPreviewHook([&](const reports::PreparedReport&) {
        QStringList rows;
        for (db::RowSource* rs = module.Fr_Rapor_Alt.source(); rs && rows.size() < rs->rowCount();)
            rows << rs->value(rows.size(), rs->columnIndex("ACIKLAMA")).toString();
        printed.push_back(rows);
    });
    // This navigator carries the report module and the template directory, which the fixture's own
    // navigator is not given, so printing can reach the hook.
    app::ProgramNavigator printing{dm,
                                   {QStringLiteral("DEMO"), QStringLiteral("1"), program.path()},
                                   {&module, nullptr, QStringLiteral(ORTELAN_TEMPLATE_DIR)}};
    test::onModal<TFrm_Is_Karti>(
        [&](TFrm_Is_Karti& screen) {
            // Print is enabled while rows are shown.
            ASSERT_TRUE(screen.command(TFrm_Is_Karti::Print)->isEnabled());
            // The preset for the day before leaves only the one job dated that day.
            preset(screen, "Tarih : Dün")->trigger();
            screen.command(TFrm_Is_Karti::Print)->trigger();
        },
        test::closeWithF3);
    printing.openJobCards(nullptr, 1);
    // Exactly one preview means one print, and it received only the rows the preset left shown.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed.front(), QStringList{"Dünkü iş"}) << "the preset limits what is printed";
}
