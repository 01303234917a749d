// A company added while the registry and the companies are reached through a Firebird
// server: the new database belongs to the server's account and opens through it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "RecordingServices.h"
#include "admin/TFrm_Firma_Tanimlari.h"
#include "data/CompanySchema.h"
#include "data/DatabaseSetup.h"
#include "data/Frm_DataModule.h"
#include "data/Frm_DataModule_Firma.h"
#include "data/IniFile.h"
#include "data/Settings.h"

using namespace ortelan;
using Command = admin::RegistryScreen::Command;
namespace settings = data::settings;

// The test runs only when ORTELAN_SERVER_FOLDER is set. The folder gets a localhost: prefix so
// every database in it is opened through the server instead of as a local file.
TEST(CompaniesOnAServer, ANewCompanyIsMadeForTheServerAndOpensThroughIt) {
    if (!qEnvironmentVariableIsSet("ORTELAN_SERVER_FOLDER"))
        GTEST_SKIP() << "run through with_server.sh";
    const QString password = qEnvironmentVariable("ORTELAN_SERVER_PASSWORD");
    const QString local = qEnvironmentVariable("ORTELAN_SERVER_FOLDER") + "/firmalar";
    const QString folder = "localhost:" + local;
    data::setup::prepareDatabaseFolder(folder, password, "1234");
    // A template the administrator put back from a copy of their own: the server could not
    // open a copy that kept its owner.
    const QByteArray templ =
        QFile::encodeName(settings::localFilePath(settings::templatePath(folder)));
    // Changing the owner needs root, so this step runs only then; mode 0600 leaves the template
    // readable and writable by its owner alone.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(templ.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(templ.constData(), 0600), 0);
    }
    QTemporaryDir program;
    const QString config = settings::configFile(program.path());
    data::IniFile::write(config, settings::kSection, settings::kFolderKey, folder);
    settings::writeSetting(config, settings::kAdminPasswordKey, password);

    test::RecordingMessages messages;
    data::Frm_DataModule_Firma registry;
    registry.openRegistry(folder, password);
    {
        // After Ok, Browsing means the company was saved; otherwise the last message is printed
        // with the failure.
        admin::TFrm_Firma_Tanimlari screen(registry, program.path());
        screen.command(Command::Add)->trigger();
        auto* code = qobject_cast<QLineEdit*>(screen.properties()->editor("FIRMA_KODU"));
        code->setText("SUNUCU");
        QTest::keyClick(code, Qt::Key_Return);
        screen.command(Command::Ok)->trigger();
        ASSERT_EQ(screen.state(), admin::RegistryScreen::State::Browsing)
            << qPrintable(messages.lastText());
    }
    // Logging in as user 1 makes SUNUCU the active company, so its path can be read; the path must
    // keep the server prefix.
    ASSERT_EQ(registry.checkLogin("SUNUCU", "1", "1234"),
              data::Frm_DataModule_Firma::Login::Accepted);
    const QString path = registry.activeCompanyPath(folder);
    ASSERT_TRUE(path.startsWith("localhost:"));

    // Both stat results start zeroed. The new file's owner must equal the owner of the server's
    // security database, which shows the server itself wrote the copy.
    struct stat file {
    }, server{};
    ASSERT_EQ(::stat(QFile::encodeName(settings::localFilePath(path)).constData(), &file), 0);
    ASSERT_EQ(::stat("/var/lib/firebird/3.0/system/security3.fdb", &server), 0);
    EXPECT_EQ(file.st_uid, server.st_uid) << "the copy belongs to the server's account";

    data::Frm_DataModule company;
    company.connectTo(path, password);
    EXPECT_EQ(data::schema::companyVersion(company.IBDatabase), data::schema::kCompanyVersion);
    // A fresh company database holds a single account group.
    company.Tbl_Cari_Grup_Liste.open();
    EXPECT_EQ(company.Tbl_Cari_Grup_Liste.rowCount(), 1);
}
