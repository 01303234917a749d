// The invoice window inside the program: one window from "Fatura Yazdır", closed with its
// question before the company changes; and the invoices printed from the command line.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextStream>

#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "app/LoginPanel.h"
#include "app/ProgramNavigator.h"
#include "app/ReportCommand.h"
#include "app/TFRMANAFORM.h"
#include "data/DatabaseSetup.h"
#include "data/Frm_DataModule.h"
#include "data/IniFile.h"
#include "data/Settings.h"
#include "ui/PropertyGrid.h"

using namespace ortelan;
using invoicing::TFrm_Fatura;

// A program folder whose configuration names a database folder with the registry and the
// DEMO company and its sample invoice 125.
class InvoiceProgramTest : public ::testing::Test {
  protected:
    // Holds the registry and the company databases for the whole test.
    test::TestDatabases dbs;
    // Stands in as the program folder: configuration, settings and report templates live under it.
    QTemporaryDir program;
    test::RecordingMessages messages;
    QString company;

    // The setup connection lives only inside the braces, so it is destroyed before any test opens
    // the company. The demo script gives DEMO its sample invoice 125 and its counter.
    void SetUp() override {
        dbs.newRegistry();
        company = test::TestDatabases::companyAt(data::settings::companyPath(dbs.folder(), "DEMO"));
        {
            auto setup = test::TestDatabases::connect(company);
            data::setup::runScript(*setup, QStringLiteral(":/sql/demo_company.sql"));
        }
        // The configuration file names the database folder, which is how the program finds the
        // registry and DEMO.
        data::IniFile::write(data::settings::configFile(program.path()), "DB_YOL",
                             "Veri Tabani Yol", dbs.folder());
        QDir(program.path()).mkpath("Ayarlar");
        QDir(program.path()).mkpath("Rapor");
        // Printing looks for templates under Rapor, so every .fr3 template is copied there.
        for (const QString& name : QDir(ORTELAN_TEMPLATE_DIR).entryList({"*.fr3"}))
            QFile::copy(QDir(ORTELAN_TEMPLATE_DIR).filePath(name),
                        program.filePath("Rapor/" + name));
    }

    // Each call opens its own connection and transaction. It therefore reads only what has been
    // committed, never the window's unsaved work.
    QVariant committed(const QString& sql) {
        auto check = test::TestDatabases::connect(company);
        db::Transaction tr(check.get());
        return test::scalar(tr, sql);
    }
};

TEST_F(InvoiceProgramTest, OneWindowThatClosesWithItsQuestionBeforeTheCompanyChanges) {
    app::TFRMANAFORM window(program.path());
    window.show();
    // Start-up may take a while; the test waits up to 60 seconds for it before logging in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.hasStarted(); }, 60000));
    window.loginPanel()->companyBox()->setEditText("DEMO");
    window.loginPanel()->userBox()->setText("1");
    window.loginPanel()->passwordBox()->setText("1234");
    // The first question after login is about today's due items. Answering No lets the login
    // finish without opening them.
    messages.answers = {ui::Answer::No};  // today's due items
    window.login();
    ASSERT_TRUE(window.isLoggedIn());

    QAction* command = window.commands()->action(app::FaturaYazdir);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    TFrm_Fatura* invoice = window.navigator()->invoiceWindow();
    ASSERT_TRUE(invoice && invoice->isVisible());
    EXPECT_FALSE(invoice->isModal()) << "the main window stays usable";
    // A second trigger must not open another window. The two checks below compare the pointer and
    // count the TFrm_Fatura children.
    command->trigger();
    EXPECT_EQ(window.navigator()->invoiceWindow(), invoice)
        << "a second command brings the same window forward";
    EXPECT_EQ(window.findChildren<TFrm_Fatura*>().size(), 1);

    invoice->command(TFrm_Fatura::NewInvoice)->trigger();
    auto* title = qobject_cast<QLineEdit*>(invoice->headerGrid()->editor("UNVANI"));
    title->setText("SON DAKİKA");
    QTest::keyClick(title, Qt::Key_Return);
    messages.shown.clear();
    messages.answers = {ui::Answer::Yes};
    // Changing company with an unsaved title asks one save question. Answering Yes commits invoice
    // 126 before the window goes, which the last check reads back through a fresh connection.
    window.commands()->action(app::SirketDegistir)->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.lastText(), "Yaptığınız değişiklikleri kaydetmek istiyor musunuz?");
    EXPECT_FALSE(window.isLoggedIn());
    EXPECT_TRUE(window.findChildren<TFrm_Fatura*>().isEmpty());
    EXPECT_EQ(committed("SELECT UNVANI FROM SATIS_FATURASI_UST WHERE EVRAK_NO = '126'").toString(),
              "SON DAKİKA");
}

TEST_F(InvoiceProgramTest, ReportCommandPrintsAnyOfTheSevenByInvoiceNumber) {
    // The password reaches the report command through this environment variable. It is removed
    // again at the end of the test.
    qputenv("ORTELAN_SIFRE", "1234");
    QTemporaryDir out;
    QString errors;
    // Clears the error text before each run and adds company DEMO and user 1 to the given
    // arguments. The callback passed last returns std::nullopt.
    auto run = [&](const QStringList& arguments) {
        errors.clear();
        QTextStream stream(&errors);
        return app::runReportCommand(QStringList{"--company", "DEMO", "--user", "1"} + arguments,
                                     program.path(), stream, [] { return std::nullopt; });
    };
    const QString pdf = out.filePath("fatura.pdf");
    ASSERT_EQ(run({"--template", "Fatura_Grafik", "--invoice", "125", "--out", pdf}), 0)
        << errors.toStdString();
    QProcess text;
    // pdftotext with -layout turns the PDF into plain text, so the customer name and the total in
    // words can be searched.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("GÜNEŞ KONUT YAPI KOOPERATİFİ"));
    EXPECT_TRUE(printed.contains("Yalnız:"));
    EXPECT_TRUE(printed.contains(".YTL /")) << printed.toStdString();

    // The template may be named by its menu caption as well as its file name.
    EXPECT_EQ(run({"--template", "İrsaliye (Grafik)", "--invoice", "125", "--out",
                   out.filePath("irsaliye.txt")}),
              0)
        << "by its menu caption too";
    // An unknown invoice number ends with exit code 1 and names the number in the errors.
    EXPECT_EQ(
        run({"--template", "Fatura_Grafik", "--invoice", "999", "--out", out.filePath("yok.pdf")}),
        1);
    EXPECT_EQ(errors.trimmed(), "Fatura bulunamadı: 999");
    // Exit code 2 covers wrong arguments: a missing --invoice, or an --account given alongside it.
    EXPECT_EQ(run({"--template", "Fatura_Grafik", "--out", out.filePath("yok.pdf")}), 2);
    EXPECT_EQ(errors.trimmed(), "\"Fatura_Grafik\" raporu --invoice EVRAK_NO ile alınır.");
    EXPECT_EQ(run({"--template", "Fatura_Grafik", "--invoice", "125", "--account", "120.001",
                   "--out", out.filePath("x.pdf")}),
              2);
    // A run that fails writes no output file.
    EXPECT_FALSE(QFile::exists(out.filePath("yok.pdf")));
    // Printing from the command line leaves DEMO's counter at 125.
    EXPECT_EQ(committed("SELECT FATURA_NO FROM TANIMLAR").toInt(), 125)
        << "printing numbers nothing";
    qunsetenv("ORTELAN_SIFRE");
}
