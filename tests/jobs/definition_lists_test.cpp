// The five lists of definitions the job cards pick from, on a real company database.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "GridTyping.h"
#include "JobsFixture.h"
#include "Snapshot.h"
#include "jobs/DefinitionLists.h"
#include "jobs/OpenJobCards.h"

using namespace ortelan;
using jobs::DefinitionList;
using jobs::Definitions;

namespace {

struct ListCase {
    Definitions kind;
    const char* table;
    const char* caption;
    const char* nameField;
};

const ListCase kLists[] = {
    {Definitions::WorkTypes, "IS_TANIMLARI", "İş Tanımları", "ACIKLAMA"},
    {Definitions::Worksites, "IS_YERI_TANIMLARI", "İş Yeri Tanımları", "IS_YERI"},
    {Definitions::Machines, "IS_MAKINALARI", "İş Makineleri Tanımları", "PLAKA"},
    {Definitions::Materials, "MALZEME", "Malzeme Tanımları", "MALZEME"},
    {Definitions::Suppliers, "MALZEME_FIRMA", "Malzeme Firma Tanımları", "FIRMA"},
};

// A list opened as the job cards of account 1 open it.
void onList(std::function<void(DefinitionList&)> step) {
    test::onModal<DefinitionList>(step, [](DefinitionList& list) {
        list.command(DefinitionList::Cancel)->trigger();
        if (list.isVisible()) {
            ADD_FAILURE() << "F3 did not close the list";
            list.QDialog::done(QDialog::Rejected);
        }
    });
}

}  // namespace

class DefinitionListsTest : public test::JobsTest {
  protected:
    void SetUp() override {
        JobsTest::SetUp();
        data::openAccount(dm.Tbl_Is_Karti_Cari, 1);
    }
};

// F7 and F8, then F3: the table is as it was, though F7 wrote its row at once; a saved
// row's deletion is undone too. F7 then F2 keeps the new row.
TEST_F(DefinitionListsTest, F3UndoesAddsAndDeletesAndF2KeepsThem) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.caption);
        const QStringList before = table(c.table);
        onList([&](DefinitionList& list) {
            EXPECT_EQ(list.windowTitle(), c.caption);
            list.command(DefinitionList::AddRow)->trigger();
            test::typeIntoCell(*list.grid(), c.nameField, "VAZGEÇİLEN");
            list.grid()->dataset()->first();
            list.command(DefinitionList::DeleteRow)->trigger();
            EXPECT_EQ(messages.lastText(), "Seçili iş tanımını silmek istiyor musunuz?");
            EXPECT_EQ(messages.shown.last().caption, "Dikkat");
            list.grid()->recomputeFooters();
            EXPECT_EQ(list.grid()->footerText(1),
                      QString("Kayıt Sayısı : %1").arg(list.grid()->dataset()->rowCount()));
        });
        jobs::showDefinitions(c.kind, dm, nullptr);
        EXPECT_EQ(table(c.table), before);

        onList([&](DefinitionList& list) {
            list.command(DefinitionList::AddRow)->trigger();
            test::typeIntoCell(*list.grid(), c.nameField, "YENİ KAYIT");
            list.command(DefinitionList::Save)->trigger();
        });
        jobs::showDefinitions(c.kind, dm, nullptr);
        EXPECT_EQ(committed(QString("SELECT COUNT(*) FROM %1 WHERE %2 = 'YENİ KAYIT'")
                                .arg(c.table, c.nameField))
                      .toInt(),
                  1);
    }
}

// A worksite added while account 1's job cards are open is account 1's, and account 2's
// list does not offer it.
TEST_F(DefinitionListsTest, AWorksiteBelongsToTheAccountItWasAddedFor) {
    onList([&](DefinitionList& list) {
        list.command(DefinitionList::AddRow)->trigger();
        test::typeIntoCell(*list.grid(), "IS_YERI", "A'NIN ŞANTİYESİ");
        test::snapshot(&list, "is_yeri_tanimlari");
        list.command(DefinitionList::Save)->trigger();
    });
    jobs::showDefinitions(Definitions::Worksites, dm, nullptr);
    EXPECT_EQ(
        committed("SELECT CARI_KART_ID FROM IS_YERI_TANIMLARI WHERE IS_YERI = 'A''NIN ŞANTİYESİ'")
            .toInt(),
        1);
    data::openAccount(dm.Tbl_Is_Karti_Cari, 2);
    dm.Tbl_Is_Yeri_Tanimlari.open();
    EXPECT_FALSE(dm.Tbl_Is_Yeri_Tanimlari.locate("IS_YERI", "A'NIN ŞANTİYESİ"));
    EXPECT_EQ(dm.Tbl_Is_Yeri_Tanimlari.rowCount(), 1);
}

// The keys reach the window whatever has the focus and whatever modifier is held; an
// empty list has nothing to delete, and No deletes nothing.
TEST_F(DefinitionListsTest, KeysWithAnyModifierAndDeletingNothing) {
    {
        db::Transaction tr(other.get());
        test::exec(tr, "DELETE FROM MALZEME_FIRMA");
        tr.commit();
    }
    onList([&](DefinitionList& list) {
        list.command(DefinitionList::DeleteRow)->trigger();
        EXPECT_EQ(messages.lastText(), "Silinecek kayıt bulunamadı !");
        EXPECT_EQ(messages.shown.last().caption, "Uyarı");
        QTest::keyClick(list.grid()->view(ui::Band::Middle), Qt::Key_F7,
                        Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(list.grid()->dataset()->rowCount(), 1) << "Shift+Ctrl+F7 adds";
        messages.answers = {ui::Answer::No};
        QTest::keyClick(list.grid()->view(ui::Band::Middle), Qt::Key_F8, Qt::AltModifier);
        EXPECT_EQ(list.grid()->dataset()->rowCount(), 1) << "No keeps the row";
        QTest::keyClick(&list, Qt::Key_Escape);
        EXPECT_TRUE(list.isVisible()) << "only F2 and F3 leave";
        QTest::keyClick(list.grid()->view(ui::Band::Middle), Qt::Key_F3, Qt::ControlModifier);
        EXPECT_FALSE(list.isVisible());
    });
    jobs::showDefinitions(Definitions::Suppliers, dm, nullptr);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM MALZEME_FIRMA").toInt(), 0);
}
