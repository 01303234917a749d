#pragma once

#include <QDialog>

#include "data/Frm_DataModule_Firma.h"
#include "ui/BandedGrid.h"
#include "ui/GridBinding.h"
#include "ui/GridScreen.h"
#include "ui/PropertyGrid.h"

class QTabWidget;
class QVBoxLayout;

namespace ortelan::admin {

// What the users and the companies screens share: the registry's rows in a read-only list
// on one tab, the current row in a property list on the other, edited inside the registry
// transaction. "Tamam" checks the row and commits it, "İptal" rolls everything back, and
// "Kapat", the only way out, never leaves an edit pending: while adding or changing it asks
// whether to save, and answers as "Tamam" (Yes) or "İptal" (No).
class RegistryScreen : public QDialog {
    Q_OBJECT
  public:
    enum class Command { Add, Change, Delete, Close, Ok, Cancel };
    enum class State { Browsing, Adding, Changing };

    ~RegistryScreen() override;

    QAction* command(Command id) const { return commands_[id]; }
    State state() const { return state_; }
    QTabWidget* tabs() const { return tabs_; }
    ui::BandedGrid* list() const { return list_; }
    ui::PropertyGrid* properties() const { return properties_; }

  protected:
    struct Texts {
        QString caption;  // of the window
        QString listTab, detailTab, heading;
        QString add, change, remove;  // list buttons; no `remove`, no deletion
        QString nothingToChange;      // "Değiştir" on an empty list
        QString taken;                // the first field holds a value another row has
    };
    // `firstField` is the row focused for typing, and no two rows may share its value.
    RegistryScreen(data::Frm_DataModule_Firma& registry, db::Dataset& rows, const Texts& texts,
                   std::vector<ui::GridColumn> columns, std::vector<ui::PropertyRow> properties,
                   QString firstField, QWidget* parent);

    // Below the property list, above "Tamam" and "İptal".
    QVBoxLayout* detailLayout() const { return detailLayout_; }

    // Whether the row may be saved: says why not and focuses the row to correct.
    virtual bool checkRow() = 0;
    // Writes the checked row and commits the registry; false when it stopped and said why.
    virtual bool saveRow();
    // What a screen keeps beside the row (a typed password) is dropped: when an edit starts
    // and when it ends.
    virtual void forgetTyped() {}
    // Something typed that "Kapat" must not drop unasked.
    virtual bool hasChanges() const { return rows_.isEditing(); }
    // Whether the window may close once nothing is pending.
    virtual bool mayClose() { return true; }
    // "Sil" of the list; called only while browsing.
    virtual void removeCurrent() {}

    // The plain box of the old screens: no icon, the program's title.
    void say(const QString& text);
    // Whether a row other than the current one meets `condition` (SQL, with :VALUE bound to
    // `value`), uncommitted rows of this screen included.
    bool anotherRow(const QString& condition, const QVariant& value = {}) const;

    data::Frm_DataModule_Firma& registry_;
    db::Dataset& rows_;

    // Esc and the window system's close reject a dialog: here they do nothing.
    void reject() override {}

  private:
    void add();
    void change();
    bool ok();
    void cancel();
    void closeScreen();
    void edit(State state);
    void browse(const QVariant& id);
    void applyState();
    bool firstFieldTaken() const;
    QWidget* buildList(std::vector<ui::GridColumn> columns);
    QWidget* buildDetail(std::vector<ui::PropertyRow> properties);

    Texts texts_;
    QString firstField_;
    QVariant firstValue_;  // of the row being changed, as it was
    ui::Commands<Command> commands_;
    ui::GridBinding binding_;
    QTabWidget* tabs_ = nullptr;
    ui::BandedGrid* list_ = nullptr;
    ui::PropertyGrid* properties_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    State state_ = State::Browsing;
};

}  // namespace ortelan::admin
