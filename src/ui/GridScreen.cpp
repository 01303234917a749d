#include "GridScreen.h"

#include "GridBinding.h"
#include "Vendor.h"
#include "ui/Product.h"

#include <QAction>
#include <QDate>
#include <QGuiApplication>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QScreen>
#include <QTime>
#include <QWidget>

namespace ortelan::ui {

ScreenStatusBar::ScreenStatusBar(const Layout& layout, const QString& company, const QString& user, QWidget* parent)
    : PanelStatusBar(layout.widths, parent), clockPanel_(layout.clockPanel) {
    setPanelText(1, product::kTitleLine);
    setPanelText(2, vendor::kWebAddress);
    setPanelText(3, vendor::kSupportMail);
    const QString companyText = QStringLiteral("Aktif Firma: ") + company;
    const QString userText = QStringLiteral("Kullanıcı: ") + user;
    setPanelText(layout.companyPanel, companyText);
    // 10 pixels a character and 50 more, with room for the label before the value.
    setPanelWidth(layout.companyPanel, 10 * int(company.size()) + 100);
    setPanelText(layout.userPanel, userText);
    setPanelWidth(layout.userPanel, 10 * int(user.size()) + 100);
    setPanelAlignment(clockPanel_, Qt::AlignRight);
    connect(&clock_, &QTimer::timeout, this, &ScreenStatusBar::tick);
    clock_.start(1000);
    tick();
}

void ScreenStatusBar::tick() {
    setPanelText(clockPanel_, shortDate(QDate::currentDate()) + QStringLiteral("  ") + longTime(QTime::currentTime()));
}

QVBoxLayout* screenLayout(QWidget* screen, QMenuBar** bar) {
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    *bar = new QMenuBar(screen);
    layout->setMenuBar(*bar);
    return layout;
}

void fitToWorkArea(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) window->setGeometry(screen->availableGeometry());
}

QAction* addCommand(QWidget* screen, QHash<QString, QAction*>& commands, const QString& caption,
                    const QKeySequence& key, std::function<void()> run) {
    auto* a = new QAction(caption, screen);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (run)
        QObject::connect(a, &QAction::triggered, screen, [screen, run = std::move(run)] { runGuarded(screen, run); });
    else
        a->setEnabled(false);
    screen->addAction(a);
    commands.insert(caption, a);
    return a;
}

}  // namespace ortelan::ui
