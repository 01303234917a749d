#pragma once

#include "DefinitionLists.h"
#include "data/Frm_DataModule.h"
#include "reports/ReportAccess.h"
#include "ui/EntryScreen.h"

class QMenu;
class QMenuBar;
class QToolBar;

namespace ortelan::jobs {

// What the screen says when there is no account to record jobs for.
inline const QString kNoAccount =
    QStringLiteral("İş kartı eklenecek cari hesap kayıdı bulunumadı !");

// "İş Kartı": the machine work done for the one account Tbl_Is_Karti_Cari holds, a job a
// row. Every cell is written and read back as it is left, so the hours, amounts and names
// the database derives show at once; F2 keeps it all and locks every job of the account
// ("P") in the same commit, F3 undoes it all (an entry screen, IBTransaction1).
class TFrm_Is_Karti : public ui::EntryScreen {
    Q_OBJECT
  public:
    enum Command {
        Reopen = kOwnCommands,
        AddJob,
        DeleteJob,
        Worksites,
        WorkTypes,
        Machines,
        Materials,
        Suppliers,
        Print,
        Design,
        CancelSort,
        ChooseColumns,
    };
    static constexpr int S = kSeparator;

    // With the report module "Yazdır" prints; without it, it stays disabled.
    TFrm_Is_Karti(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                  const reports::ReportAccess& reports = {}, QWidget* parent = nullptr);
    ~TFrm_Is_Karti() override;

    QWidget* header() const { return header_; }
    QMenu* filterMenu() const { return filterMenu_; }

    // The ellipsis of a lookup cell: its list of definitions, then the cell's editor again
    // with the list's rows; nothing is written into the cell.
    void pickDefinition(const QString& field, Definitions kind);

  protected:
    void openData() override;
    void lockSaved(db::Query& lock) override;
    void closeData() override;

  private:
    std::vector<ui::GridColumn> columns();
    ui::GridColumn lookup(const QString& caption, const QString& field, int width,
                          db::Dataset* rows, const QString& text, Definitions kind,
                          bool withHeader);
    void buildCommands();
    void buildMenus();
    void buildToolbar();
    QWidget* buildHeader();
    void addJob();
    void reopenJob();
    void cancelSort();

    data::Frm_DataModule& dm_;
    reports::ReportAccess reports_;
    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* gridPopup_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QWidget* header_ = nullptr;
};

}  // namespace ortelan::jobs
