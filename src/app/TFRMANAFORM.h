#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "Commands.h"
#include "ui/GridScreen.h"

class QMenu;
class QTreeWidget;
class QToolBar;

namespace ortelan::data {
class Frm_DataModule;
class Frm_DataModule_Firma;
}  // namespace ortelan::data

namespace ortelan::reports {
class Frm_DataModule_Rapor;
struct ReportAccess;
}  // namespace ortelan::reports

namespace ortelan::ui {
class PanelStatusBar;
struct ScreenContext;
}  // namespace ortelan::ui

namespace ortelan::app {

class LoginPanel;
class ProgramNavigator;

// The one main window: login band before login, navigation after it, a status bar
// of eight panels with a clock, and the data modules created at its first show.
class TFRMANAFORM : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFRMANAFORM(const QString& programFolder, QWidget* parent = nullptr);
    ~TFRMANAFORM() override;

    void login();
    void changeCompany();
    void askToExit();
    bool isLoggedIn() const { return loggedIn_; }
    // The first-show work (data modules, registry, company codes) is done, whatever its outcome.
    bool hasStarted() const { return started_; }

    const QString& databaseFolder() const { return databaseFolder_; }
    data::Frm_DataModule_Firma* registry() const { return registry_.get(); }
    data::Frm_DataModule* company() const { return company_.get(); }
    reports::Frm_DataModule_Rapor* reports() const { return reports_.get(); }
    Commands* commands() const { return commands_; }
    ProgramNavigator* navigator() const { return navigator_.get(); }
    LoginPanel* loginPanel() const { return loginPanel_; }
    QTreeWidget* navigationTree() const { return tree_; }
    QMenu* popupMenu() const { return popup_; }
    ui::PanelStatusBar* panels() const { return statusBar_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildWindow();
    void wireCommands();
    void firstShow();
    void showApplication(bool loggedIn);
    bool checkLogin();
    void openCompany();
    QString companyPath() const;
    void updateLoginPanels();
    void tick();
    void openAccounts();
    void openQuickEntry();
    void openDueList();
    void openInvoice();
    bool closeInvoice();
    void openUsers();
    void openCompanies();
    void openJobCards();
    void openJobReport();
    // What the screens opened from here are given: the login, the program folder, and
    // the report module with the company logged into.
    ui::ScreenContext screenContext();
    reports::ReportAccess reportAccess() const;
    void openProgramFolder();

    QString programFolder_;
    QString configFile_;
    QString databaseFolder_;
    std::unique_ptr<data::Frm_DataModule_Firma> registry_;
    std::unique_ptr<data::Frm_DataModule> company_;
    std::unique_ptr<reports::Frm_DataModule_Rapor> reports_;
    std::unique_ptr<ProgramNavigator> navigator_;

    Commands* commands_ = nullptr;
    QToolBar* largeButtons_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QWidget* rightPanel_ = nullptr;
    LoginPanel* loginPanel_ = nullptr;
    QMenu* popup_ = nullptr;
    ui::PanelStatusBar* statusBar_ = nullptr;
    QTimer clock_;
    bool shownOnce_ = false;
    bool loggedIn_ = false;
    bool started_ = false;
};

}  // namespace ortelan::app
