/*
 * Sends function keys, and a bare Esc while no cell editor is open, to the screen's own actions
 * before any widget in the screen sees them. It also commits or discards item editors that are
 * still open. A ScreenKeys parented to the screen filters every application event: on
 * ShortcutOverride it claims the key, and on the KeyPress that follows it triggers the matching
 * action. ViewState lets the free functions find an open editor and close it.
 */
#include "ScreenKeys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include "GridBinding.h"
#include "PropertyGrid.h"

namespace ortelan::ui {

namespace {

// Qt numbers F1 to F35 consecutively, so one range test covers every function key.
bool isFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

// What the shared layer asks of any item view beyond its public face: whether a cell
// editor is open, and writing and closing it as leaving the cell would.
class ViewState : public QAbstractItemView {
  public:
    // A derived class may form a pointer to a protected base member, and calling it through
    // `view->*` works on any QAbstractItemView, not only on ViewState objects.
    static bool isEditing(const QAbstractItemView* view) {
        return (view->*(&ViewState::state))() == QAbstractItemView::EditingState;
    }
    // commitData runs before closeEditor, so the typed value reaches the model before the editor
    // is closed.
    static void commitAndClose(QAbstractItemView* view, QWidget* editor) {
        (view->*(&ViewState::commitData))(editor);
        close(view, editor);
    }
    static void close(QAbstractItemView* view, QWidget* editor) {
        (view->*(&ViewState::closeEditor))(editor, QAbstractItemDelegate::NoHint);
    }
};

// The view whose cell editor holds `widget`, if any.
QAbstractItemView* editingView(QWidget* widget) {
    // An editor sits on the viewport, and the viewport sits on the view, so each step tests
    // whether the parent is that viewport. For a spin box's inner line edit, the first step fails
    // because the spin box is not a viewport, and the second step matches.
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        QWidget* viewport = w->parentWidget();
        auto* view = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
        if (view && view->viewport() == viewport && ViewState::isEditing(view)) return view;
    }
    return nullptr;
}

}  // namespace

// The filter sits on qApp, so it sees key events before the target widget does. The screen owns it
// as a QObject child, so it is deleted with the screen.
ScreenKeys::ScreenKeys(QWidget* screen) : QObject(screen), screen_(screen) {
    qApp->installEventFilter(this);
}

void ScreenKeys::install(QWidget* screen) {
    // Only direct children are searched, so a second install on the same screen does nothing.
    if (!screen->findChild<ScreenKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new ScreenKeys(screen);
}

QAction* ScreenKeys::commandFor(const QKeyEvent& key) const {
    // The combination keeps its modifiers, so Shift+F5 matches only an action that lists Shift+F5
    // itself. acceptAnyModifier adds those variants.
    const QKeySequence pressed(key.keyCombination());
    for (QAction* action : screen_->actions())
        if (action->shortcuts().contains(pressed)) return action;
    return nullptr;
}

// Replaces the command's shortcuts with its first key under every subset of the four modifiers.
// For example, bit pattern 5 (bits 0 and 2) gives Shift+Alt+key. The command must already have a
// shortcut.
void acceptAnyModifier(QAction* command) {
    const QKeyCombination key = command->shortcut()[0];
    const Qt::KeyboardModifier each[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                         Qt::MetaModifier};
    QList<QKeySequence> keys;
    for (int held = 0; held < 16; ++held) {
        Qt::KeyboardModifiers modifiers;
        for (int i = 0; i < 4; ++i)
            if (held & (1 << i)) modifiers |= each[i];
        keys << QKeySequence(QKeyCombination(modifiers, key.key()));
    }
    command->setShortcuts(keys);
}

bool ScreenKeys::routes(const QKeyEvent& key, QWidget* target) const {
    if (isFunctionKey(key.key())) return true;
    return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier && !editingView(target);
}

bool ScreenKeys::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride before consulting its shortcut map, and then sends the KeyPress
    // itself. Both must be handled: the first keeps QAction shortcuts from firing, and the second
    // keeps the focus widget from seeing the key.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // A dialog opened by the screen is a window of its own, so keys typed in it are not routed.
    if (!target || target->window() != screen_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!routes(*key, target)) return false;
    QAction* command = commandFor(*key);
    if (!command) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, so the shortcut map does not run the command a second time.
        event->accept();
        return true;
    }
    // True is returned even for a disabled command or an auto-repeat, so the key is swallowed and
    // a held key triggers only once.
    if (command->isEnabled() && !key->isAutoRepeat()) command->trigger();
    return true;
}

namespace {

QWidget* openEditor(QAbstractItemView* view) {
    if (!ViewState::isEditing(view)) return nullptr;
    // A persistent index widget at the current cell is taken first. Otherwise the walk goes up
    // from the focus widget to the viewport's direct child. If focus is outside the view, the
    // result is null.
    QWidget* editor = view->indexWidget(view->currentIndex());
    for (QWidget* w = QApplication::focusWidget(); w && !editor; w = w->parentWidget())
        if (w->parentWidget() == view->viewport()) editor = w;
    return editor;
}

}  // namespace

// Commits and closes the delegate editor open in `view`, as leaving the cell would.
void commitItemEditor(QAbstractItemView* view) {
    if (QWidget* editor = openEditor(view)) ViewState::commitAndClose(view, editor);
}

void discardItemEditor(QAbstractItemView* view) {
    if (QWidget* editor = openEditor(view)) ViewState::close(view, editor);
}

bool commitOpenEditors(QWidget* screen) {
    // The commits return nothing, so a refusal shows only as a rise in reportedErrors. With no
    // editors open, the count does not change and the result is true.
    const int before = reportedErrors();
    for (QAbstractItemView* view : screen->findChildren<QAbstractItemView*>())
        commitItemEditor(view);
    for (PropertyGrid* list : screen->findChildren<PropertyGrid*>()) list->commitFocused();
    return reportedErrors() == before;
}

}  // namespace ortelan::ui
