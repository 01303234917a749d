/*
 * Tests the company definitions screen against a temporary registry. It covers the name a new
 * company's database gets from the clock, adding a company by copying the template into the
 * database folder, and the failure, change and close paths that must leave no stray file or
 * committed row. CompaniesTest builds on AdminTest, adds a template marked in GENEL_NOT so its
 * copies can be recognised, and gives every screen a fixed clock, so each new database is named
 * kName unless that name is taken. Results are checked through committed(), a separate connection
 * that sees committed rows only, and through the folder's file list.
 */
#include <QDir>
#include <QFile>
#include <QTabWidget>

#include "AdminTest.h"
#include "EventLoop.h"
#include "admin/CompanyDatabase.h"
#include "admin/TFrm_Firma_Tanimlari.h"
#include "data/CompanySchema.h"
#include "data/Frm_DataModule.h"

using namespace ortelan;
using admin::TFrm_Firma_Tanimlari;
using Command = admin::RegistryScreen::Command;
using State = admin::RegistryScreen::State;
namespace settings = data::settings;

namespace {
// This is the fixed clock for every screen. kName is its database name: the year, then hour,
// minute and second with two digits each, leaving out month and day.
const QDateTime kAt(QDate(2009, 3, 1), QTime(14, 5, 9));
const QString kName = QStringLiteral("2009_14_05_09");
}  // namespace

// The name of a new company's database, and the names it avoids.
TEST(NewDatabaseName, YearAndTimeWithASuffixWhenTaken) {
    // The predicate says which names are taken; each taken name moves the suffix on, from none to
    // _2 to _3.
    const struct {
        const char* name;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"free", {}, "2009_14_05_09"},
        {"the first taken", {"2009_14_05_09"}, "2009_14_05_09_2"},
        {"several taken", {"2009_14_05_09", "2009_14_05_09_2"}, "2009_14_05_09_3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            admin::newDatabaseName(kAt, [&](const QString& n) { return c.taken.contains(n); }),
            c.expected);
    }
    // Midnight gives hour 00, showing two-digit hours in 24-hour form and again no month or day.
    EXPECT_EQ(admin::newDatabaseName(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0)),
                                     [](const QString&) { return false; }),
              "2024_00_00_00")
        << "24-hour form, two digits each";
}

// The DEMO registry, and the empty template in Bos_Data marked so that a copy of it can be
// told from any other company database.
class CompaniesTest : public test::AdminTest {
  protected:
    QString templ;

    void SetUp() override {
        AdminTest::SetUp();
        templ = settings::templatePath(dbs.folder());
        // The template's folder may not exist yet, so it is made before the template database is
        // written there. The GENEL_NOT mark is committed so that every copy carries it.
        QDir().mkpath(QFileInfo(templ).absolutePath());
        test::TestDatabases::companyAt(templ);
        auto t = test::TestDatabases::connect(templ);
        db::Transaction tr(t.get());
        test::exec(tr, "UPDATE TANIMLAR SET GENEL_NOT = 'BOŞ ŞABLON'");
        tr.commit();
    }

    std::unique_ptr<TFrm_Firma_Tanimlari> open() {
        auto screen = std::make_unique<TFrm_Firma_Tanimlari>(registry, program.path());
        // The fixed clock makes every new database name predictable.
        screen->setClock([] { return kAt; });
        return screen;
    }
    // Only files are listed, sorted by name, so lists compare in a fixed order.
    QStringList files() const { return QDir(dbs.folder()).entryList(QDir::Files, QDir::Name); }
    int committedCompanies() const { return committed("SELECT COUNT(*) FROM FIRMA_TANIM").toInt(); }
    // Leaves the screen in the Adding state with a code and a title typed; nothing is committed
    // until Ok.
    void add(TFrm_Firma_Tanimlari& screen, const QString& code) {
        run(screen, Command::Add);
        type(screen, "FIRMA_KODU", code);
        type(screen, "UNVANI", code + " LTD.");
    }
};

// A new company: its database is a copy of the template at this program's layout, named
// after the time, and the company can be logged into at once.
TEST_F(CompaniesTest, ANewCompanyGetsACopyOfTheTemplateItCanBeLoggedInto) {
    auto screen = open();
    EXPECT_EQ(screen->windowTitle(), "Firma Bilgisi");
    EXPECT_EQ(screen->tabs()->tabText(0), "Firma Listesi");
    EXPECT_EQ(screen->tabs()->tabText(1), "Firma Tanımları");
    EXPECT_EQ(screen->databaseFolder(), dbs.folder());
    add(*screen, "ORNEK");
    // The database name stays empty until Ok makes the database.
    EXPECT_EQ(screen->properties()->shownText("DATA_YOL"), "");
    EXPECT_EQ(committedCompanies(), 1) << "the new row is posted, not committed";
    run(*screen, Command::Ok);
    ASSERT_EQ(screen->state(), State::Browsing) << qPrintable(messages.lastText());
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.lastText());
    // The registry stores the name without the .FDB extension. The folder then holds only the copy
    // and the registry's FIRMA.FDB.
    EXPECT_EQ(committed("SELECT DATA_YOL FROM FIRMA_TANIM WHERE FIRMA_KODU = 'ORNEK'").toString(),
              kName);
    EXPECT_EQ(registry.Tbl_Firma_Tanim.value("FIRMA_KODU").toString(), "ORNEK");
    EXPECT_EQ(files(), (QStringList{kName + ".FDB", "FIRMA.FDB"}))
        << "nothing half-built beside it";

    // Login makes ORNEK the active company, whose path is then opened. The test expects the
    // current schema version, the template's GENEL_NOT mark and its single account group.
    ASSERT_EQ(registry.checkLogin("ORNEK", "1", "1234"),
              data::Frm_DataModule_Firma::Login::Accepted);
    data::Frm_DataModule company;
    company.connectTo(registry.activeCompanyPath(dbs.folder()), "masterkey");
    EXPECT_EQ(data::schema::companyVersion(company.IBDatabase), data::schema::kCompanyVersion);
    company.Tbl_Tanimlar.open();
    EXPECT_EQ(company.Tbl_Tanimlar.value("GENEL_NOT").toString(), "BOŞ ŞABLON")
        << "a copy of the template";
    company.Tbl_Cari_Grup_Liste.open();
    EXPECT_EQ(company.Tbl_Cari_Grup_Liste.rowCount(), 1);
}

// A template from an older installation is copied as it is and the copy brought to this
// program's layout; the template itself stays as it was.
TEST_F(CompaniesTest, ACopyOfAnOlderTemplateIsBroughtToTheCurrentLayout) {
    // Redefining SEMA_SURUMU to return 2 makes the template look older. The copy must end at
    // kCompanyVersion while the template still reports 2.
    test::TestDatabases::connect(templ)->executeImmediate(
        "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 2; END");
    auto screen = open();
    add(*screen, "ESKI");
    run(*screen, Command::Ok);
    ASSERT_EQ(screen->state(), State::Browsing) << qPrintable(messages.lastText());
    EXPECT_EQ(data::schema::companyVersion(
                  *test::TestDatabases::connect(settings::companyPath(dbs.folder(), kName))),
              data::schema::kCompanyVersion);
    EXPECT_EQ(data::schema::companyVersion(*test::TestDatabases::connect(templ)), 2);
}

// Two companies added within one second, or a file of the name already there: an existing
// file is never overwritten, nor a name another company holds while its file is missing.
TEST_F(CompaniesTest, ATakenNameGetsASuffixAndTheExistingFileStaysAsItWas) {
    // A stray file already holds kName, and the registry row KAYIP claims kName_2 without a file.
    // The new company must therefore take kName_3 and leave both alone: the stray bytes stay
    // unchanged and no _2 file is made.
    const QString existing = settings::companyPath(dbs.folder(), kName);
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("başka bir firmanın verisi");
    }
    registrySql(
        "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, DATA_YOL) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
        "'KAYIP', '" +
        kName + "_2')");
    auto screen = open();
    add(*screen, "YENI");
    run(*screen, Command::Ok);
    ASSERT_EQ(screen->state(), State::Browsing) << qPrintable(messages.lastText());
    EXPECT_EQ(committed("SELECT DATA_YOL FROM FIRMA_TANIM WHERE FIRMA_KODU = 'YENI'").toString(),
              kName + "_3");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("başka bir firmanın verisi"));
    EXPECT_FALSE(QFile::exists(settings::companyPath(dbs.folder(), kName + "_2")));
}

// Whatever stops the new database, the company is not saved, no file is left, and what
// was typed stays for another try or "İptal".
TEST_F(CompaniesTest, ADatabaseThatCannotBeMadeSavesNothingAndLeavesNoFile) {
    // Arrangements are not undone, so they pile up. The second case replaces the missing template
    // with 8192 bytes that are no database. The third points the configuration at a server-style
    // folder this workstation cannot reach. Messages are checked by prefix only.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString says;
    } cases[] = {
        {"no template", [&] { QFile::remove(templ); }, "Boş veri tabanı bulunamadı: " + templ},
        {"a template that is no database",
         [&] {
             QFile::remove(templ);
             QFile f(templ);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         },
         "Yeni firmanın veri tabanı oluşturulamadı: " + settings::companyPath(dbs.folder(), kName)},
        {"a server's template this workstation cannot reach",
         [&] { configure("localhost:" + dbs.folder() + "/baska-bilgisayar"); },
         "Bu bilgisayar boş veri tabanına ulaşamıyor: " + dbs.folder() +
             "/baska-bilgisayar/Bos_Data/DATA.FDB"},
    };
    const QStringList before = files();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        messages.shown.clear();
        // Each case gets a fresh screen after the arrangement. After the failure the row is still
        // posted with DATA_YOL null, and Cancel drops it, leaving only DEMO.
        auto screen = open();
        add(*screen, "ORNEK");
        run(*screen, Command::Ok);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.lastText().startsWith(c.says)) << qPrintable(messages.lastText());
        EXPECT_EQ(screen->state(), State::Adding);
        EXPECT_EQ(registry.Tbl_Firma_Tanim.value("FIRMA_KODU").toString(), "ORNEK")
            << "what was typed stays";
        EXPECT_TRUE(registry.Tbl_Firma_Tanim.value("DATA_YOL").isNull());
        EXPECT_EQ(committedCompanies(), 1);
        EXPECT_EQ(files(), before);
        run(*screen, Command::Cancel);
        EXPECT_EQ(registry.Tbl_Firma_Tanim.rowCount(), 1);
    }
}

// The database made, the registry refuses the company (another workstation's lock, a
// rule of its own): the new file goes again and the next try names a file of its own.
TEST_F(CompaniesTest, ARegistryThatRefusesTheCompanyLeavesNoFileBehind) {
    // The trigger refuses any update that sets DATA_YOL, so the registry refuses the company only
    // after the database file exists. The error is awaited, and the file list must match the list
    // from before, so the new file has been removed again.
    registrySql("CREATE EXCEPTION KAYIT_YOK 'kayit reddedildi'");
    registrySql(
        "CREATE TRIGGER FIRMA_TANIM_RED FOR FIRMA_TANIM BEFORE UPDATE AS BEGIN "
        "IF (NEW.DATA_YOL IS NOT NULL) THEN EXCEPTION KAYIT_YOK; END");
    const QStringList before = files();
    auto screen = open();
    add(*screen, "ORNEK");
    run(*screen, Command::Ok);
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }))
        << "the database's error is shown";
    EXPECT_EQ(screen->state(), State::Adding);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(registry.Tbl_Firma_Tanim.value("DATA_YOL").isNull());
    EXPECT_EQ(committedCompanies(), 1);
}

TEST_F(CompaniesTest, RefusedCodesAndIptalMakeNoFile) {
    auto screen = open();
    const QStringList before = files();
    // Each refused case is followed by Cancel so the next Add starts on a fresh row; VAZGEC is
    // cancelled without Ok.
    const struct {
        const char* name;
        QString code, message;
    } cases[] = {
        {"no code", "", "Firma kodu boş bırakılamaz"},
        {"a code that exists", "DEMO", "Bu firma kodu zaten kayıtlı."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        add(*screen, c.code);
        run(*screen, Command::Ok);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.lastText(), c.message);
        EXPECT_EQ(screen->state(), State::Adding);
        run(*screen, Command::Cancel);
    }
    add(*screen, "VAZGEC");
    run(*screen, Command::Cancel);
    EXPECT_EQ(screen->state(), State::Browsing);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(committedCompanies(), 1);
    EXPECT_EQ(registry.Tbl_Firma_Tanim.rowCount(), 1);
}

// "Firma Değiştir" saves what was typed and makes no database; the file name stays.
TEST_F(CompaniesTest, ChangingACompanyKeepsItsDatabase) {
    auto screen = open();
    const QStringList before = files();
    // The DATA_YOL editor takes no Tab focus, which marks it read-only here. Only UNVANI changes,
    // and DEMO's database name stays DEMO. The query needs no WHERE because DEMO is the only
    // company.
    run(*screen, Command::Change);
    EXPECT_EQ(screen->state(), State::Changing);
    EXPECT_FALSE(screen->properties()->editor("DATA_YOL")->focusPolicy() & Qt::TabFocus)
        << "read-only";
    type(*screen, "UNVANI", "DEMO HAFRİYAT A.Ş.");
    run(*screen, Command::Ok);
    EXPECT_EQ(committed("SELECT UNVANI || '|' || DATA_YOL FROM FIRMA_TANIM").toString(),
              "DEMO HAFRİYAT A.Ş.|DEMO");
    EXPECT_EQ(files(), before);
}

TEST_F(CompaniesTest, KapatWhileAddingAsksAsTamamOrIptal) {
    {
        auto screen = open();
        screen->show();
        // Answering Yes to the close question runs the save. The empty code is refused, so the
        // screen stays open; answering No then closes it without saving.
        add(*screen, "");
        messages.answers = {ui::Answer::Yes};
        run(*screen, Command::Close);
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_EQ(messages.shown[0].text, "Yaptığınız değişiklikleri kaydetmek istiyor musunuz?");
        EXPECT_EQ(messages.shown[1].text, "Firma kodu boş bırakılamaz");
        EXPECT_TRUE(screen->isVisible());
        messages.answers = {ui::Answer::No};
        run(*screen, Command::Close);
        EXPECT_FALSE(screen->isVisible());
        EXPECT_EQ(committedCompanies(), 1);
    }
    auto screen = open();
    screen->show();
    add(*screen, "KAPAT");
    // With a valid code, Yes saves the company, makes its database under kName and closes the
    // screen.
    messages.answers = {ui::Answer::Yes};
    run(*screen, Command::Close);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(committed("SELECT DATA_YOL FROM FIRMA_TANIM WHERE FIRMA_KODU = 'KAPAT'").toString(),
              kName);
    EXPECT_TRUE(QFile::exists(settings::companyPath(dbs.folder(), kName)));
}
