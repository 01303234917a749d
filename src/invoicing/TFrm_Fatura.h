#pragma once

#include <QHash>
#include <memory>
#include <optional>

#include "data/Frm_DataModule.h"
#include "reports/ReportAccess.h"
#include "ui/EntryScreen.h"

class QMenu;
class QTabWidget;
class QToolBar;

namespace ortelan::ui {
class PropertyGrid;
}

namespace ortelan::invoicing {

// "Fatura Yazdır": sales invoices written, kept and printed. The header of the invoice on
// screen in a property list, its lines in the grid, every invoice in the list below them
// ("KESİLEN FATURALAR"), the accounts and the stock cards to pick from on two more tabs.
// Every edit is posted and read back at once: the database computes every amount and the
// number of a new invoice. The window stays open beside the other screens, so it works in
// a transaction of its own; F2 commits it and F3 rolls it back, both closing the window,
// and Esc asks first when there is unsaved work.
class TFrm_Fatura : public ui::EntryScreen {
    Q_OBJECT
  public:
    enum Command {
        NewInvoice = kOwnCommands,
        DeleteInvoice,
        QuickInvoice,
        AddLine,
        DeleteLine,
        Back,
        Settings,
        DefineStock,
        DefineAccount,
        PickAccount,
        PickStock,
        ShowLines,
        ChooseColumns,
        TemplateReports,
    };
    enum Tab { LinesTab, AccountsTab, StockTab };

    // Without the report module the print items stay disabled.
    TFrm_Fatura(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                const reports::ReportAccess& reports = {}, QWidget* parent = nullptr);
    ~TFrm_Fatura() override;

    ui::PropertyGrid* headerGrid() const { return headerGrid_; }
    ui::BandedGrid* invoiceList() const { return invoiceList_; }
    ui::BandedGrid* accountList() const { return accountList_; }
    ui::BandedGrid* stockList() const { return stockList_; }
    QTabWidget* tabs() const { return tabs_; }
    // The items of "Yazdır" by their caption, which names the document.
    QAction* printCommand(const QString& caption) const { return printCommands_.value(caption); }
    // A preset of "Filtre Uygula" by its caption ("Tarih : Bugün").
    QAction* preset(const QString& caption) const;
    QMenu* exportMenu() const { return exportMenu_; }
    bool hasUnsavedChanges() const { return unsaved_; }
    bool isQuickInvoice() const { return quick_; }

    // Esc, a change of company and the end of the program: unsaved work is saved or dropped
    // as the user answers, then the window closes. False when it stays open (its save failed
    // or an open editor holds a value it refuses).
    bool leave();

    void newInvoice(bool quick);
    void deleteInvoice();
    void addLine();
    void deleteLine();
    void pickAccount();
    void pickStock();
    void print(const QString& templateFile);

  protected:
    void openData() override;
    void lockSaved(db::Query&) override {}
    void afterSave() override;
    void closeData() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildCommands();
    void buildMenus();
    void buildToolbar();
    void buildHeader();
    void buildLists();
    void arrange();
    QWidget* pickTab(ui::BandedGrid* list,
                     std::initializer_list<std::pair<int, const char*>> buttons);
    void showTab(int index);
    void followHeader();
    bool hasInvoice();
    std::optional<double> askQuantity();
    void appendLine(const QVariant& stockCard, const std::optional<double>& quantity);
    void postHeader();
    void commitWork();
    void dropWork();
    void editSuggestions(const QString& file, QStringList& entries);
    void loadSuggestions();
    void saveSuggestions() const;

    data::Frm_DataModule& dm_;
    reports::ReportAccess reports_;
    ui::GridBinding listBinding_, accountBinding_, stockBinding_;
    ui::PropertyGrid* headerGrid_ = nullptr;
    ui::BandedGrid* invoiceList_ = nullptr;
    ui::BandedGrid* accountList_ = nullptr;
    ui::BandedGrid* stockList_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* printMenu_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QHash<QString, QAction*> printCommands_;
    // "Özel Kod" and "Özel Alan" offer what was typed before (Ayarlar/Ozel_Kod.ini, Ozel_Alan.ini).
    std::shared_ptr<QStringList> specialCodes_ = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> specialFields_ = std::make_shared<QStringList>();
    bool unsaved_ = false;
    bool quick_ = false;
};

}  // namespace ortelan::invoicing
