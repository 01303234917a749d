/*
 * Builds the shared parts of the grid screens: a status bar with a running clock, a margin-free
 * column layout under a menu bar, toolbars of large buttons that mirror commands, and window-wide
 * commands run through runGuarded. Each command is a QAction owned by the screen and added to it.
 * Large buttons and bottom-row buttons only forward their clicks to these actions, so the
 * command's slot and its before-step run whichever way it is started. Two window helpers fit a
 * screen to its desktop work area and, through an event filter parented to the window, move it
 * back to where it was first shown.
 */
#include "GridScreen.h"

#include <QAction>
#include <QCursor>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "GridBinding.h"
#include "ScreenKeys.h"
#include "Vendor.h"
#include "ui/Product.h"

namespace ortelan::ui {

namespace {

// Puts its window back where it was first shown whenever something moves it.
class PositionLock : public QObject {
  public:
    // The lock is a child of the window, so it is deleted with it, and it reacts only to that
    // window's events.
    explicit PositionLock(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    // Returning false in every case lets the window still handle each Show and Move itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        // Only the first Show records the place, so a window that is hidden and shown again goes
        // back to where it first appeared.
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            place_ = window_->pos();
        } else if (event->type() == QEvent::Move && shown_ && window_->isVisible() &&
                   window_->pos() != place_) {
            // A move while hidden is left alone. The move() in putBack raises another Move to
            // place_, which fails the inequality, so putting back does not loop.
            putBack();
        }
        return false;
    }

  private:
    void putBack() {
        // A window manager that insists on its own place must not start a tug of war.
        if (lastPutBack_.isValid() && lastPutBack_.elapsed() < 500) return;
        // The timer restarts only when a put-back happens. If one happens at 0 ms, a move at 200
        // ms is let stand, and a move at 700 ms is put back again.
        lastPutBack_.start();
        window_->move(place_);
    }

    QWidget* window_;
    bool shown_ = false;
    // The position taken at the first Show, compared against every later Move.
    QPoint place_;
    // Invalid until the first put-back, so the first put-back always runs.
    QElapsedTimer lastPutBack_;
};

}  // namespace

// Panels 1 to 3 always hold the title, the web address and the mail address. The layout only says
// which numbers the company, user and clock panels have.
ScreenStatusBar::ScreenStatusBar(const Layout& layout, const QString& company, const QString& user,
                                 QWidget* parent)
    : PanelStatusBar(layout.widths, parent), clockPanel_(layout.clockPanel) {
    setPanelText(1, product::kTitleLine);
    setPanelText(2, vendor::kWebAddress);
    setPanelText(3, vendor::kSupportMail);
    // As on the main window: the designed widths cut these texts in the program's font.
    for (int panel : {1, 2, 3}) fitPanelToText(panel);
    const QString companyText = QStringLiteral("Aktif Firma: ") + company;
    const QString userText = QStringLiteral("Kullanıcı: ") + user;
    setPanelText(layout.companyPanel, companyText);
    // 10 pixels a character and 50 more, with room for the label before the value.
    setPanelWidth(layout.companyPanel, 10 * int(company.size()) + 100);
    setPanelText(layout.userPanel, userText);
    setPanelWidth(layout.userPanel, 10 * int(user.size()) + 100);
    setPanelAlignment(clockPanel_, Qt::AlignRight);
    connect(&clock_, &QTimer::timeout, this, &ScreenStatusBar::tick);
    // The timer is a member, so it stops with the bar. The direct tick() fills the clock at once
    // instead of leaving it blank for the first second.
    clock_.start(1000);
    tick();
}

void ScreenStatusBar::tick() {
    setPanelText(clockPanel_, shortDate(QDate::currentDate()) + QStringLiteral("  ") +
                                  longTime(QTime::currentTime()));
}

// The layout is set on `screen` by its constructor. The menu bar goes out through `bar` and sits
// above every item later added to the layout.
QVBoxLayout* screenLayout(QWidget* screen, QMenuBar** bar) {
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    *bar = new QMenuBar(screen);
    layout->setMenuBar(*bar);
    return layout;
}

void fitToWorkArea(QWidget* window) {
    // Falls back to the primary screen when the window is not on one yet. If there is no screen at
    // all, the geometry is left as it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) window->setGeometry(screen->availableGeometry());
}

// The lock is owned by the window through QObject parenting, so this bare new is released with the
// window.
void keepInPlace(QWidget* window) { new PositionLock(window); }

QToolBar* largeButtonBar(QWidget* screen) {
    auto* bar = new QToolBar(screen);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    return bar;
}

QAction* addLargeButton(QToolBar* bar, QAction* command, const QString& caption,
                        QStyle::StandardPixmap icon) {
    // The button is a separate action with its own caption and icon. Triggering it triggers
    // `command`, so the command's guard and before-step run exactly as they would from its menu or
    // key.
    auto* button = new QAction(bar->style()->standardIcon(icon), caption, bar);
    button->setEnabled(command->isEnabled());
    QObject::connect(button, &QAction::triggered, command, &QAction::trigger);
    QObject::connect(command, &QAction::enabledChanged, button, &QAction::setEnabled);
    bar->addAction(button);
    return button;
}

QToolButton* addMenuButton(QToolBar* bar, const QString& caption, QMenu* menu,
                           QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // With MenuButtonPopup the arrow opens the menu under the button, while a click on the body
    // goes through the connection below and opens it at the mouse.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(menu);
    button->setEnabled(menu->isEnabled());
    QObject::connect(button, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
    bar->addWidget(button);
    return button;
}

void addSpring(QToolBar* bar) {
    auto* spring = new QWidget(bar);
    // The expanding width takes all spare room on the bar, pushing later items to its end.
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spring);
}

QAction* addCommand(QWidget* screen, const QString& caption, const QKeySequence& key,
                    std::function<void()> run, Before before) {
    auto* a = new QAction(caption, screen);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // A window shortcut fires from any child of the screen's window. ScreenKeys::install runs
        // only for commands that have a key.
        a->setShortcutContext(Qt::WindowShortcut);
        ScreenKeys::install(screen);
    }
    if (run)
        QObject::connect(a, &QAction::triggered, screen, [screen, before, run = std::move(run)] {
            runGuarded(screen, [&] {
                // This return leaves only the inner lambda: when an open editor refuses its value,
                // the command is skipped.
                if (before == Before::CommitEdits && !commitOpenEditors(screen)) return;
                run();
            });
        });
    else
        a->setEnabled(false);
    // A QAction's shortcut works only once the action is added to a widget, so this is what makes
    // the key live even for commands placed in no menu.
    screen->addAction(a);
    return a;
}

// For example, {save, nullptr, close} gives save, a separator line, then close.
void addCommands(QMenu* menu, std::initializer_list<QAction*> commands) {
    for (QAction* command : commands) {
        if (command)
            menu->addAction(command);
        else
            menu->addSeparator();
    }
}

// The row has no parent; the caller must add it to a layout. Each button takes the command's text
// once, when it is created.
QHBoxLayout* buttonRow(QWidget* screen, std::initializer_list<QAction*> left,
                       std::initializer_list<QAction*> right) {
    auto* row = new QHBoxLayout;
    auto add = [&](QAction* command) {
        auto* b = new QPushButton(command->text(), screen);
        b->setAutoDefault(false);
        // With no auto-default and no focus, Enter in the grid never presses these buttons and
        // clicking them leaves the focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, command, &QAction::trigger);
        row->addWidget(b);
    };
    for (QAction* command : left) add(command);
    row->addStretch(1);
    for (QAction* command : right) add(command);
    return row;
}

void swallowKey(QWidget* screen, const QKeySequence& key) {
    // The key becomes an empty-captioned window command whose slot does nothing. It is added to no
    // menu.
    addCommand(screen, QString(), key, [] {});
}

}  // namespace ortelan::ui
