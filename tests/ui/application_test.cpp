#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "db/Dataset.h"

using namespace ortelan;

// A database error that escapes a screen's handler reaches the one error box, and the
// row the user was typing stays as typed while the stored row is what the user started
// from; once the other workstation has saved a change to the same field, the user is told
// and sees that value instead of overwriting it.
TEST(ErrorBox, ConflictEscapingAHandlerIsExplainedAndTheRowIsKept) {
    test::TestDatabases dbs;
    const QString path = dbs.newCompany();
    auto workstationA = test::TestDatabases::connect(path);
    auto workstationB = test::TestDatabases::connect(path);
    db::Transaction a(workstationA.get()), b(workstationB.get());
    test::exec(
        a, "UPDATE CARI_GRUP SET PR_NAME = 'A İSTASYONU' WHERE PR_PARENT = -1");  // not committed

    db::Dataset groups("Tbl_Cari_Grup", &b);
    groups.setSelectSql("select * from cari_grup");
    groups.setModify(
        {"CARI_GRUP", {"PR_ID", "PR_PARENT", "PR_NAME"}, {}, "PR_ID", "GEN_CARI_GRUP_ID"});
    groups.open();
    groups.setValue("PR_NAME", "B İSTASYONU");

    test::RecordingMessages messages;
    QPushButton save("Kaydet");
    QObject::connect(&save, &QPushButton::clicked, [&] { groups.post(); });
    save.show();
    QTest::mouseClick(&save, Qt::LeftButton);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith("Bu kayıt başka bir iş istasyonunda değiştiriliyor"))
        << qPrintable(messages.lastText());
    EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Error);
    EXPECT_EQ(groups.state(), db::DatasetState::Edit);
    EXPECT_EQ(groups.value("PR_NAME").toString(), "B İSTASYONU");

    a.commit();  // the other workstation saves its own name
    EXPECT_THROW(groups.post(), db::DbError);
    EXPECT_EQ(groups.state(), db::DatasetState::Browse);
    EXPECT_EQ(groups.value("PR_NAME").toString(), "A İSTASYONU");
}

TEST(TurkishLocale, QtsOwnTextsAndNumbersAreTurkish) {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_TRUE(texts.join('|').contains("Kopyala")) << qPrintable(texts.join('|'));
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), "1.234.567,50");
    EXPECT_EQ(QLocale().firstDayOfWeek(), Qt::Monday);
}
