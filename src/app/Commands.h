#pragma once

#include <QAction>
#include <QHash>
#include <QObject>

class QMenu;
class QMenuBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ortelan::app {

// The fixed command codes of the navigation; the tree stores them with its items.
enum Command : int {
    CariHesaplar = 0,
    Raporlar = 1,
    Kullanicilar = 2,
    VadesiGelenler = 3,
    Hakkinda = 4,
    YardimKonulari = 5,
    ProgramdanCikis = 6,
    SirketBilgisi = 7,
    OnlineYardim = 8,
    WebSayfasi = 9,
    EMailGonder = 10,
    SirketDegistir = 11,
    TopluCariHareket = 14,
    IsKarti = 15,
    IsKartiRaporlar = 16,
    FaturaYazdir = 17,
    ProgramKlasoru = 100,  // has no code of its own in the tree
    NoCommand = -1,
};

// One QAction per command, shared by the tree, the menus, the large buttons and the
// popup. A command whose screen does not exist yet is disabled everywhere.
class Commands : public QObject {
    Q_OBJECT
  public:
    explicit Commands(QWidget* owner);

    QAction* action(int code) const { return actions_.value(code); }

    void fillMenuBar(QMenuBar* bar) const;
    void fillLargeButtons(QToolBar* bar) const;
    void fillPopup(QMenu* popup) const;
    void fillTree(QTreeWidget* tree) const;

    // Runs the command stored with a tree item; items without one do nothing.
    void activate(QTreeWidgetItem* item) const;

  private:
    QAction* add(int code, const QString& caption, const QString& hint = {});
    QMenu* helpMenu(QWidget* parent) const;

    QWidget* owner_;
    QHash<int, QAction*> actions_;
};

}  // namespace ortelan::app
