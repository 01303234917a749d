#pragma once

#include "data/Frm_DataModule.h"
#include "ui/BandedGrid.h"
#include "ui/GridScreen.h"

#include <QDialog>
#include <QHash>
#include <QTimer>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;

namespace ortelan::ui {
class PropertyGrid;
}

namespace ortelan::movements {

// "Cari Hareket": the movements of the account the data module's Tbl_Cari_Hareket_Cari
// holds. Everything typed is written at once inside IBTransaction and stays pending until
// "F2 Kaydet" commits it (and locks the account's movements) or "F3 Vazgeç" rolls it back;
// those are the only ways out.
class TFrm_Cari_Hareket : public QDialog {
    Q_OBJECT
public:
    TFrm_Cari_Hareket(data::Frm_DataModule& dm, const ui::ScreenContext& context, QWidget* parent = nullptr);
    ~TFrm_Cari_Hareket() override;

    ui::BandedGrid* grid() const { return grid_; }
    ui::PropertyGrid* totals() const { return totals_; }
    QLabel* notesBanner() const { return banner_; }
    QWidget* header() const { return header_; }
    QAction* action(const QString& caption) const { return actions_.value(caption); }

    void save();
    void cancel();
    void reopenRow();
    void addMovement();
    void deleteMovement();
    void cancelSort();
    void showAccountNotes();
    void showMovementNotes();
    // The button of a suggestion cell: edit the column's list file, then type on.
    void pickSuggestion(const QString& field);
    // The entries the suggestion column of `field` offers now.
    QStringList suggestionsOf(const QString& field) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildActions();
    void buildMenus(QMenuBar* bar);
    QWidget* buildHeader();
    std::vector<ui::GridColumn> gridColumns();
    void loadSuggestions();
    void saveSuggestions() const;
    void commitOpenEditor();
    QString accountTitle() const;
    void blink();
    void showBanner();
    QAction* add(const QString& caption, const QKeySequence& key, std::function<void()> run);

    data::Frm_DataModule& dm_;
    ui::ScreenContext context_;
    std::optional<data::Frm_DataModule::ScreenOpen> open_;
    ui::GridBinding binding_;
    ui::BandedGrid* grid_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* banner_ = nullptr;
    ui::PropertyGrid* totals_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* gridPopup_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QTimer blinkTimer_;
    QHash<QString, QAction*> actions_;
    // The suggestion columns: field, list number and the entries their editors offer.
    struct Suggestions {
        QString field;
        int list;
        std::shared_ptr<QStringList> entries;
    };
    std::vector<Suggestions> suggestions_;
    bool shownOnce_ = false;
    bool leaving_ = false;  // set by F2/F3: nothing else closes the window
};

}  // namespace ortelan::movements
