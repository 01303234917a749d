/*
 * Starts the main window on a temporary program folder whose configuration points at test
 * databases, and drives it the way a user would: through the login panel, the navigation tree, the
 * toolbar and the command actions. Messages and desktop openings go to recording objects that the
 * tests read back. Questions are answered from a queue filled before the step that asks them. A
 * command that opens a modal screen does not return until that screen closes, so the screen is
 * handled by a callback queued beforehand, through `onModal` or a zero-delay timer. Changes meant
 * to come from another workstation go through a separate connection and are committed before the
 * window reads them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "EventLoop.h"
#include "ModalSteps.h"
#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "accounts/TFrm_Cari_Arama.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "admin/TFrm_Firma_Tanimlari.h"
#include "admin/TFrm_Kullanici.h"
#include "app/LoginPanel.h"
#include "app/TFRMANAFORM.h"
#include "data/Frm_DataModule.h"
#include "data/Frm_DataModule_Firma.h"
#include "data/IniFile.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "jobs/TFrm_Is_Karti.h"
#include "jobs/TFrm_Is_Karti_Rapor.h"
#include "movements/TFrm_Hizli_Cari_Hareket.h"
#include "movements/TFrm_VadeListesi.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "ui/PanelStatusBar.h"

using namespace ortelan;
using app::TFRMANAFORM;

namespace {
// The first-show work runs from the event loop.
void showAndWait(TFRMANAFORM& window) {
    // The wait allows up to 60 s for the first-show work to finish.
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.hasStarted(); }, 60000));
}
}  // namespace

// A program folder whose configuration names a database folder with the registry and
// the DEMO company, and the main window started on it.
class MainWindowTest : public ::testing::Test {
  protected:
    // The window is declared last, so it is destroyed before the recorders, the program folder and
    // the databases it uses.
    test::TestDatabases dbs;
    QTemporaryDir programFolder;
    test::RecordingMessages messages;
    test::RecordingDesktop desktop;
    // Created only by `start`, so a test can change data first, or reset the window and start
    // again.
    std::unique_ptr<TFRMANAFORM> window;

    // Builds the registry and the DEMO company file, then writes the database folder into the
    // program's configuration. The window is not created here.
    void SetUp() override {
        dbs.newRegistry();
        test::TestDatabases::companyAt(data::settings::companyPath(dbs.folder(), "DEMO"));
        data::IniFile::write(data::settings::configFile(programFolder.path()), "DB_YOL",
                             "Veri Tabani Yol", dbs.folder());
    }

    // One account, "YILDIZ", in the DEMO company's first group.
    void addAccount() {
        // Committed through its own connection before the window starts. MIN(PR_ID) places the
        // account in the lowest-numbered group.
        auto demo = test::TestDatabases::connect(data::settings::companyPath(dbs.folder(), "DEMO"));
        db::Transaction tr(demo.get());
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) SELECT 1, "
                   "'120.001', 'YILDIZ', MIN(PR_ID) FROM CARI_GRUP");
        tr.commit();
    }

    void start() {
        window = std::make_unique<TFRMANAFORM>(programFolder.path());
        showAndWait(*window);
        QApplication::setActiveWindow(window.get());  // shortcuts need an active window
    }

    // Commits at once, so the window sees the change the next time it reads the registry.
    void registrySql(const QString& sql) {
        auto other = test::TestDatabases::connect(data::settings::registryPath(dbs.folder()));
        db::Transaction tr(other.get());
        test::exec(tr, sql);
        tr.commit();
    }

    // A successful login asks whether to see today's due items: No unless told otherwise.
    void typeLogin(const QString& company, const QString& user, const QString& password,
                   ui::Answer dueItems = ui::Answer::No) {
        // Queues one answer for the due-items question that only a successful login asks. The
        // queue is cleared afterwards, so an answer a failed login left unused cannot reach the
        // next step.
        auto* panel = window->loginPanel();
        panel->companyBox()->setEditText(company);
        panel->userBox()->setText(user);
        panel->passwordBox()->setText(password);
        messages.answers = {dueItems};
        panel->okButton()->click();
        messages.answers.clear();
    }

    // Returns the text of status bar panel `n`.
    QString panel(int n) const { return window->panels()->panelText(n); }
};

// Before login only the login panel shows. The company box lists the registry's single company,
// and panel 8 holds the date and time as dd.mm.yyyy, two spaces, hh:mm:ss.
TEST_F(MainWindowTest, StartsLoggedOutWithTheCompanyCodes) {
    start();
    EXPECT_EQ(window->windowTitle(), QCoreApplication::applicationName());
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_TRUE(window->loginPanel()->isVisible());
    EXPECT_FALSE(window->menuBar()->isVisible());
    EXPECT_FALSE(window->navigationTree()->isVisible());
    EXPECT_EQ(window->loginPanel()->companyBox()->count(), 1);
    EXPECT_EQ(window->loginPanel()->companyBox()->itemText(0), "DEMO");
    // The first-use label must end with the seeded user's password.
    EXPECT_TRUE(window->findChild<QWidget*>("firstUsePassword")
                    ->property("text")
                    .toString()
                    .endsWith(": 1234"));
    EXPECT_EQ(panel(1), "Dravik Ortelan Hesap Yönetim 1.0.2");
    EXPECT_TRUE(
        QRegularExpression(R"(^\d\d\.\d\d\.\d{4}  \d\d:\d\d:\d\d$)").match(panel(8)).hasMatch())
        << qPrintable(panel(8));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(MainWindowTest, LoginOutcomes) {
    // BOS has an empty DATA_YOL. The second user named "1" stores "ikinci", so the login is
    // refused: only the seeded "1" is compared.
    registrySql(
        "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, DATA_YOL) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
        "'BOS', '')");
    registrySql(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
        "'1', 'ikinci')");
    start();
    // Added by another workstation after start-up: not in the list, still found.
    registrySql(
        "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, DATA_YOL) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
        "'YENI', 'DEMO')");
    // An empty `message` means no box at all. The other messages are matched with `contains`,
    // because the database error is embedded in longer text.
    const struct {
        const char* name;
        QString company, user, password;
        QString message;  // empty: no box
        bool loggedIn;
    } cases[] = {
        {"empty user does nothing", "DEMO", "", "1234", "", false},
        {"empty password does nothing", "DEMO", "1", "", "", false},
        {"company code is case-sensitive", "demo", "1", "1234", "Yanlış Firma Kodu", false},
        {"unknown user", "DEMO", "2", "1234", "Yanlış Kullanıcı Adı", false},
        {"wrong password", "DEMO", "1", "12345", "Yanlış Şifre", false},
        {"the first of two users named 1 is compared", "DEMO", "1", "ikinci", "Yanlış Şifre",
         false},
        {"empty file name fails with the database's error", "BOS", "1", "1234", "I/O error", false},
        {"company added after start-up", "YENI", "1", "1234",
         "Bugüne ait ödeme ve tahsilatlarınızı görmek istiyor musunuz ?", true},
    };
    // Each case is typed on the same window. Only the last case logs in, so every earlier one
    // starts from the login panel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        typeLogin(c.company, c.user, c.password);
        EXPECT_EQ(window->isLoggedIn(), c.loggedIn);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.lastText());
        } else {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_TRUE(messages.lastText().contains(c.message)) << qPrintable(messages.lastText());
        }
    }
    // YENI points at the DEMO data, so after the final case its database is connected and panel 5
    // names YENI.
    EXPECT_TRUE(window->company()->IBDatabase.isConnected());
    EXPECT_EQ(panel(5), "Aktif Firma: YENI");
}

TEST_F(MainWindowTest, WrongPasswordStillShowsTheCompanyAndUserFound) {
    start();
    // A wrong password still fills panels 5 and 6. Each width is 10 per character plus 100: "DEMO"
    // gives 140 and "1" gives 110. The company database stays closed.
    typeLogin("DEMO", "1", "yanlis");
    EXPECT_EQ(messages.lastText(), "Yanlış Şifre");
    EXPECT_EQ(messages.shown.last().caption, "Uyarı");
    EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Error);
    EXPECT_EQ(panel(5), "Aktif Firma: DEMO");
    EXPECT_EQ(panel(6), "Kullanıcı: 1");
    EXPECT_EQ(window->panels()->panelWidth(5), 10 * 4 + 100);
    EXPECT_EQ(window->panels()->panelWidth(6), 10 * 1 + 100);
    EXPECT_FALSE(window->company()->IBDatabase.isConnected());
}

// Guessing is slowed down per user name: the fourth wrong password in a row waits 1 s,
// each further one twice as long up to 16 s; the answer stays "Yanlış Şifre", and the right
// password starts the count again.
TEST_F(MainWindowTest, RepeatedWrongPasswordsAreAnsweredEverSlower) {
    // `setPause` replaces the real wait with a recorder, so the test neither sleeps nor depends on
    // timing.
    start();
    std::vector<qint64> pauses;
    window->registry()->setPause(
        [&](std::chrono::milliseconds wait) { pauses.push_back(qint64(wait.count())); });
    // Nine wrong tries: the first three wait nothing, the fourth to eighth double from 1000 to
    // 16000, and the ninth is held at 16000.
    for (int i = 0; i < 9; ++i) typeLogin("DEMO", "1", "yanlis");
    EXPECT_EQ(messages.lastText(), "Yanlış Şifre");
    EXPECT_EQ(pauses, (std::vector<qint64>{1000, 2000, 4000, 8000, 16000, 16000}));
    typeLogin("DEMO", "2", "yanlis");
    EXPECT_EQ(pauses.size(), 6u) << "an unknown user is not a wrong password";
    // The right password resets the count. After changing company, one wrong try adds no pause.
    typeLogin("DEMO", "1", "1234");
    ASSERT_TRUE(window->isLoggedIn());
    window->commands()->action(app::SirketDegistir)->trigger();
    typeLogin("DEMO", "1", "yanlis");
    EXPECT_EQ(pauses.size(), 6u) << "counted again from the right password";
}

// A registry that cannot be read at login is a message like any command's, never an
// exception through Qt's signal machinery.
TEST_F(MainWindowTest, ARegistryLostAtLoginIsAMessage) {
    // With the registry disconnected, the login failure reaches the user as a message through the
    // event loop, and the login panel stays.
    start();
    window->registry()->IBDatabase.disconnect();
    typeLogin("DEMO", "1", "1234");
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_TRUE(window->loginPanel()->isVisible());
}

TEST_F(MainWindowTest, MissingCompanyFileKeepsTheLoginPanel) {
    // The company file is removed before start, so the login opens the registry but not the
    // company. The message gives the path, then the system's own error text.
    QFile::remove(data::settings::companyPath(dbs.folder(), "DEMO"));
    start();
    typeLogin("DEMO", "1", "1234");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith("DEMO firmasının veri tabanı dosyası bulunamadı: " +
                                               data::settings::companyPath(dbs.folder(), "DEMO")))
        << qPrintable(messages.lastText());
    EXPECT_TRUE(messages.lastText().contains("No such file")) << qPrintable(messages.lastText());
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_TRUE(window->loginPanel()->isVisible());
    EXPECT_FALSE(window->company()->IBDatabase.isConnected());
}

// Logging in with the plain text replaces it with a hash. A separate connection reads the result
// back.
TEST_F(MainWindowTest, LegacyPlainPasswordIsReplacedByItsHash) {
    registrySql("UPDATE KULLANICI SET SIFRE = 'eski' WHERE KULLANICI_ADI = '1'");
    start();
    typeLogin("DEMO", "1", "eski");
    ASSERT_TRUE(window->isLoggedIn()) << qPrintable(messages.lastText());
    auto other = test::TestDatabases::connect(data::settings::registryPath(dbs.folder()));
    db::Transaction tr(other.get());
    const QString stored =
        test::scalar(tr, "SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = '1'").toString();
    EXPECT_TRUE(data::isPasswordHash(stored));
    EXPECT_TRUE(data::checkPassword(stored, "eski").matches);
}

// IKINCI is added after the login, so it can only appear in the list if Şirket Değiştir rereads
// the registry.
TEST_F(MainWindowTest, ChangeCompanyRefillsTheListAndKeepsTheConnection) {
    start();
    typeLogin("DEMO", "1", "1234");
    ASSERT_TRUE(window->isLoggedIn());
    registrySql(
        "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, DATA_YOL) VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), "
        "'IKINCI', 'X')");

    window->commands()->action(app::SirketDegistir)->trigger();
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_TRUE(window->loginPanel()->isVisible());
    EXPECT_FALSE(window->menuBar()->isVisible());
    const QComboBox* box = window->loginPanel()->companyBox();
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), "IKINCI");
    // Şirket Değiştir empties the company and user boxes but keeps the old company connected, and
    // panel 5 unchanged, until the next login.
    EXPECT_TRUE(box->currentText().isEmpty());
    EXPECT_TRUE(window->loginPanel()->userBox()->text().isEmpty());
    EXPECT_TRUE(window->company()->IBDatabase.isConnected())
        << "the old company stays open until the next login";
    EXPECT_EQ(panel(5), "Aktif Firma: DEMO");

    // The next company is on the status bar as soon as it is open, under the due question.
    registrySql("UPDATE FIRMA_TANIM SET DATA_YOL = 'DEMO' WHERE FIRMA_KODU = 'IKINCI'");
    QString underTheQuestion;
    // The hook reads panel 5 while the due question is showing, which proves the panel is updated
    // before the question is asked.
    messages.onShow = [&](const ui::Message&) { underTheQuestion = panel(5); };
    typeLogin("IKINCI", "1", "1234");
    messages.onShow = {};
    ASSERT_TRUE(window->isLoggedIn());
    EXPECT_EQ(underTheQuestion, "Aktif Firma: IKINCI");
}

TEST_F(MainWindowTest, ExitAsksAndOnlyYesCloses) {
    start();
    messages.answers = {ui::Answer::No};
    // Esc asks before leaving, and No keeps the window open.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.lastText(), "Programdan çıkmak istiyor musunuz ?");
    EXPECT_EQ(messages.shown.last().buttons, ui::MessageButtons::YesNo);
    EXPECT_TRUE(window->isVisible());

    typeLogin("DEMO", "1", "1234");
    // After a login, Yes closes the window and also disconnects the company database.
    messages.answers = {ui::Answer::Yes};
    window->commands()->action(app::ProgramdanCikis)->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->company()->IBDatabase.isConnected()) << "closing disconnects";
}

TEST_F(MainWindowTest, TreeItemsWithoutACommandOpenNothing) {
    start();
    typeLogin("DEMO", "1", "1234");
    messages.shown.clear();  // the question about today's due items
    QTreeWidget* tree = window->navigationTree();
    // The root item and "Yardım" have no command: activating them must neither show a message nor
    // open anything.
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QTreeWidgetItem* help =
        tree->findItems("Yardım", Qt::MatchExactly | Qt::MatchRecursive).first();
    for (QTreeWidgetItem* item : {root, help}) {
        const QRect rect = tree->visualItemRect(item);
        // What a mouse sends: click, then the second press as a double click, then release.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_TRUE(item->isExpanded()) << qPrintable(item->text(0)) << " folded by a double click";
        // Emitting the signal directly stands for activation by Enter, which the mouse sequence
        // above does not cover.
        emit tree->itemActivated(item, 0);
    }
    EXPECT_TRUE(root->isExpanded() && help->isExpanded());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());

    QTreeWidgetItem* topics =
        tree->findItems("Yardım Konuları", Qt::MatchExactly | Qt::MatchRecursive).first();
    // "Yardım Konuları" opens the PDF lying in the program folder, through the desktop recorder.
    emit tree->itemActivated(topics, 0);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.first(), QUrl::fromLocalFile(programFolder.path() + "/Yardim.pdf"));
}

// "İş Kartı" picks its account through the search first: Esc there opens nothing, a pick
// opens that account's job cards.
TEST_F(MainWindowTest, JobCardsPickTheirAccountThroughTheSearch) {
    addAccount();
    start();
    typeLogin("DEMO", "1", "1234");
    QTreeWidgetItem* jobs = window->navigationTree()
                                ->findItems("İş Kartı", Qt::MatchExactly | Qt::MatchRecursive)
                                .first();
    // The account search comes first. Rejecting it leaves the job-card dataset closed.
    ASSERT_TRUE(jobs->flags() & Qt::ItemIsEnabled);
    QString opened;
    test::onModal<accounts::TFrm_Cari_Arama>(
        [&](accounts::TFrm_Cari_Arama& search) { search.reject(); });
    emit window->navigationTree()->itemActivated(jobs, 0);
    EXPECT_FALSE(window->company()->Tbl_Is_Karti_Cari.isOpen())
        << "Esc in the search opens no job cards";

    // The job-card handler is queued from inside the search so that it is ready when `pick` opens
    // the card. Its second callback closes the card with Cancel. The title carries the picked
    // account's UNVANI.
    test::onModal<accounts::TFrm_Cari_Arama>([&](accounts::TFrm_Cari_Arama& search) {
        test::onModal<jobs::TFrm_Is_Karti>(
            [&](jobs::TFrm_Is_Karti& screen) { opened = screen.windowTitle(); },
            [](jobs::TFrm_Is_Karti& screen) {
                screen.command(jobs::TFrm_Is_Karti::Cancel)->trigger();
            });
        search.pick();
    });
    // The command action takes the same route through the search as the tree item does.
    window->commands()->action(app::IsKarti)->trigger();
    EXPECT_EQ(opened, "İş Kartı - YILDIZ");

    QString report;
    test::onModal<jobs::TFrm_Is_Karti_Rapor>(
        [&](jobs::TFrm_Is_Karti_Rapor& screen) { report = screen.windowTitle(); });
    window->commands()->action(app::IsKartiRaporlar)->trigger();
    EXPECT_EQ(report, "İş Kartı Raporlar");
}

TEST_F(MainWindowTest, AccountsCommandShowsTheCompanysAccounts) {
    addAccount();
    start();
    typeLogin("DEMO", "1", "1234");
    int shown = -1;
    // The timer fires inside the modal's own event loop. If no account list is active, `shown`
    // keeps its -1 and the check fails.
    QTimer::singleShot(0, [&] {
        if (auto* list =
                qobject_cast<accounts::TFrm_Cari_Liste*>(QApplication::activeModalWidget())) {
            shown = list->grid()->dataset()->rowCount();
            list->reject();
        }
    });
    // The first toolbar action opens the account list, which holds the one account added above.
    window->findChild<QToolBar*>()->actions().first()->trigger();
    EXPECT_EQ(shown, 1) << "the DEMO accounts of the first group";
}

TEST_F(MainWindowTest, QuickEntryCommandOpensTheMovementsOfEveryAccount) {
    start();
    typeLogin("DEMO", "1", "1234");
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* quick = qobject_cast<movements::TFrm_Hizli_Cari_Hareket*>(
                QApplication::activeModalWidget())) {
            title = quick->windowTitle();
            quick->command(movements::MovementEntry::Cancel)->trigger();
        }
    });
    // The action is found by its text and must be enabled before it is triggered. Its screen is
    // closed with Cancel from inside the modal loop.
    QAction* command = nullptr;
    for (QAction* a : window->findChild<QToolBar*>()->actions())
        if (a->text() == "Toplu Cari Hareket Girişi") command = a;
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(title, "Cari Hareketler");
}

// "Vadesi Gelenler" after a login answered Yes, and from the navigation; either way with the
// report module, and the shared dataset closed behind it.
TEST_F(MainWindowTest, DueListOpensOnYesAfterLoginAndFromTheNavigation) {
    start();
    int opened = 0;
    // Queues a fresh check before each opening, since a zero-delay timer fires only once. Each
    // check counts the list, asserts that its dataset is open and that preview is available, then
    // rejects it.
    auto onDueList = [&] {
        QTimer::singleShot(0, [&] {
            auto* list =
                qobject_cast<movements::TFrm_VadeListesi*>(QApplication::activeModalWidget());
            if (!list) return;
            ++opened;
            EXPECT_EQ(list->windowTitle(), "Vadesi Gelenler");
            EXPECT_TRUE(window->company()->Tbl_Vade_Listesi.isOpen());
            EXPECT_TRUE(list->command(movements::TFrm_VadeListesi::Command::Preview)->isEnabled())
                << "it prints through the report module";
            list->reject();
        });
    };
    onDueList();
    // Answering Yes to the due question opens the list once. The question is the only message.
    typeLogin("DEMO", "1", "1234", ui::Answer::Yes);
    ASSERT_TRUE(window->isLoggedIn());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.lastText(), "Bugüne ait ödeme ve tahsilatlarınızı görmek istiyor musunuz ?");
    EXPECT_EQ(messages.shown.last().caption, "Uyarı");
    EXPECT_EQ(messages.shown.last().buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Information);
    EXPECT_EQ(opened, 1);

    QTreeWidget* tree = window->navigationTree();
    QTreeWidgetItem* item =
        tree->findItems("Vadesi Gelenler", Qt::MatchExactly | Qt::MatchRecursive).first();
    EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled);
    // Opening from the tree counts a second time. Once the list is rejected, the shared dataset is
    // closed.
    onDueList();
    emit tree->itemActivated(item, 0);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(window->company()->Tbl_Vade_Listesi.isOpen()) << "closed with the list";
}

// After login (wider status texts, the large buttons) the window still fits a 1024 × 768
// work area, and large buttons that do not fit go to the bar's extension menu.
TEST_F(MainWindowTest, FitsAnXgaScreenAndOverflowingButtonsGoToTheExtensionMenu) {
    start();
    typeLogin("DEMO", "1", "1234");
    ASSERT_TRUE(window->isLoggedIn());
    // Letting the layout settle after the login text and the large buttons appear, before the size
    // hints are read.
    QApplication::processEvents();
    EXPECT_LE(window->minimumSizeHint().width(), 1024);
    EXPECT_LE(window->minimumSizeHint().height(), 768);
    window->resize(1024, 768);
    EXPECT_TRUE(test::waitUntil([&] { return window->width() == 1024; }));

    auto* bar = window->findChild<QToolBar*>();
    ASSERT_TRUE(bar);
    // Capping the bar at 400 pixels forces an overflow. The extension button is found by the
    // object name Qt gives it, and the exit button must be hidden rather than cut off.
    bar->setMaximumWidth(400);
    auto* extension = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_TRUE(extension);
    ASSERT_TRUE(QTest::qWaitFor([&] { return extension->isVisible(); }, 5000))
        << "no extension menu";
    QWidget* exitButton = bar->widgetForAction(window->commands()->action(app::ProgramdanCikis));
    EXPECT_FALSE(exitButton && exitButton->isVisible())
        << "an overflowing button stays on the bar, cut off";
}

TEST_F(MainWindowTest, ContextMenuKeyOpensThePopupOnlyWhenLoggedIn) {
    start();
    // Before login the context-menu key does nothing. After login it opens the popup from the
    // tree, and the test hides the popup again.
    QTest::keyClick(window->loginPanel()->userBox(), Qt::Key_Menu);
    EXPECT_FALSE(window->popupMenu()->isVisible());
    typeLogin("DEMO", "1", "1234");
    QTest::keyClick(window->navigationTree(), Qt::Key_Menu);
    EXPECT_TRUE(window->popupMenu()->isVisible());
    window->popupMenu()->hide();
}

TEST_F(MainWindowTest, DesktopCommandsOpenTheirTargets) {
    start();
    typeLogin("DEMO", "1", "1234");
    // The mail command opens a mailto link with a fixed subject. The folder command first shows
    // the folder path with a trailing slash, then opens the folder, so the folder is the second
    // opening.
    window->commands()->action(app::EMailGonder)->trigger();
    window->commands()->action(app::ProgramKlasoru)->trigger();
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[0].scheme(), "mailto");
    EXPECT_TRUE(desktop.opened[0].toString().contains(
        "subject=Dravik Yazilim Ortelan 1.0.1 hakkinda...&body="))
        << qPrintable(desktop.opened[0].toString());
    EXPECT_EQ(messages.lastText(), "Programın Çalıştığı Klasör :\n" + programFolder.path() + "/");
    EXPECT_EQ(messages.shown.last().caption, "Bilgi");
    EXPECT_EQ(desktop.opened[1], QUrl::fromLocalFile(programFolder.path()));
}

namespace {

// Another program holding a database file open: isql, attached through the embedded engine.
class HeldByAnotherProgram {
  public:
    // Starts isql on the file and sends a query that echoes a marker. Reading stops when the
    // marker arrives or when 60 s pass without output, and `attached` records which of the two
    // happened.
    explicit HeldByAnotherProgram(const QString& path) {
        isql_.start("isql-fb", {"-q", "-user", "SYSDBA", "-password", "masterkey", path});
        isql_.write("SELECT 'BAGLANDI' FROM RDB$DATABASE;\n");
        QByteArray out;
        while (!out.contains("BAGLANDI") && isql_.waitForReadyRead(60000)) out += isql_.readAll();
        attached = out.contains("BAGLANDI");
    }
    // Closing isql's input lets it end by itself. It is killed only if it is still running after
    // 30 s.
    ~HeldByAnotherProgram() {
        isql_.closeWriteChannel();
        if (!isql_.waitForFinished(30000)) isql_.kill();
    }
    bool attached = false;

  private:
    QProcess isql_;
};

}  // namespace

// Each failure names what to fix in Turkish first, then gives the database's own text.
TEST(MainWindowStart, StartupFailuresSayWhatToFix) {
    // No registry is created here, so the "registry missing" case must come before the cases that
    // write a file at the registry path.
    test::TestDatabases dbs;
    const QString folder = dbs.folder();
    const QString registry = data::settings::registryPath(folder);
    const struct {
        const char* name;
        QString setting;
        std::function<void()> prepare;
        QString begins;
        // An empty `databaseText` makes the `contains` check pass for any message.
        QString databaseText;  // empty: the database is not asked
    } cases[] = {
        {"no folder configured", "", [] {}, "Veri tabanı klasörü ayarlanmamış.", ""},
        {"folder missing", "/yok/ortelan", [] {}, "Veri tabanı klasörü bulunamadı: /yok/ortelan",
         ""},
        {"drive letter of an older installation", "C:\\Program Files\\Ortelan", [] {},
         "Veri tabanı klasörü bulunamadı: C:\\Program Files\\Ortelan", ""},
        {"registry missing", folder, [] {}, "Firma listesi veri tabanı bulunamadı: " + registry,
         "No such file"},
        {"registry is no database", folder,
         [&] {
             // 20000 bytes of 'x' give a file that exists but is not a database.
             QFile f(registry);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(20000, 'x'));
         },
         "Firma listesi veri tabanı bozuk ya da eksik: " + registry, "not a valid database"},
        {"registry without its tables", folder,
         [&] { QFile::remove(registry), test::TestDatabases::companyAt(registry); },
         "Firma listesi veri tabanı bozuk ya da eksik: " + registry, "Table unknown"},
        {"server unreachable", "localhost/1:" + folder, [] {},
         "Veri tabanı sunucusuna ulaşılamadı: localhost/1", "Unable to complete network request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir programFolder;
        data::IniFile::write(data::settings::configFile(programFolder.path()), "DB_YOL",
                             "Veri Tabani Yol", c.setting);
        c.prepare();
        test::RecordingMessages messages;
        TFRMANAFORM window(programFolder.path());
        showAndWait(window);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.lastText().startsWith(c.begins)) << qPrintable(messages.lastText());
        EXPECT_TRUE(messages.lastText().contains(c.databaseText))
            << qPrintable(messages.lastText());
        EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Error);
        // After any start-up error the window stays open with one error message.
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(MainWindowTest, AnotherProgramOnTheSameFilesIsNamedWithTheServerAdvice) {
    {
        // isql holds the registry, so start-up itself fails with the server advice and the
        // engine's text. The braces end isql before the window is rebuilt.
        HeldByAnotherProgram isql(data::settings::registryPath(dbs.folder()));
        ASSERT_TRUE(isql.attached);
        start();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.lastText().startsWith(
            "Firma listesi veri tabanı başka bir program tarafından kullanılıyor"))
            << qPrintable(messages.lastText());
        EXPECT_TRUE(messages.lastText().contains("sunucu üzerinden"));
        EXPECT_TRUE(messages.lastText().contains("Database already opened with engine instance"));
    }
    // The window is rebuilt on a free registry. This time isql holds the DEMO file, and the login
    // is refused with that file's path.
    window.reset();
    messages.shown.clear();
    start();
    HeldByAnotherProgram isql(data::settings::companyPath(dbs.folder(), "DEMO"));
    ASSERT_TRUE(isql.attached);
    typeLogin("DEMO", "1", "1234");
    EXPECT_FALSE(window->isLoggedIn());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(
        "DEMO firmasının veri tabanı dosyası başka bir program tarafından kullanılıyor: " +
        data::settings::companyPath(dbs.folder(), "DEMO")))
        << qPrintable(messages.lastText());
    EXPECT_TRUE(messages.lastText().contains("sunucu üzerinden"));
}

TEST(MainWindowStart, MissingRegistryShowsTheErrorAndStillOpens) {
    QTemporaryDir programFolder, emptyFolder;
    data::IniFile::write(data::settings::configFile(programFolder.path()), "DB_YOL",
                         "Veri Tabani Yol", emptyFolder.path());
    test::RecordingMessages messages;
    TFRMANAFORM window(programFolder.path());
    showAndWait(window);
    ASSERT_EQ(messages.shown.size(), 1);
    // A folder without the registry gives a message naming the registry file. The window still
    // opens, with an empty company list.
    EXPECT_TRUE(messages.lastText().contains("FIRMA.FDB")) << qPrintable(messages.lastText());
    EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Error);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.loginPanel()->companyBox()->count(), 0);
}

TEST_F(MainWindowTest, LoginKeysMoveBetweenTheBoxesAndEnterLogsIn) {
    start();
    auto* panel = window->loginPanel();
    QWidget* company = panel->companyBox()->lineEdit();
    const struct {
        QWidget* from;
        Qt::Key key;
        QWidget* to;
    } moves[] = {
        {company, Qt::Key_Return, panel->userBox()},
        {panel->userBox(), Qt::Key_Down, panel->passwordBox()},
        {panel->userBox(), Qt::Key_Return, panel->passwordBox()},
        {panel->userBox(), Qt::Key_Up, panel->companyBox()},
        {panel->passwordBox(), Qt::Key_Up, panel->userBox()},
    };
    for (const auto& m : moves) {
        // Focus may land on a child such as the combo box's line edit, so either the target or a
        // widget whose parent is the target is accepted.
        m.from->setFocus();
        QTest::keyClick(m.from, m.key);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == m.to || (focused && focused->parentWidget() == m.to))
            << qPrintable(m.from->objectName()) << " key " << m.key;
    }
    // Return in the password box logs in the same way the OK button does.
    panel->companyBox()->setEditText("DEMO");
    panel->userBox()->setText("1");
    panel->passwordBox()->setText("1234");
    messages.answers = {ui::Answer::No};  // today's due items
    QTest::keyClick(panel->passwordBox(), Qt::Key_Return);
    EXPECT_TRUE(window->isLoggedIn());
}

TEST_F(MainWindowTest, CancelOnTheLoginPanelClosesWithoutAsking) {
    start();
    // Cancel on the login panel closes the window without the exit question.
    window->loginPanel()->cancelButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(MainWindowTest, ReportsPrintTheCompanyLoggedInto) {
    // IKINCI shares the DEMO data file but has its own UNVANI. The report therefore shows that the
    // company fields come from the registry row of the company logged into.
    registrySql(
        "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) VALUES "
        "(GEN_ID(GEN_FIRMA_TANIM_ID, 1), 'IKINCI', "
        "'İKİNCİ HAFRİYAT A.Ş.', 'DEMO')");
    start();
    typeLogin("IKINCI", "1", "1234");
    ASSERT_TRUE(window->isLoggedIn());
    QFile file(programFolder.filePath("Firma.fr3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A minimal template with one title band and one text item bound to the company's UNVANI, so
    // the single prepared page holds exactly one item.
    file.write(
        R"(<report><band kind="reportTitle" height="10"><text w="100" h="10">[Fr_Firma."UNVANI"]</text></band></report>)");
    file.close();
    ASSERT_TRUE(window->reports()->loadTemplate(file.fileName()));
    const auto& pages = window->reports()->prepareReport().pages;
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].itemCount(), 1);
    EXPECT_EQ(pages[0].item(0).text, "İKİNCİ HAFRİYAT A.Ş.");
}

// "Şirket Bilgisi" adds a company with a database of its own; after "Şirket Değiştir" it is
// offered at the login and opens empty, with its one group. "Kullanıcılar" opens the users.
TEST_F(MainWindowTest, ACompanyAddedHereCanBeLoggedIntoAfterChangingCompany) {
    // Creates the folder and the template database that a newly added company's database is made
    // from.
    QDir().mkpath(dbs.folder() + "/Bos_Data");
    test::TestDatabases::companyAt(data::settings::templatePath(dbs.folder()));
    start();
    typeLogin("DEMO", "1", "1234");
    ASSERT_TRUE(window->isLoggedIn());
    using Command = admin::RegistryScreen::Command;
    QString usersTitle;
    // Kullanıcılar opens the users screen, which the callback closes with Kapat after reading its
    // title.
    test::onModal<admin::TFrm_Kullanici>([&](admin::TFrm_Kullanici& users) {
        usersTitle = users.windowTitle();
        users.command(Command::Close)->trigger();
    });
    window->commands()->action(app::Kullanicilar)->trigger();
    EXPECT_EQ(usersTitle, "Kullanıcı Bilgisi");

    QTreeWidget* tree = window->navigationTree();
    QTreeWidgetItem* item =
        tree->findItems("Şirket Bilgisi", Qt::MatchExactly | Qt::MatchRecursive).first();
    ASSERT_TRUE(item->flags() & Qt::ItemIsEnabled);
    // Inside the modal, the callback adds ORNEK, confirms the code field with Return, saves with
    // Ok and closes with Kapat, so no modal is left afterwards.
    test::onModal<admin::TFrm_Firma_Tanimlari>([&](admin::TFrm_Firma_Tanimlari& companies) {
        companies.command(Command::Add)->trigger();
        auto* code = qobject_cast<QLineEdit*>(companies.properties()->editor("FIRMA_KODU"));
        code->setText("ORNEK");
        QTest::keyClick(code, Qt::Key_Return);
        companies.command(Command::Ok)->trigger();
        companies.command(Command::Close)->trigger();
    });
    emit tree->itemActivated(item, 0);
    EXPECT_FALSE(QApplication::activeModalWidget()) << "closed by Kapat";

    window->commands()->action(app::SirketDegistir)->trigger();
    // After Şirket Değiştir the new company sits second in the list.
    EXPECT_EQ(window->loginPanel()->companyBox()->findText("ORNEK"), 1);
    typeLogin("ORNEK", "1", "1234");
    ASSERT_TRUE(window->isLoggedIn()) << qPrintable(messages.lastText());
    EXPECT_EQ(panel(5), "Aktif Firma: ORNEK");
    // Inside the account list, the new company shows no accounts, and its group table holds a
    // single group.
    int accounts = -1, groups = -1;
    QTimer::singleShot(0, [&] {
        if (auto* list =
                qobject_cast<accounts::TFrm_Cari_Liste*>(QApplication::activeModalWidget())) {
            accounts = list->grid()->dataset()->rowCount();
            groups = window->company()->Tbl_Cari_Grup_Liste.rowCount();
            list->reject();
        }
    });
    window->commands()->action(app::CariHesaplar)->trigger();
    EXPECT_EQ(accounts, 0);
    EXPECT_EQ(groups, 1);
}
