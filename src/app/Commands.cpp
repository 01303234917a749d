/*
 * Builds one QAction per command code and places those same actions in the menu bar, the large
 * buttons, the popup and the navigation tree, so enabling or triggering a command anywhere acts on
 * that single object. The actions are parented to and added on the owner widget and kept in
 * `actions_` by code. The constructor must have added every code before any fill method runs:
 * `action()` returns null for an unknown code, and `fillTree` reads the text of each listed action
 * without a check. Tree items keep only the code, and `activate` turns it back into the action.
 */
#include "Commands.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include "ui/Product.h"

namespace ortelan::app {

namespace {

// Each command maps to a standard style icon; help topics and online help share one. Any code
// without a case falls to the folder icon, for example `Raporlar` (1) or the "Yardım" tree item,
// which carries `NoCommand` (-1).
QIcon iconFor(int code) {
    QStyle* s = QApplication::style();
    switch (code) {
        case CariHesaplar:
            return s->standardIcon(QStyle::SP_FileDialogDetailedView);
        case TopluCariHareket:
            return s->standardIcon(QStyle::SP_FileDialogListView);
        case VadesiGelenler:
            return s->standardIcon(QStyle::SP_MessageBoxWarning);
        case IsKarti:
            return s->standardIcon(QStyle::SP_FileIcon);
        case IsKartiRaporlar:
            return s->standardIcon(QStyle::SP_FileDialogContentsView);
        case FaturaYazdir:
            return s->standardIcon(QStyle::SP_DialogSaveButton);
        case SirketBilgisi:
            return s->standardIcon(QStyle::SP_DirHomeIcon);
        case SirketDegistir:
            return s->standardIcon(QStyle::SP_BrowserReload);
        case Kullanicilar:
            return s->standardIcon(QStyle::SP_DirLinkIcon);
        case ProgramdanCikis:
            return s->standardIcon(QStyle::SP_DialogCloseButton);
        case YardimKonulari:
        case OnlineYardim:
            return s->standardIcon(QStyle::SP_DialogHelpButton);
        case WebSayfasi:
            return s->standardIcon(QStyle::SP_DriveNetIcon);
        case EMailGonder:
            return s->standardIcon(QStyle::SP_FileDialogNewFolder);
        case Hakkinda:
            return s->standardIcon(QStyle::SP_MessageBoxInformation);
        case ProgramKlasoru:
            return s->standardIcon(QStyle::SP_DirOpenIcon);
        default:
            return s->standardIcon(QStyle::SP_DirIcon);
    }
}

}  // namespace

// `Raporlar` is the only command whose tooltip differs from its caption. The Escape shortcut on
// exit works because every action is also added to the owner.
Commands::Commands(QWidget* owner) : QObject(owner), owner_(owner) {
    add(CariHesaplar, QStringLiteral("Cari Hesaplar"));
    add(Raporlar, QStringLiteral("Raporlar"), QStringLiteral("Raporlar Bölümüne Giriş"));
    add(Kullanicilar, QStringLiteral("Kullanıcılar"));
    add(VadesiGelenler, QStringLiteral("Vadesi Gelenler"));
    add(Hakkinda, QStringLiteral("Dravik Yazılım Ortelan Hakkında"));
    add(YardimKonulari, QStringLiteral("Yardım Konuları"));
    add(ProgramdanCikis, QStringLiteral("Programdan Çıkış"))->setShortcut(Qt::Key_Escape);
    add(SirketBilgisi, QStringLiteral("Şirket Bilgisi"));
    add(OnlineYardim, QStringLiteral("Online Yardım İste ..."));
    add(WebSayfasi, QStringLiteral("Dravik Yazılım Web Sayfası ..."));
    add(EMailGonder, QStringLiteral("Dravik Yazılım'a E-Mail Gönder ..."));
    add(SirketDegistir, QStringLiteral("Şirket Değiştir"));
    add(TopluCariHareket, QStringLiteral("Toplu Cari Hareket Girişi"));
    add(IsKarti, QStringLiteral("İş Kartı"));
    add(IsKartiRaporlar, QStringLiteral("İş Kartı Raporlar"));
    add(FaturaYazdir, QStringLiteral("Fatura Yazdır"));
    add(ProgramKlasoru, QStringLiteral("Programın Çalıştığı Klasör"));
}

// An empty hint makes the caption serve as both tooltip and status tip. Adding a code a second
// time would replace the hash entry, leaving the earlier action on the owner where `action()` can
// no longer reach it.
QAction* Commands::add(int code, const QString& caption, const QString& hint) {
    auto* a = new QAction(iconFor(code), caption, owner_);
    const QString tip = hint.isEmpty() ? caption : hint;
    a->setToolTip(tip);
    a->setStatusTip(tip);
    a->setData(code);
    // Shortcuts work whether or not a bar shows the command.
    owner_->addAction(a);
    actions_.insert(code, a);
    return a;
}

// Each call makes a new menu owned by `parent`, so the menu bar and the popup each get their own
// help menu over the same actions. `ProgramKlasoru` is reached only through this menu.
QMenu* Commands::helpMenu(QWidget* parent) const {
    auto* menu = new QMenu(QStringLiteral("Yardım"), parent);
    for (int code :
         {YardimKonulari, OnlineYardim, WebSayfasi, EMailGonder, ProgramKlasoru, Hakkinda})
        menu->addAction(action(code));
    return menu;
}

void Commands::fillMenuBar(QMenuBar* bar) const {
    QMenu* work = bar->addMenu(QStringLiteral("İşlemler"));
    work->addAction(action(CariHesaplar));
    work->addAction(action(TopluCariHareket));
    work->addSeparator();
    for (int code : {VadesiGelenler, IsKarti, IsKartiRaporlar, FaturaYazdir})
        work->addAction(action(code));
    work->addSeparator();
    work->addAction(action(SirketDegistir));
    work->addSeparator();
    work->addAction(action(ProgramdanCikis));
    // Items of the bar itself show their caption only.
    auto textOnly = [bar](QAction* source) {
        auto* item = bar->addAction(source->text());
        item->setEnabled(source->isEnabled());
        QObject::connect(item, &QAction::triggered, source, &QAction::trigger);
        QObject::connect(source, &QAction::enabledChanged, item, &QAction::setEnabled);
    };
    bar->addSeparator();
    textOnly(action(SirketBilgisi));
    bar->addSeparator();
    textOnly(action(Kullanicilar));
    bar->addMenu(helpMenu(bar));
}

void Commands::fillLargeButtons(QToolBar* bar) const {
    bar->addAction(action(CariHesaplar));
    for (int code : {TopluCariHareket, VadesiGelenler, IsKarti}) {
        bar->addSeparator();
        bar->addAction(action(code));
    }
    bar->addAction(action(IsKartiRaporlar));
    bar->addSeparator();
    bar->addAction(action(FaturaYazdir));
    bar->addSeparator();
    bar->addAction(action(SirketDegistir));
    // The expanding spacer pushes the exit button to the far end of the bar.
    auto* spring = new QWidget(bar);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spring);
    bar->addSeparator();
    bar->addAction(action(ProgramdanCikis));
}

void Commands::fillPopup(QMenu* popup) const {
    popup->addAction(action(CariHesaplar));
    popup->addAction(action(Raporlar));
    popup->addSeparator();
    popup->addAction(action(SirketBilgisi));
    popup->addAction(action(Kullanicilar));
    popup->addSeparator();
    popup->addMenu(helpMenu(popup));
    popup->addSeparator();
    popup->addAction(action(ProgramdanCikis));
}

void Commands::fillTree(QTreeWidget* tree) const {
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    // A double click runs an item's command; on the root or "Yardım" it must not fold the
    // navigation away.
    tree->setExpandsOnDoubleClick(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setIconSize(QSize(20, 20));
    // The code is stored under `Qt::UserRole` so that `activate` can find it again. The enabled
    // state is copied once, when the tree is filled.
    auto item = [this](QTreeWidgetItem* parent, int code, const QString& caption) {
        auto* it = new QTreeWidgetItem(parent, {caption});
        it->setData(0, Qt::UserRole, code);
        it->setIcon(0, iconFor(code));
        // The null check covers `NoCommand` items, which have no action.
        if (QAction* a = action(code); a && !a->isEnabled()) it->setDisabled(true);
        return it;
    };
    auto* root = new QTreeWidgetItem(tree, {product::kTitleLine});
    root->setData(0, Qt::UserRole, NoCommand);
    root->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    for (int code : {CariHesaplar, TopluCariHareket, VadesiGelenler, IsKarti, IsKartiRaporlar,
                     SirketBilgisi, SirketDegistir, Kullanicilar})
        item(root, code, action(code)->text());
    QTreeWidgetItem* help = item(root, NoCommand, QStringLiteral("Yardım"));
    for (int code : {YardimKonulari, OnlineYardim, WebSayfasi, EMailGonder, Hakkinda})
        item(help, code, action(code)->text());
    item(root, ProgramdanCikis, action(ProgramdanCikis)->text());
    // With no root decoration and no expanding on double click, the items can't be unfolded by
    // hand, so they are all opened here.
    tree->expandAll();
}

// Root and "Yardım" items hold `NoCommand`, so no action is found for them. A disabled action is
// skipped even if its tree item looks enabled.
void Commands::activate(QTreeWidgetItem* item) const {
    if (!item) return;
    QAction* a = action(item->data(0, Qt::UserRole).toInt());
    if (a && a->isEnabled()) a->trigger();
}

}  // namespace ortelan::app
