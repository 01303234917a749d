#pragma once

#include <QDialog>

#include "data/Frm_DataModule.h"
#include "ui/BandedGrid.h"
#include "ui/GridScreen.h"

namespace ortelan::jobs {

// The reference tables a job card picks from.
enum class Definitions { WorkTypes, Worksites, Machines, Materials, Suppliers };

// One of the small lists that keep those tables: a grid over the data module's dataset of
// its kind (the one the job cards' drop-down lists read, so they show what was done here
// once the list closes), rows written at once inside IBTransaction2, kept by "F2 Kaydet"
// or all undone by "F3 Vazgeç", the only ways out. F7 adds a row, F8 deletes one; the four
// keys reach the window whatever has the focus and whatever modifier is held.
class DefinitionList : public QDialog {
    Q_OBJECT
  public:
    enum Command { AddRow, DeleteRow, Save, Cancel };

    ~DefinitionList() override;

    ui::BandedGrid* grid() const { return grid_; }
    QAction* command(Command id) const { return commands_[id]; }

    void addRow();
    void deleteRow();
    void save();
    void cancel();

  protected:
    struct Design {
        QString caption;
        db::Dataset& rows;
        std::vector<ui::GridColumn> columns;  // the first is the name column
        bool postsNewRow;                     // else a new row is written when it is left or saved
        int width;
    };
    DefinitionList(data::Frm_DataModule& dm, Design design, QWidget* parent);

    void closeEvent(QCloseEvent* event) override;

  private:
    data::Frm_DataModule& dm_;
    db::Dataset& rows_;
    bool postsNewRow_;
    ui::GridBinding binding_;
    ui::BandedGrid* grid_ = nullptr;
    ui::Commands<Command> commands_;
    bool leaving_ = false;
};

class TFrm_Is_Tanimlari : public DefinitionList {
    Q_OBJECT
  public:
    explicit TFrm_Is_Tanimlari(data::Frm_DataModule& dm, QWidget* parent = nullptr);
};

// Only the worksites of the account whose job cards are open, and new ones belong to it.
class TFrm_Is_Yeri_Tanimlari : public DefinitionList {
    Q_OBJECT
  public:
    explicit TFrm_Is_Yeri_Tanimlari(data::Frm_DataModule& dm, QWidget* parent = nullptr);
};

class TFrm_Is_Makinalari : public DefinitionList {
    Q_OBJECT
  public:
    explicit TFrm_Is_Makinalari(data::Frm_DataModule& dm, QWidget* parent = nullptr);
};

class TFrm_Malzeme : public DefinitionList {
    Q_OBJECT
  public:
    explicit TFrm_Malzeme(data::Frm_DataModule& dm, QWidget* parent = nullptr);
};

class TFrm_Malzeme_Firma : public DefinitionList {
    Q_OBJECT
  public:
    explicit TFrm_Malzeme_Firma(data::Frm_DataModule& dm, QWidget* parent = nullptr);
};

// Shows the list of one kind modally and returns when it is closed.
void showDefinitions(Definitions kind, data::Frm_DataModule& dm, QWidget* parent);

}  // namespace ortelan::jobs
