#pragma once

#include <QObject>

class QAbstractItemView;
class QAction;
class QKeyEvent;
class QWidget;

namespace ortelan::ui {

// The keys of a screen's commands reach the screen before any widget in it: an item view
// would take F2 as its edit key, a tree Enter, a line edit Esc. Function keys always go
// to the screen's command for them (a disabled command eats its key); Esc only while no
// cell editor is open, so Esc still leaves a cell first. Installed once per screen by the
// first command that has a key; it looks only at the screen's own window, so a dialog the
// screen opens keeps its keys.
class ScreenKeys : public QObject {
  public:
    static void install(QWidget* screen);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit ScreenKeys(QWidget* screen);
    QAction* commandFor(const QKeyEvent& key) const;
    bool routes(const QKeyEvent& key, QWidget* target) const;

    QWidget* screen_;
};

// Writes and closes the cell editor open in `view`, as leaving the cell would.
void commitItemEditor(QAbstractItemView* view);
// Closes it without writing what it holds.
void discardItemEditor(QAbstractItemView* view);

// The command's key works with any of Shift, Ctrl, Alt and Meta held as well.
void acceptAnyModifier(QAction* command);

// Writes every editor still open in the screen (grid cells, property rows, a tree item
// being renamed) as leaving it would. False when one of them was refused: its message is
// on its way, the typed text stays in it, and whatever was about to save must not run.
bool commitOpenEditors(QWidget* screen);

}  // namespace ortelan::ui
