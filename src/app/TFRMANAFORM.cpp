/*
 * The program's main window: it builds the menu bar, large buttons, command tree, login panel and
 * a status bar with a clock, and sends each command to a method that opens a screen. The data
 * modules are created on the first show, run from the event loop, where the registry is opened and
 * the login panel gets its company list. login checks the panel's entries, connects the company
 * database and switches to the logged-in view, and every screen-opening method does nothing until
 * then. One ProgramNavigator per login, made on first need by screenContext, hands screens the
 * company module and report access; changing company and closing the window both let it close the
 * invoice window first and stop if it stays open.
 */
#include "TFRMANAFORM.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "LoginPanel.h"
#include "ProgramNavigator.h"
#include "accounts/TFrm_Cari_Arama.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "admin/TFrm_Firma_Tanimlari.h"
#include "admin/TFrm_Kullanici.h"
#include "data/Frm_DataModule.h"
#include "data/Frm_DataModule_Firma.h"
#include "data/OpenFailure.h"
#include "data/Settings.h"
#include "db/DbError.h"
#include "movements/TFrm_Hizli_Cari_Hareket.h"
#include "movements/TFrm_VadeListesi.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "services/FRMHAKKINDA.h"
#include "services/FrmOnlineYardim.h"
#include "ui/CapsLock.h"
#include "ui/Desktop.h"
#include "ui/GridBinding.h"
#include "ui/GridScreen.h"
#include "ui/MessageService.h"
#include "ui/PanelStatusBar.h"
#include "ui/Product.h"
#include "ui/Vendor.h"

namespace ortelan::app {

using ui::shortDate;

TFRMANAFORM::TFRMANAFORM(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(programFolder),
      configFile_(data::settings::configFile(programFolder)) {
    // The flags leave out the maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QApplication::applicationName());
    buildWindow();
    wireCommands();
    // Over the desktop's work area, and there it stays.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    ui::keepInPlace(this);
    ui::switchCapsLockOn();
    // Filtering the whole application lets the Menu key be seen in any child control; the
    // destructor removes the filter.
    qApp->installEventFilter(this);
    connect(&clock_, &QTimer::timeout, this, &TFRMANAFORM::tick);
    clock_.start(1000);
    // Fills the clock panel at once instead of after the first second.
    tick();
}

TFRMANAFORM::~TFRMANAFORM() { qApp->removeEventFilter(this); }

void TFRMANAFORM::buildWindow() {
    // Created first: the menu bar, large buttons, tree and popup are all filled from its actions.
    commands_ = new Commands(this);

    menuBar()->setNativeMenuBar(false);
    commands_->fillMenuBar(menuBar());
    largeButtons_ = addToolBar(QStringLiteral("Büyük Düğmeler"));
    largeButtons_->setMovable(false);
    largeButtons_->setFloatable(false);
    largeButtons_->setIconSize(QSize(28, 28));
    largeButtons_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    largeButtons_->setStyleSheet(QStringLiteral("QToolBar { padding-right: 10px; }"));
    commands_->fillLargeButtons(largeButtons_);
    setContextMenuPolicy(Qt::NoContextMenu);

    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    client->setPalette(QPalette(Qt::white));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    tree_ = new QTreeWidget(client);
    tree_->setFixedWidth(236);
    commands_->fillTree(tree_);
    rightPanel_ = new QLabel(product::kTitleLine, client);
    rightPanel_->setStyleSheet(
        QStringLiteral("color: #c8d3df; font-size: 28px; font-weight: bold;"));
    static_cast<QLabel*>(rightPanel_)->setAlignment(Qt::AlignCenter);
    row->addWidget(tree_);
    row->addWidget(rightPanel_, 1);
    column->addLayout(row, 1);
    // The login panel is given the settings file's default user password.
    loginPanel_ = new LoginPanel(data::settings::defaultUserPassword(configFile_), client);
    column->addStretch();
    column->addWidget(loginPanel_);
    setCentralWidget(client);

    // Panels 1 to 3 hold fixed texts fitted to their size, 5 and 6 are set by updateLoginPanels
    // and 8 is the clock that tick writes.
    statusBar_ = new ui::PanelStatusBar({185, 120, 120, 10, 100, 100, 250, 150}, this);
    setStatusBar(statusBar_);
    statusBar_->setPanelText(1, product::kTitleLine);
    statusBar_->setPanelText(2, ui::vendor::kWebAddress);
    statusBar_->setPanelText(3, ui::vendor::kSupportMail);
    for (int panel : {1, 2, 3}) statusBar_->fitPanelToText(panel);
    statusBar_->setPanelAlignment(8, Qt::AlignRight);

    popup_ = new QMenu(this);
    commands_->fillPopup(popup_);
}

void TFRMANAFORM::wireCommands() {
    // Each command runs through ui::runGuarded with this window as parent.
    auto on = [this](int code, auto slot) {
        connect(commands_->action(code), &QAction::triggered, this,
                [this, slot] { ui::runGuarded(this, slot); });
    };
    on(ProgramdanCikis, [this] { askToExit(); });
    on(CariHesaplar, [this] { openAccounts(); });
    on(TopluCariHareket, [this] { openQuickEntry(); });
    on(VadesiGelenler, [this] { openDueList(); });
    on(FaturaYazdir, [this] { openInvoice(); });
    on(IsKarti, [this] { openJobCards(); });
    on(IsKartiRaporlar, [this] { openJobReport(); });
    on(SirketDegistir, [this] { changeCompany(); });
    on(Kullanicilar, [this] { openUsers(); });
    on(SirketBilgisi, [this] { openCompanies(); });
    on(Hakkinda, [this] { services::FRMHAKKINDA::showModal(this); });
    on(OnlineYardim, [this] { services::FrmOnlineYardim::showModal(this); });
    on(YardimKonulari, [this] {
        ui::desktop().open(QUrl::fromLocalFile(programFolder_ + QStringLiteral("/Yardim.pdf")));
    });
    on(WebSayfasi, [] { ui::desktop().open(QUrl(ui::vendor::kWebUrl)); });
    on(EMailGonder, [] {
        ui::desktop().open(QUrl(QStringLiteral("mailto:") + ui::vendor::kSupportMail +
                                    QStringLiteral("?subject=") + ui::vendor::kMailSubject +
                                    QStringLiteral("&body="),
                                QUrl::TolerantMode));
    });
    on(ProgramKlasoru, [this] { openProgramFolder(); });
    connect(tree_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { commands_->activate(item); });
    // Cancel closes the window, which still goes through closeEvent.
    connect(loginPanel_, &LoginPanel::loginRequested, this,
            [this] { ui::runGuarded(this, [this] { login(); }); });
    connect(loginPanel_, &LoginPanel::cancelRequested, this, &QWidget::close);
}

void TFRMANAFORM::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // shownOnce_ keeps firstShow to a single run even when the window is hidden and shown again.
    if (shownOnce_) return;
    shownOnce_ = true;
    // Run from the event loop, not inside show(): a box it opens then runs inside the
    // main loop, and a quit from there (a termination signal) ends the program.
    QMetaObject::invokeMethod(this, &TFRMANAFORM::firstShow, Qt::QueuedConnection);
}

void TFRMANAFORM::firstShow() {
    // started_ is set on every way out of firstShow, including the early return and an exception.
    struct MarkStarted {
        bool& flag;
        ~MarkStarted() { flag = true; }
    } markStarted{started_};
    // Both modules must exist before the report module below is attached to the registry's company
    // table and the company's invoice header.
    registry_ = std::make_unique<data::Frm_DataModule_Firma>();
    company_ = std::make_unique<data::Frm_DataModule>();
    // Re-reads that follow other workstations' commits run from timers: their errors
    // are shown here, after the work that raised them has unwound.
    connect(company_.get(), &data::Frm_DataModule::backgroundError, this,
            [this](const db::DbError& e) { ui::reportLater(this, e); });
    reports_ = std::make_unique<reports::Frm_DataModule_Rapor>();
    reports_->setSettingsFolder(programFolder_ + QStringLiteral("/Ayarlar"));
    // Every document prints the company logged into; "Fatura_Yazi" spells the current invoice.
    reports_->Fr_Firma.attach(&registry_->Tbl_Firmalar);
    reports_->setInvoiceHeader(&company_->Tbl_Fatura_Ust);
    // Until a login succeeds only the login panel shows.
    showApplication(false);
    databaseFolder_ = data::settings::databaseFolder(configFile_);
    loginPanel_->companyBox()->setFocus();
    // The window still opens on a failure; with no companies listed no login can succeed.
    if (const auto problem = data::databaseFolderProblem(databaseFolder_, configFile_)) {
        ui::showException(this, *problem);
        return;
    }
    try {
        registry_->openRegistry(databaseFolder_, data::settings::adminPassword(configFile_),
                                data::settings::adminUser(configFile_));
        // The company list is filled only when the registry opened.
        loginPanel_->setCompanyCodes(registry_->companyCodes());
    } catch (const db::DbError& e) {
        ui::showException(this, data::explainRegistryFailure(databaseFolder_, configFile_, e));
    }
}

void TFRMANAFORM::showApplication(bool loggedIn) {
    // loggedIn_ gates every screen-opening method and the Menu-key popup.
    loggedIn_ = loggedIn;
    loginPanel_->setVisible(!loggedIn);
    largeButtons_->setVisible(loggedIn);
    menuBar()->setVisible(loggedIn);
    tree_->setVisible(loggedIn);
    rightPanel_->setVisible(loggedIn);
}

void TFRMANAFORM::login() {
    // With the user or password box empty, nothing happens and no message is shown.
    if (loginPanel_->userBox()->text().isEmpty() || loginPanel_->passwordBox()->text().isEmpty())
        return;
    const bool accepted = checkLogin();
    if (accepted) {
        try {
            // When the company database cannot be connected, the window stays in its logged-out
            // view.
            openCompany();
        } catch (const db::DbError& e) {
            ui::showException(this, data::explainCompanyFailure(registry_->activeCompanyCode(),
                                                                companyPath(), configFile_, e));
            return;
        }
        try {
            registry_->storeHashIfLegacy(loginPanel_->passwordBox()->text());
        } catch (const db::DbError& e) {
            ui::showDatabaseError(this, e);  // the login stands; the next one tries again
        }
        showApplication(true);
        updateLoginPanels();
        // Selects the tree item whose text equals the account command's text, searching the whole
        // tree.
        const auto items = tree_->findItems(commands_->action(CariHesaplar)->text(),
                                            Qt::MatchExactly | Qt::MatchRecursive);
        if (!items.isEmpty()) tree_->setCurrentItem(items.first());
        if (ui::askYesNo(
                this,
                QStringLiteral("Bugüne ait ödeme ve tahsilatlarınızı görmek istiyor musunuz ?")))
            openDueList();
        tree_->setFocus();
    }
    // Runs on every path that reaches it, so the status bar shows the registry's active company
    // and user even after a refused login.
    updateLoginPanels();
}

// Focus goes to the box the refusal points at: company, user, or otherwise the password.
bool TFRMANAFORM::checkLogin() {
    using Login = data::Frm_DataModule_Firma::Login;
    const Login login =
        registry_->checkLogin(loginPanel_->companyBox()->currentText(),
                              loginPanel_->userBox()->text(), loginPanel_->passwordBox()->text());
    if (login == Login::Accepted) return true;
    ui::showError(this, data::Frm_DataModule_Firma::refusalText(login));
    if (login == Login::WrongCompany)
        loginPanel_->companyBox()->setFocus();
    else if (login == Login::WrongUser)
        loginPanel_->userBox()->setFocus();
    else
        loginPanel_->passwordBox()->setFocus();
    return false;
}

QString TFRMANAFORM::companyPath() const { return registry_->activeCompanyPath(databaseFolder_); }

void TFRMANAFORM::openCompany() {
    company_->connectTo(companyPath(), data::settings::adminPassword(configFile_),
                        data::settings::adminUser(configFile_));
}

// Widths grow 10 per character over a base of 100: a code of 3 characters gives 130.
void TFRMANAFORM::updateLoginPanels() {
    const QString code = registry_->activeCompanyCode();
    const QString user = registry_->activeUserName();
    statusBar_->setPanelText(5, QStringLiteral("Aktif Firma: ") + code);
    statusBar_->setPanelWidth(5, 10 * int(code.size()) + 100);
    statusBar_->setPanelText(6, QStringLiteral("Kullanıcı: ") + user);
    statusBar_->setPanelWidth(6, 10 * int(user.size()) + 100);
}

// The invoice window goes first, asking about its unsaved work: it must not write to the
// next company, nor lose its work to a disconnection.
bool TFRMANAFORM::closeInvoice() { return !navigator_ || navigator_->closeInvoice(); }

void TFRMANAFORM::changeCompany() {
    // If the invoice window stays open, the company does not change.
    if (!closeInvoice()) return;
    navigator_.reset();  // the next login gets its own
    loginPanel_->clearEntries();
    // The registry tables are closed and reopened so the login panel lists the companies as they
    // now are.
    auto& reg = *registry_;
    reg.Tbl_Firma_Tanim.close();
    reg.Tbl_Kullanici.close();
    reg.Tbl_Firma_Tanim.open();
    reg.Tbl_Kullanici.open();
    loginPanel_->setCompanyCodes(data::Frm_DataModule_Firma::companyCodesOf(reg.Tbl_Firma_Tanim));
    showApplication(false);
    loginPanel_->companyBox()->setFocus();
}

void TFRMANAFORM::askToExit() {
    // close() goes through closeEvent, which may still refuse.
    if (ui::askYesNo(this, QStringLiteral("Programdan çıkmak istiyor musunuz ?"))) close();
}

void TFRMANAFORM::openProgramFolder() {
    // A line break the desktop shows, where the old text had a lone carriage return.
    ui::inform(this, QStringLiteral("Programın Çalıştığı Klasör :\n") + programFolder_ + u'/');
    ui::desktop().open(QUrl::fromLocalFile(programFolder_));
}

// One navigator for the active login: the invoice window it opens stays open beside the
// modal screens opened later.
ui::ScreenContext TFRMANAFORM::screenContext() {
    // Made on first need after a login; the context keeps the company code and user name of that
    // moment.
    if (!navigator_)
        navigator_ = std::make_unique<ProgramNavigator>(
            *company_,
            ui::ScreenContext{registry_->activeCompanyCode(), registry_->activeUserName(),
                              programFolder_},
            reportAccess());
    return navigator_->context();
}

// Report templates are read from the Rapor folder under the program folder.
reports::ReportAccess TFRMANAFORM::reportAccess() const {
    return {reports_.get(), &registry_->Tbl_Firmalar, programFolder_ + QStringLiteral("/Rapor")};
}

void TFRMANAFORM::openAccounts() {
    // Like every screen-opening method below, it does nothing while logged out.
    if (!loggedIn_) return;
    accounts::TFrm_Cari_Liste screen(*company_, screenContext(), reportAccess(), this);
    screen.exec();
}

void TFRMANAFORM::openDueList() {
    if (!loggedIn_) return;
    movements::TFrm_VadeListesi screen(*company_, screenContext(), reportAccess(), this);
    screen.exec();
}

// The account is picked first; leaving the search with Esc opens nothing.
void TFRMANAFORM::openJobCards() {
    // The context is taken before the search so the navigator exists; the picked account is read
    // from the current row of Tbl_Is_Karti_Cari.
    if (!loggedIn_) return;
    const ui::ScreenContext context = screenContext();
    accounts::TFrm_Cari_Arama search(*company_, accounts::TFrm_Cari_Arama::Mode::JobCards, this);
    search.exec();
    if (search.picked())
        context.navigator->openJobCards(this,
                                        company_->Tbl_Is_Karti_Cari.value(QStringLiteral("ID")));
}

void TFRMANAFORM::openJobReport() {
    if (!loggedIn_) return;
    const ui::ScreenContext context = screenContext();
    // No account is passed: the report opens on all accounts.
    context.navigator->openJobReport(this, {});
}

void TFRMANAFORM::openQuickEntry() {
    if (!loggedIn_) return;
    movements::TFrm_Hizli_Cari_Hareket screen(*company_, screenContext(), this);
    screen.exec();
}

void TFRMANAFORM::openInvoice() {
    if (!loggedIn_) return;
    // Called only to create navigator_ when there is none; the context itself is not needed here.
    screenContext();
    navigator_->openInvoice(this);
}

void TFRMANAFORM::openUsers() {
    if (!loggedIn_) return;
    admin::TFrm_Kullanici screen(*registry_, this);
    screen.exec();
}

void TFRMANAFORM::openCompanies() {
    if (!loggedIn_) return;
    admin::TFrm_Firma_Tanimlari screen(*registry_, programFolder_, this);
    screen.exec();
}

// Date and time in the right-aligned panel 8, renewed every second by clock_.
void TFRMANAFORM::tick() {
    statusBar_->setPanelText(8, shortDate(QDate::currentDate()) + QStringLiteral("  ") +
                                    ui::longTime(QTime::currentTime()));
}

void TFRMANAFORM::closeEvent(QCloseEvent* event) {
    // The close is ignored when the invoice window stays open.
    if (!closeInvoice()) {
        event->ignore();
        return;
    }
    clock_.stop();
    // The company module is absent when firstShow never ran; a disconnect error is shown but the
    // window still closes.
    if (company_) {
        try {
            company_->disconnectCompany();
        } catch (const db::DbError& e) {
            ui::showDatabaseError(this, e);
        }
    }
    QMainWindow::closeEvent(event);
}

bool TFRMANAFORM::eventFilter(QObject* watched, QEvent* event) {
    // Previewed before any control: the context-menu key opens the popup while logged in.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only key presses aimed at this window's widgets are taken.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu && widget &&
        widget->window() == this) {
        if (loggedIn_) popup_->popup(QCursor::pos());
        // The key is consumed even while logged out, so before login it does nothing.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace ortelan::app
