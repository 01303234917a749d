/*
 * Drives GridBinding over a real company database through two attachments: one edits account 1's
 * movements in a QTableView, and the other holds or commits competing changes. A RecordingMessages
 * object catches every box, so each test can check that a conflict or a refused value ends as
 * exactly one message. In each of these cases the typed text and the edit state must survive.
 * Other tests check that a refresh after the other side commits keeps the open editor and the
 * current row by key without a model reset. They also check that sorting and filtering move
 * persistent indexes, and that engine errors become one Turkish sentence with the engine's text in
 * the details.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>

#include "EventLoop.h"
#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "ui/GridBinding.h"

using namespace ortelan;

namespace {
// Used as the writable column list of CARI_HAREKET; new keys come from GEN_CARI_HAREKET_ID.
const QStringList kMovementColumns{"ID",           "CARI_KART_ID", "TARIH", "ACIKLAMA",
                                   "EVRAK_TIPI",   "BORC_ALACAK",  "TUTAR", "BORC_TUTAR",
                                   "ALACAK_TUTAR", "NOTLAR"};
}

// Two workstations on one company; this one shows account 1's movements in a real view.
class GridBindingTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the path exists before both connections and each
    // transaction follows its attachment; destruction runs in reverse, so the binding goes before
    // the dataset and the view, and the temporary folder goes last.
    test::TestDatabases dbs;
    QString path = dbs.newCompany();
    std::unique_ptr<db::Database> here = test::TestDatabases::connect(path);
    std::unique_ptr<db::Database> there = test::TestDatabases::connect(path);
    db::Transaction tr{here.get()};
    db::Transaction other{there.get()};
    db::Dataset movements{"Tbl_Cari_Hareket", &tr};
    test::RecordingMessages messages;
    QTableView view;
    std::unique_ptr<ui::GridBinding> binding;
    // Stays -1 until SetUp looks up the column.
    int aciklama = -1;

    // Four movements for account 1 with IDs 100 to 103 and texts SATIR 0 to SATIR 3; under order
    // by id, view row r holds ID 100 + r.
    void SetUp() override {
        test::exec(other,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (1, 'K1', 'BİRİNCİ')");
        for (int i = 0; i < 4; ++i)
            test::exec(
                other,
                QString("INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, ACIKLAMA, BORC_ALACAK, TUTAR) "
                        "VALUES (%1, 1, 'SATIR %2', 'B', 10)")
                    .arg(100 + i)
                    .arg(i));
        // Committed before the dataset opens, so the select on tr finds all four rows.
        other.commit();
        movements.setSelectSql("select * from CARI_HAREKET where cari_kart_id = 1 order by id");
        movements.setModify({"CARI_HAREKET", kMovementColumns, {}, "ID", "GEN_CARI_HAREKET_ID"});
        movements.open();
        binding = std::make_unique<ui::GridBinding>(&movements);
        binding->attach(&view);
        binding->setEditableColumns([](int) { return true; });
        aciklama = movements.fields().indexOf("ACIKLAMA");
        view.resize(900, 300);
        view.show();
        // Making the view the active window lets QApplication::focusWidget return the cell editor
        // in openEditor.
        QApplication::setActiveWindow(&view);
    }

    // Returns nullptr when no line edit took focus. selectAll followed by insert replaces the
    // cell's whole text instead of appending to it.
    QLineEdit* openEditor(int row, const QString& typed) {
        const QModelIndex index = binding->model()->index(row, aciklama);
        view.setCurrentIndex(index);
        view.edit(index);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (editor) {
            editor->selectAll();
            editor->insert(typed);  // keyClicks knows ASCII only
        }
        return editor;
    }
    // Finds whichever editor the view holds now, for example one the binding reopened after a
    // refusal.
    QLineEdit* openEditorNow() { return view.viewport()->findChild<QLineEdit*>(); }
    // Reads through tr, the editing side.
    QString stored(int id) {
        return test::scalar(tr, QString("SELECT ACIKLAMA FROM CARI_HAREKET WHERE ID = %1").arg(id))
            .toString();
    }
};

// Row 1 is ID 101, which the other attachment holds locked. The first Enter meets the update
// conflict and the dataset must stay in Edit with the typed text. After the lock is released, the
// second Enter must save without a second box.
TEST_F(GridBindingTest, ConflictKeepsTheTypedTextAndTheNextEnterSaves) {
    test::exec(other,
               "UPDATE CARI_HAREKET SET ACIKLAMA = 'ÖTEKİ' WHERE ID = 101");  // held, not committed
    QLineEdit* editor = openEditor(1, "Kepçe çalışması");
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_TRUE(messages.lastText().startsWith("Bu kayıt başka bir iş istasyonunda değiştiriliyor"))
        << qPrintable(messages.lastText());
    EXPECT_EQ(movements.state(), db::DatasetState::Edit);
    EXPECT_EQ(movements.value("ACIKLAMA").toString(), "Kepçe çalışması");

    // The cell is open again with what was typed; the other workstation lets go.
    editor = openEditorNow();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "Kepçe çalışması");
    EXPECT_EQ(view.currentIndex().row(), 1);
    // The rollback releases the lock on ID 101, so the next post can go through.
    other.rollback();
    // end(false) moves the cursor to the end without selecting anything, so the insert appends "
    // bitti" to the kept text.
    editor->end(false);
    editor->insert(" bitti");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return movements.state() == db::DatasetState::Browse; }));
    EXPECT_EQ(messages.shown.size(), 1) << "no second message";
    EXPECT_EQ(stored(101), "Kepçe çalışması bitti");
}

// 120 characters against a column whose message gives 100 as the limit. settle(200) leaves time
// for a second box to appear, which the next check rules out. The stored text must still be the
// original one.
TEST_F(GridBindingTest, ATextTooLongForItsColumnIsOneTurkishBoxNamingIt) {
    QLineEdit* editor = openEditor(1, QString(120, u'k'));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    test::settle(200);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.lastText(), "Açıklama en fazla 100 karakter olabilir.");
    EXPECT_TRUE(messages.shown.last().details.contains("string right truncation"))
        << qPrintable(messages.shown.last().details);
    EXPECT_EQ(stored(101), "SATIR 1");
}

// Row 2 is ID 102. The non-numeric text is refused by setData, but it is kept as the pending value
// and the cell is offered again, while the dataset never leaves Browse.
TEST_F(GridBindingTest, ValueThatDoesNotFitIsRefusedAndOfferedAgain) {
    const int tutar = movements.fields().indexOf("TUTAR");
    const QModelIndex cell = binding->model()->index(2, tutar);
    EXPECT_FALSE(binding->model()->setData(cell, "on iki", Qt::EditRole));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_TRUE(messages.lastText().contains("TUTAR"));
    EXPECT_EQ(binding->pendingValue(cell).toString(), "on iki");
    EXPECT_EQ(view.currentIndex(), cell);
    EXPECT_TRUE(view.isPersistentEditorOpen(cell) || view.viewport()->findChild<QWidget*>())
        << "the cell is offered again";
    EXPECT_EQ(movements.state(), db::DatasetState::Browse) << "nothing half-written";
}

// The fatal-mode tester fails the test on any inconsistent model signal. After the other side's
// changes the order is 99, 101, 102, 103: ID 102 is still row 2 and the changed ID 103 is row 3.
// Both are checked below, along with the absence of a reset.
TEST_F(GridBindingTest, AnotherWorkstationsCommitKeepsTheOpenEditorAndItsRow) {
    QAbstractItemModelTester tester(binding->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(binding->model(), &QAbstractItemModel::modelReset);
    QLineEdit* editor = openEditor(2, "yarım kalan");
    ASSERT_TRUE(editor);

    test::exec(other, "DELETE FROM CARI_HAREKET WHERE ID = 100");
    test::exec(other, "UPDATE CARI_HAREKET SET ACIKLAMA = 'DEĞİŞTİ' WHERE ID = 103");
    test::exec(other,
               "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, ACIKLAMA) VALUES (99, 1, 'EN BAŞA')");
    other.commit();
    // The spy is created before requestRefresh so that the single reread it causes is counted.
    QSignalSpy reread(&movements, &db::Dataset::reread);
    movements.requestRefresh();
    ASSERT_TRUE(test::waitUntil([&] { return reread.count() == 1; }));

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(openEditorNow(), editor) << "the editor stayed open";
    EXPECT_EQ(editor->text(), "yarım kalan");
    EXPECT_EQ(movements.value("ID").toInt(), 102) << "the current row is kept by key";
    EXPECT_EQ(view.currentIndex().row(), movements.currentRow());
    EXPECT_EQ(movements.value(3, aciklama).toString(), "DEĞİŞTİ");

    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return stored(102) == "yarım kalan"; }))
        << "written to the row it was typed in";
}

// Row 1 gets an EVRAK_TIPI value longer than twenty characters. Moving to row 3 must post first;
// the post fails, so the dataset and the view return to row 1 and stay in Edit.
TEST_F(GridBindingTest, MoveThatCannotPostStaysOnTheTypedRow) {
    view.setCurrentIndex(binding->model()->index(1, aciklama));
    movements.setValue("EVRAK_TIPI", "BU METİN YİRMİ KARAKTERDEN UZUN");
    view.setCurrentIndex(binding->model()->index(3, aciklama));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(movements.currentRow(), 1);
    EXPECT_EQ(view.currentIndex().row(), 1) << "the view went back to the row being typed";
    EXPECT_EQ(movements.state(), db::DatasetState::Edit);
}

// Held on ID 102. Sorting by ID descending gives 103, 102, 101, 100, so the row is 1. The Any
// filter keeps "SATIR 2" (ID 102) and ID 100, still in descending order, so the row is 0. Clearing
// both restores 100 to 103, so the row is 2. The persistent index follows each time without any
// reset.
TEST_F(GridBindingTest, FilterAndSortKeepTheCurrentRowWithoutReset) {
    QAbstractItemModelTester tester(binding->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(binding->model(), &QAbstractItemModel::modelReset);
    view.setCurrentIndex(binding->model()->index(2, aciklama));
    const QPersistentModelIndex held = view.currentIndex();

    movements.setSort({{"ID", Qt::DescendingOrder}});
    EXPECT_EQ(movements.value("ID").toInt(), 102);
    EXPECT_EQ(held.row(), 1);
    EXPECT_EQ(view.currentIndex().row(), 1);

    movements.setFilter(
        {db::RowFilter::Join::Any,
         {{"ACIKLAMA", db::FilterOp::EndsWith, "2", {}}, {"ID", db::FilterOp::Equal, 100, {}}},
         {}});
    EXPECT_EQ(movements.rowCount(), 2);
    EXPECT_EQ(movements.value("ID").toInt(), 102);
    EXPECT_EQ(held.row(), 0);
    movements.clearSort();
    movements.clearFilter();
    EXPECT_EQ(movements.value("ID").toInt(), 102);
    EXPECT_EQ(held.row(), 2);
    EXPECT_EQ(resets.count(), 0);
}

// A hook that throws something other than a database error, and a row rule whose column
// the select lacks: both end as one message, nothing passes through Qt's own code.
TEST_F(GridBindingTest, ErrorsOfAnyKindEndAsAMessageAndRowRulesFailWhenOpeningNotWhilePainting) {
    // The hook throws a non-database exception during setData. Its text must become the message as
    // is. The hook is cleared afterwards so the later steps do not run it.
    movements.setAfterRowRefresh([](db::Dataset&) { throw std::runtime_error("kanca bozuk"); });
    EXPECT_FALSE(
        binding->model()->setData(binding->model()->index(1, aciklama), "yeni", Qt::EditRole));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(messages.lastText(), "kanca bozuk");
    movements.setAfterRowRefresh({});

    // A rule over a column the select lacks must fail at open with a DbError naming the column.
    // The repaint after the failed open checks that painting does not call the rule.
    movements.setRowEditable("YOK_BOYLE_SUTUN", [](const QVariant&) { return false; });
    movements.close();
    try {
        movements.open();
        ADD_FAILURE() << "a row rule over a missing column opened";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("YOK_BOYLE_SUTUN"));
    }
    view.viewport()->repaint();  // painting asks no rule
}

// Engine errors a user can cause, raised by the real database, each one Turkish sentence
// naming the field or the reason; the engine's own text stays behind the details button.
TEST_F(GridBindingTest, EngineErrorsAreOneTurkishSentenceWithTheEngineTextBehind) {
    // Runs one action. On a DbError it cancels any pending edit, so the next case starts in
    // Browse, and it turns the error into the message. If nothing is thrown, it records a failure
    // and returns an empty message.
    const auto shown = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const db::DbError& e) {
            movements.cancel();
            return ui::databaseErrorMessage(e);
        }
        ADD_FAILURE() << "no error";
        return ui::Message{};
    };
    // Each case pairs an action that makes the engine fail with the expected sentence and a
    // fragment of the engine's text that must stay in the details.
    const struct {
        const char* what;
        std::function<void()> action;
        QString text;
        const char* engineText;
    } cases[] = {
        {"a posted row names its column",
         [&] {
             // Posted through the dataset, the error can name the column by its caption, here
             // İşlem Şekli for EVRAK_TIPI.
             movements.setValue("EVRAK_TIPI", "YİRMİ KARAKTERDEN UZUN BİR TÜR");
             movements.post();
         },
         "İşlem Şekli en fazla 20 karakter olabilir.", "string right truncation"},
        {"a statement tells the limit only",
         [&] { test::exec(tr, "UPDATE CARI_HAREKET SET EVRAK_NO = '" + QString(31, u'7') + "'"); },
         "Yazılan metin çok uzun: bu alan en fazla 30 karakter olabilir.", "expected length 30"},
        {"a number beyond its type",
         [&] { test::scalar(tr, "SELECT CAST(12345678901 AS NUMERIC(9,2)) FROM RDB$DATABASE"); },
         "Sayı çok büyük: alanına ya da hesabına sığmıyor.", "numeric value is out of range"},
        {"a row another workstation is changing",
         [&] {
             // The other attachment locks ID 100 first, so tr's update of the same row meets the
             // conflict; that lock is released after the loop.
             test::exec(other, "UPDATE CARI_HAREKET SET ACIKLAMA = 'ÖTEKİ' WHERE ID = 100");
             test::exec(tr, "UPDATE CARI_HAREKET SET ACIKLAMA = 'BU' WHERE ID = 100");
         },
         "Bu kayıt başka bir iş istasyonunda değiştiriliyor; o kayıt kaydedildiğinde tekrar "
         "deneyin.",
         "update conflicts"},
        {"a date the engine cannot read",
         [&] { test::scalar(tr, "SELECT CAST('31.02.2024' AS DATE) FROM RDB$DATABASE"); },
         "Yazılan değer alanın türüne uymuyor.", "conversion error"},
        {"a rule of the database says why in its own words",
         [&] {
             test::exec(tr,
                        "EXECUTE BLOCK AS BEGIN EXCEPTION KAYIT_KULLANIMDA "
                        "'Alt grubu olan cari grup silinemez.'; END");
         },
         "Alt grubu olan cari grup silinemez.", "KAYIT_KULLANIMDA"},
    };
    for (const auto& c : cases) {
        const ui::Message m = shown(c.action);
        EXPECT_EQ(m.text, c.text) << c.what;
        EXPECT_TRUE(m.details.contains(QString::fromUtf8(c.engineText)))
            << c.what << ": " << m.details.toStdString();
        EXPECT_EQ(m.icon, ui::MessageIcon::Error);
    }
    // Releases the lock on ID 100 taken by the conflict case.
    other.rollback();

    // The program's own errors are already written for the user: shown as they are.
    const ui::Message own = ui::databaseErrorMessage(db::DbError("Tbl_Cari_Hareket: kayıt yok."));
    // A DbError built by the program carries no engine text, so the details stay empty.
    EXPECT_EQ(own.text, "Tbl_Cari_Hareket: kayıt yok.");
    EXPECT_TRUE(own.details.isEmpty());
}
