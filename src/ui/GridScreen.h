#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QStyle>
#include <QTimer>
#include <QVector>
#include <functional>

#include "Navigator.h"
#include "PanelStatusBar.h"

class QAction;
class QHBoxLayout;
class QMenu;

class QMenuBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace ortelan::ui {

// The status bar of the grid screens: the product title, the vendor's web and mail
// addresses, the screen's own panels, "Aktif Firma: …" and "Kullanıcı: …" (each 10
// pixels per character plus 50 wide) and a clock rewritten every second.
class ScreenStatusBar : public PanelStatusBar {
    Q_OBJECT
  public:
    struct Layout {
        QVector<int> widths;                      // every panel, the first three included
        int companyPanel, userPanel, clockPanel;  // numbered from 1, as PanelStatusBar does
    };
    ScreenStatusBar(const Layout& layout, const QString& company, const QString& user,
                    QWidget* parent = nullptr);

  private:
    void tick();
    int clockPanel_;
    QTimer clock_;
};

// Who is working and where the program lives, as every screen needs it, and the way to
// the other screens.
struct ScreenContext {
    QString company;                 // the active company's code
    QString user;                    // the logged-in user's name
    QString programFolder;           // Ayarlar/ and Rapor/ are beside the program
    Navigator* navigator = nullptr;  // without one, no other screen is offered
    QString settingsFile(const QString& name) const {
        return programFolder + QStringLiteral("/Ayarlar/") + name;
    }
    bool offers(Navigator::Request request) const {
        return navigator && navigator->offers(request);
    }
};

// The slot of a command that asks another screen: empty (the command is then disabled)
// when the program does not offer that screen.
inline std::function<void()> offered(const ScreenContext& context, Navigator::Request request,
                                     std::function<void()> run) {
    return context.offers(request) ? std::move(run) : nullptr;
}

// What runs before a command: a save first writes the editors still open, and does not
// run when one of them is refused.
enum class Before { Nothing, CommitEdits };

// A command of a screen: caption, a window-wide shortcut and a slot run through
// runGuarded; without a slot it is shown disabled (its screen is not built yet). It is
// added to the window, so its key works anywhere in it and reaches it before any item
// view (ScreenKeys).
QAction* addCommand(QWidget* screen, const QString& caption, const QKeySequence& key,
                    std::function<void()> run, Before before = Before::Nothing);
// The commands of a screen by their id (an enum of the screen): code, menus and tests find a
// command whatever its caption says.
template <typename Id>
class Commands {
  public:
    QAction* add(QWidget* screen, Id id, const QString& caption, const QKeySequence& key,
                 std::function<void()> run, Before before = Before::Nothing) {
        QAction* a = addCommand(screen, caption, key, std::move(run), before);
        actions_.insert(int(id), a);
        return a;
    }
    QAction* operator[](Id id) const { return actions_.value(int(id)); }

  private:
    QHash<int, QAction*> actions_;
};

// Fills `menu` with commands in order; a null entry is a separator.
void addCommands(QMenu* menu, std::initializer_list<QAction*> commands);

// A key of the window that does nothing (Esc where only F2 and F3 may close it).
void swallowKey(QWidget* screen, const QKeySequence& key);

// The column a grid screen is built in: no margins or spacing, `bar` on top of it.
QVBoxLayout* screenLayout(QWidget* screen, QMenuBar** bar);

// A grid screen takes the position and size of the desktop's work area.
void fitToWorkArea(QWidget* window);

// Once shown, the window stays where it was shown: every move puts it back.
void keepInPlace(QWidget* window);

// The bar of large buttons (icon over caption) under a screen's menu.
QToolBar* largeButtonBar(QWidget* screen);
// A large button that runs `command` under its own caption and follows its enabled state.
QAction* addLargeButton(QToolBar* bar, QAction* command, const QString& caption,
                        QStyle::StandardPixmap icon);
// A large button with a drop-down menu; clicking the button itself opens the menu at the
// mouse. It is enabled as the menu is.
QToolButton* addMenuButton(QToolBar* bar, const QString& caption, QMenu* menu,
                           QStyle::StandardPixmap icon);
// What is added to the bar after this goes to its right end.
void addSpring(QToolBar* bar);

// The row of buttons along the bottom of a small list window: `left` at its left end,
// `right` at its right end, each running its command; they take no focus from the grid.
QHBoxLayout* buttonRow(QWidget* screen, std::initializer_list<QAction*> left,
                       std::initializer_list<QAction*> right);

}  // namespace ortelan::ui
