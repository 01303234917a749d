// The account screens on a real company database, driven as a user would: through
// their commands, the grid's views and the message service.

#include "accounts/Accounts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "CompanyScreenTest.h"
#include "EventLoop.h"
#include "ModalSteps.h"
#include "RecordingServices.h"
#include "Snapshot.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "accounts/TFrm_Cari_Arama.h"
#include "accounts/TFrm_Cari_Grup.h"
#include "accounts/TFrm_Cari_Kart.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "ui/PropertyGrid.h"

using namespace ortelan;
using accounts::TFrm_Cari_Liste;

using test::onModal;

// Fixture data the tests lean on: groups 20 and 22 at the top with parent -1 and group 21 under
// 20, accounts 1 and 2 in group 20 and 3 and 4 in group 21, and movements only for account 1, a
// debit 'B' of 100, and account 2, a credit 'A' of 250.
class AccountsTest : public test::CompanyScreenTest {
  protected:
    void SetUp() override {
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        // The rows go in through a connection of their own and are committed before dm connects,
        // so dm opens on data already in the database.
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        test::exec(tr,
                   "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (20, -1, 'İNŞAAT')");
        test::exec(tr,
                   "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (21, 20, 'TAŞERON')");
        test::exec(tr,
                   "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (22, -1, 'BOŞ GRUP')");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (1, "
                   "'120.001', 'AKSU HAFRİYAT', 20)");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, "
                   "'120.002', 'ALTIN YAPI', 20)");
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (3, "
                   "'320.001', 'aksoy nakliyat', 21)");
        // The doubled quote stores the title O'NEIL MAKİNA, which the search test types with its
        // apostrophe; account 3's lowercase title serves the letter-case search.
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (4, "
                   "'320.002', 'O''NEIL MAKİNA', 21)");
        // The seeded IDs 1 to 4 are written directly, so the generator restarts at 100 and any ID
        // drawn from it afterwards cannot clash with them.
        test::exec(tr, "ALTER SEQUENCE GEN_CARI_KART_ID RESTART WITH 100");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (1, 1, "
                   "'B', 100)");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (2, 2, "
                   "'A', 250)");
        tr.commit();
        dm.connectTo(path, "masterkey");
    }

    // The list's table opens only after show, so this waits for it; EXPECT rather than ASSERT
    // records a timeout and still returns the list.
    std::unique_ptr<TFrm_Cari_Liste> openList() {
        auto list = std::make_unique<TFrm_Cari_Liste>(dm, context);
        list->show();
        EXPECT_TRUE(test::waitUntil([&] { return dm.Tbl_Cari_Liste.isOpen(); }));
        return list;
    }
    void chooseGroup(TFrm_Cari_Liste& list, qint64 id) {
        // The iterator visits every item, children included, and matches the group ID kept under
        // Qt::UserRole in column 0. With no match the current item stays as it was. The tests rely
        // on a change of current item to reload Tbl_Cari_Liste for that group.
        for (QTreeWidgetItemIterator it(list.tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == id) list.tree()->setCurrentItem(*it);
    }
    QString footer(TFrm_Cari_Liste& list, const char* field) {
        // Footers are recomputed first so they reflect rows changed since the last computation, as
        // after the refresh below.
        list.grid()->recomputeFooters();
        return list.grid()->footerText(list.grid()->columnOfField(field));
    }
};

TEST_F(AccountsTest, ListShowsTheGroupsAccountsWithBalanceFooter) {
    auto list = openList();
    EXPECT_EQ(list->tree()->topLevelItemCount(), 3) << "CARİ HESAPLAR, İNŞAAT, BOŞ GRUP";
    chooseGroup(*list, 20);
    ASSERT_EQ(dm.Tbl_Cari_Liste.rowCount(), 2);
    list->toggleBalances();
    EXPECT_TRUE(list->grid()->isColumnVisible(list->grid()->columnOfField("TOPLAM_BAKIYE")));
    // Group 20 sums debits of 100 and credits of 250. The balance shows as the unsigned difference
    // 150 on side 'A', because credits are larger, all with a decimal comma.
    EXPECT_EQ(footer(*list, "TOPLAM_BORC"), "100,00");
    EXPECT_EQ(footer(*list, "TOPLAM_ALACAK"), "250,00");
    EXPECT_EQ(footer(*list, "TOPLAM_BAKIYE"), "150,00");
    EXPECT_EQ(footer(*list, "BAKIYE_DURUM"), "  A");
    EXPECT_EQ(list->grid()->footerText(1), " 2") << "row count under the row numbers";
    // The summary shows the current row, which is the group's first account, 1.
    EXPECT_EQ(list->summary()->shownText("UNVANI"), "AKSU HAFRİYAT");
    auto* status = list->findChild<ui::ScreenStatusBar*>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->panelText(1).startsWith("Dravik Ortelan"));
    EXPECT_EQ(status->panelText(5), "Aktif Firma: DEMO");
    EXPECT_EQ(status->panelText(6), "Kullanıcı: 1");
    test::snapshot(list.get(), "hesaplar_bakiyeler");

    // Equal sums: settled.
    auto other = test::TestDatabases::connect(path);
    db::Transaction tr(other.get());
    test::exec(
        tr,
        "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (3, 1, 'B', 150)");
    tr.commit();
    dm.Tbl_Cari_Liste.refresh();
    EXPECT_EQ(footer(*list, "TOPLAM_BAKIYE"), "0,00");
    EXPECT_EQ(footer(*list, "BAKIYE_DURUM"), "  K");

    // The phone view hides the balances; the balance view brings them back.
    list->togglePhones();
    test::snapshot(list.get(), "hesaplar_telefonlar");
    EXPECT_TRUE(list->grid()->isColumnVisible(list->grid()->columnOfField("TEL_NO_1")));
    EXPECT_FALSE(list->grid()->isColumnVisible(list->grid()->columnOfField("TOPLAM_BORC")));
    EXPECT_FALSE(list->grid()->isColumnVisible(list->grid()->columnOfField("BAKIYE_DURUM")));
}

TEST_F(AccountsTest, EmptyGroupAndAccountsInUseAreRefusedWithTheirMessages) {
    auto list = openList();
    // Group 22 has no accounts, so the footers are empty rather than zero. Each command that needs
    // a current account shows its own message instead of acting.
    chooseGroup(*list, 22);
    ASSERT_TRUE(dm.Tbl_Cari_Liste.isEmpty());
    EXPECT_EQ(footer(*list, "TOPLAM_BAKIYE"), "");
    EXPECT_EQ(footer(*list, "BAKIYE_DURUM"), "") << "no footer for an empty group";
    list->command(accounts::TFrm_Cari_Liste::Command::ChangeAccount)->trigger();
    EXPECT_EQ(messages.lastText(), "Değiştirilecek kayıt bulunumadı !");
    list->command(accounts::TFrm_Cari_Liste::Command::DeleteAccount)->trigger();
    EXPECT_EQ(messages.lastText(), "Silinecek kayıt bulunumadı !");
    list->command(accounts::TFrm_Cari_Liste::Command::Notes)->trigger();
    EXPECT_EQ(messages.lastText(), "Cari kayıt bulunamadı !");

    chooseGroup(*list, 20);  // both accounts have a movement
    messages.shown.clear();
    list->command(accounts::TFrm_Cari_Liste::Command::DeleteAccount)->trigger();
    // Exactly one message means the refusal comes before any confirmation question.
    ASSERT_EQ(messages.shown.size(), 1) << "no question asked";
    EXPECT_EQ(messages.lastText(), "Hareket gören kayıt silinemez !");
    EXPECT_EQ(dm.Tbl_Cari_Liste.rowCount(), 2);

    chooseGroup(*list, 21);  // no movements: asked, then deleted and committed
    list->command(accounts::TFrm_Cari_Liste::Command::DeleteAccount)->trigger();
    EXPECT_EQ(messages.lastText(), "Bu kaydı silmek istiyor musunuz ?");
    EXPECT_EQ(dm.Tbl_Cari_Liste.rowCount(), 1);
    // A separate connection sees only committed rows, so one account left in group 21 shows that
    // only the current row went and that its deletion reached the database.
    auto other = test::TestDatabases::connect(path);
    db::Transaction tr(other.get());
    EXPECT_EQ(test::scalar(tr, "SELECT COUNT(*) FROM CARI_KART WHERE CARI_GRUP_ID = 21").toInt(),
              1);
}

TEST_F(AccountsTest, RecalculationRebuildsTotalsFromMovements) {
    {
        auto other = test::TestDatabases::connect(path);
        db::Transaction tr(other.get());
        // Totals gone wrong: an account without movements that shows a debt.
        test::exec(tr,
                   "UPDATE CARI_KART SET TOPLAM_BORC = 99, TOPLAM_ALACAK = 1 WHERE ID IN (1, 3)");
        tr.commit();
    }
    int calls = 0;
    // The progress callback runs once per account, four times in all, always with total 4 and done
    // never beyond it.
    accounts::recalculateBalances(dm, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(total, 4);
        EXPECT_LE(done, total);
    });
    EXPECT_EQ(calls, 4);
    auto other = test::TestDatabases::connect(path);
    db::Transaction tr(other.get());
    // After recalculation, account 1 holds its single debit of 100 and no credit. Account 3, with
    // no movements, holds zero on both sides and side 'K'.
    EXPECT_DOUBLE_EQ(test::scalar(tr, "SELECT TOPLAM_BORC FROM CARI_KART WHERE ID = 1").toDouble(),
                     100);
    EXPECT_DOUBLE_EQ(
        test::scalar(tr, "SELECT TOPLAM_ALACAK FROM CARI_KART WHERE ID = 1").toDouble(), 0);
    EXPECT_DOUBLE_EQ(
        test::scalar(tr, "SELECT TOPLAM_BORC + TOPLAM_ALACAK FROM CARI_KART WHERE ID = 3")
            .toDouble(),
        0);
    EXPECT_EQ(test::scalar(tr, "SELECT BAKIYE_DURUM FROM CARI_KART WHERE ID = 3").toString(), "K");
}

// A balance rounding to zero is in neither list; one of ten million and more is in its
// list like any other.
TEST_F(AccountsTest, BalanceListsLeaveOutWhatRoundsToZeroAndTakeLargeBalances) {
    auto other = test::TestDatabases::connect(path);
    db::Transaction tr(other.get());
    test::exec(tr, "UPDATE CARI_KART SET TOPLAM_BORC = 0.004, TOPLAM_ALACAK = 0 WHERE ID = 3");
    test::exec(tr, "UPDATE CARI_KART SET TOPLAM_BORC = 0, TOPLAM_ALACAK = 0 WHERE ID = 4");
    // The query runs inside the same uncommitted transaction, so it sees the updates above. The
    // group variant binds id_no to group 21 as a double, and the IDs come back in the query's row
    // order.
    const auto ids = [&](bool debtors, bool group) {
        db::Query q(&tr);
        q.setSql(accounts::balanceListSql(debtors, group));
        if (group) q.setParam("id_no", 21.0);
        q.execute();
        QList<int> out;
        while (q.next()) out << q.value("ID").toInt();
        return out;
    };
    // Without a group, account 1 (debit 100) is the only debtor and account 2 (credit 250) the
    // only creditor. Account 3's 0.004 rounds to zero and account 4 is zero, so group 21 yields
    // neither list.
    EXPECT_EQ(ids(true, false), QList<int>{1});
    EXPECT_EQ(ids(false, false), QList<int>{2});
    EXPECT_TRUE(ids(true, true).isEmpty()) << "0.004 is no debt";
    EXPECT_TRUE(ids(false, true).isEmpty());
    // Account 4 becomes a creditor of over twelve million and account 3 a debtor in the hundreds
    // of billions. Both must still be listed, and all creditors come back as 2 then 4.
    test::exec(tr,
               "UPDATE CARI_KART SET TOPLAM_BORC = 0, TOPLAM_ALACAK = 12345678.90 WHERE ID = 4");
    test::exec(
        tr, "UPDATE CARI_KART SET TOPLAM_BORC = 987654321012.34, TOPLAM_ALACAK = 0 WHERE ID = 3");
    EXPECT_EQ(ids(true, true), QList<int>{3});
    EXPECT_EQ(ids(false, true), QList<int>{4});
    EXPECT_EQ(ids(false, false), (QList<int>{2, 4}));
}

TEST_F(AccountsTest, NewAccountNeedsAGroupAndCancelLeavesNoTrace) {
    auto list = openList();
    chooseGroup(*list, 20);
    bool cardSeen = false;
    // The handler is registered before the NewAccount trigger below, which shows the card modally
    // and runs it.
    onModal<accounts::TFrm_Cari_Kart>([&](accounts::TFrm_Cari_Kart& card) {
        cardSeen = true;
        // The hint matches the code of group 20's last account, 120.002.
        EXPECT_EQ(card.lastCodeHint(), "120.002");
        card.properties()->setValue("CARI_KODU", "120.003");
        // The code is set both in the property grid and on Tbl_Cari_Kart. save() still returns
        // false with the group message, although the list is on group 20, and the card stays open
        // until cancel().
        dm.Tbl_Cari_Kart.setValue("CARI_KODU", "120.003");
        EXPECT_FALSE(card.save());
        EXPECT_EQ(messages.lastText(), "Bir cari grup seçiniz.");
        EXPECT_TRUE(card.isVisible()) << "the card stays open";
        card.cancel();
    });
    list->command(accounts::TFrm_Cari_Liste::Command::NewAccount)->trigger();
    EXPECT_TRUE(cardSeen);
    // After cancel the list keeps its two rows.
    EXPECT_EQ(dm.Tbl_Cari_Liste.rowCount(), 2);
    auto other = test::TestDatabases::connect(path);
    db::Transaction tr(other.get());
    EXPECT_EQ(test::scalar(tr, "SELECT COUNT(*) FROM CARI_KART").toInt(), 4)
        << "the posted row was rolled back";
}

TEST_F(AccountsTest, ChangingTheGroupMovesTheListWithTheAccountSelected) {
    auto list = openList();
    chooseGroup(*list, 20);
    dm.Tbl_Cari_Liste.locate("ID", 2);
    // Account 2 has a credit of 250 and no debit; this is the balance side the card shows as text.
    onModal<accounts::TFrm_Cari_Kart>([&](accounts::TFrm_Cari_Kart& card) {
        EXPECT_EQ(card.properties()->shownText("BAKIYE_DURUM"), "BİZDEN ALACAKLI");
        test::snapshot(&card, "cari_kart");
        auto* group = qobject_cast<QComboBox*>(card.properties()->editor("CARI_GRUP_ID"));
        ASSERT_NE(group, nullptr);
        // QComboBox emits activated only for a user's choice, not on setCurrentIndex. The signal
        // is emitted by hand so the card reacts as to a pick of group 21.
        group->setCurrentIndex(group->findData(21));
        emit group->activated(group->currentIndex());
        EXPECT_TRUE(card.save());
    });
    list->command(accounts::TFrm_Cari_Liste::Command::ChangeAccount)->trigger();
    // After saving, the list follows the account: the tree moves to group 21 and account 2 stays
    // current.
    EXPECT_EQ(dm.Tbl_Cari_Grup_Liste.value("PR_ID").toInt(), 21);
    EXPECT_EQ(dm.Tbl_Cari_Liste.value("ID").toInt(), 2);
    EXPECT_EQ(list->tree()->currentItem()->text(0), "TAŞERON");
}

TEST_F(AccountsTest, SearchIsAPrefixOfTheTitleBoundAsAParameter) {
    auto list = openList();
    // Created in AccountList mode with the list as parent, the search opens its table on all four
    // accounts at once.
    accounts::TFrm_Cari_Arama search(dm, accounts::TFrm_Cari_Arama::Mode::AccountList, list.get());
    EXPECT_EQ(dm.Tbl_Cari_Arama.rowCount(), 4) << "everything at first";
    struct Case {
        const char* typed;
        QStringList titles;
    };
    // The cases cover a prefix matching two uppercase titles, a lowercase prefix matching only the
    // lowercase title, an apostrophe that has to pass through as a bound parameter, and no match
    // at all.
    const Case cases[] = {
        {"A", {"AKSU HAFRİYAT", "ALTIN YAPI"}},
        {"ak", {"aksoy nakliyat"}},  // the database compares with letter case
        {"O'N", {"O'NEIL MAKİNA"}},
        {"ZZZ", {}},
    };
    for (const Case& c : cases) {
        // Rows are read right after setText, so the test relies on the search running on each text
        // change without waiting.
        search.searchBox()->setText(QString::fromUtf8(c.typed));
        QStringList titles;
        for (int r = 0; r < dm.Tbl_Cari_Arama.rowCount(); ++r)
            titles
                << dm.Tbl_Cari_Arama.value(r, dm.Tbl_Cari_Arama.columnIndex("UNVANI")).toString();
        EXPECT_EQ(titles, c.titles) << c.typed;
        // The pick button is enabled exactly when some title matched.
        EXPECT_EQ(search.pickButton()->isEnabled(), !c.titles.isEmpty()) << c.typed;
    }
    search.searchBox()->setText("A");
    // Footers are recomputed before the snapshot; for prefix "A" the row-count footer reads 2.
    search.grid()->recomputeFooters();
    search.show();
    test::snapshot(&search, "cari_arama");
    EXPECT_EQ(search.grid()->footerText(1), "Kayıt Sayısı : 2");
    dm.Tbl_Cari_Arama.locate("ID", 2);
    // Picking account 2 moves the list to its group 20 and to that account, and closes the search
    // table.
    search.pick();
    EXPECT_EQ(dm.Tbl_Cari_Grup_Liste.value("PR_ID").toInt(), 20);
    EXPECT_EQ(dm.Tbl_Cari_Liste.value("ID").toInt(), 2);
    EXPECT_FALSE(dm.Tbl_Cari_Arama.isOpen());
}

TEST_F(AccountsTest, SearchForJobCardsPicksOnlyOnSelect) {
    // A JobCards search rejected before any pick reports nothing picked and never opens
    // Tbl_Is_Karti_Cari.
    accounts::TFrm_Cari_Arama escaped(dm, accounts::TFrm_Cari_Arama::Mode::JobCards);
    escaped.reject();
    EXPECT_FALSE(escaped.picked());
    EXPECT_FALSE(dm.Tbl_Is_Karti_Cari.isOpen());

    accounts::TFrm_Cari_Arama search(dm, accounts::TFrm_Cari_Arama::Mode::JobCards);
    // Only account 2, ALTIN YAPI, starts with "ALTIN", so the pick opens the job-card table on
    // that single row.
    search.searchBox()->setText("ALTIN");
    search.pick();
    EXPECT_TRUE(search.picked());
    ASSERT_TRUE(dm.Tbl_Is_Karti_Cari.isOpen());
    EXPECT_EQ(dm.Tbl_Is_Karti_Cari.rowCount(), 1);
    EXPECT_EQ(dm.Tbl_Is_Karti_Cari.value("ID").toInt(), 2);
}

TEST_F(AccountsTest, GroupEditorAddsBesideAndUnderAndUndoesOnCancel) {
    // Lists each child's UserRole data, the group IDs, in tree order.
    const auto children = [](QTreeWidgetItem* item) {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->data(0, Qt::UserRole).toString();
        return out;
    };
    accounts::TFrm_Cari_Grup editor(dm);
    QTreeWidget* tree = editor.tree();
    const int before = dm.Tbl_Cari_Grup.rowCount();
    // addGroup adds beside a top-level group, so the new group gets parent -1 and becomes current;
    // the first addSubgroup therefore goes under it.
    tree->setCurrentItem(tree->topLevelItem(0));  // a top-level group
    editor.addGroup();
    EXPECT_EQ(dm.Tbl_Cari_Grup.value("PR_PARENT").toInt(), -1);
    editor.rename("YENİ");
    editor.addSubgroup();
    const QString first = dm.Tbl_Cari_Grup.value("PR_ID").toString();
    editor.rename("ALT 1");
    // addSubgroup made the new child current, so YENİ is found again by its text before the second
    // subgroup is added under it.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "YENİ") tree->setCurrentItem(tree->topLevelItem(i));
    editor.addSubgroup();
    const QString second = dm.Tbl_Cari_Grup.value("PR_ID").toString();
    // The second child is current, so its parent is YENİ.
    tree->setCurrentItem(tree->currentItem()->parent());
    EXPECT_EQ(children(tree->currentItem()), (QStringList{first, second})) << "in creation order";
    editor.show();
    test::snapshot(&editor, "cari_grup");

    // A group with children is refused; once its children are deleted here, it goes.
    QTreeWidgetItem* parent = tree->currentItem();
    editor.deleteGroup();
    EXPECT_EQ(messages.lastText(), "Önce Alt grup silinmeli !");
    for (const QString& child : {first, second}) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == child) tree->setCurrentItem(*it);
        editor.deleteGroup();
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "YENİ") parent = tree->topLevelItem(i);
    tree->setCurrentItem(parent);
    editor.deleteGroup();
    // Every group this test added is gone, so the table is back at its earlier row count.
    EXPECT_EQ(dm.Tbl_Cari_Grup.rowCount(), before);

    // A group holding accounts stays.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == "TAŞERON") tree->setCurrentItem(*it);
    // TAŞERON holds accounts 3 and 4.
    editor.deleteGroup();
    EXPECT_EQ(messages.lastText(), "bu cari grup silinemez !");

    // The group is added and then cancelled. The database still holds four groups, the three
    // seeded and the one it already had, so nothing from this window was committed.
    editor.addGroup();
    editor.rename("GEÇİCİ");
    editor.cancel();
    auto other = test::TestDatabases::connect(path);
    db::Transaction tr(other.get());
    EXPECT_EQ(test::scalar(tr, "SELECT COUNT(*) FROM CARI_GRUP").toInt(), 4)
        << "nothing of the window stays";
}
