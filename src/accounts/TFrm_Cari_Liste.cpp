/*
 * Shows the account list screen: a grid on Tbl_Cari_Liste, and a left panel with a group tree
 * built from Tbl_Cari_Grup_Liste above a property summary of the current account. buildActions
 * registers every command by id, and buildMenus then places those actions in the menu bar, the two
 * popups and the toolbar, so the constructor must call them in that order. The tree and the group
 * dataset follow each other both ways, and the rebuildingTree_ flag stops each side from echoing
 * the other. Both datasets are opened on first show and closed in done, which also saves the grid
 * layout. The commands open the card dialog, the group editor, search, the ledger, job cards and
 * reports.
 */
#include "TFrm_Cari_Liste.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AccountReports.h"
#include "Accounts.h"
#include "TFrm_Cari_Arama.h"
#include "TFrm_Cari_Grup.h"
#include "TFrm_Cari_Kart.h"
#include "db/Money.h"
#include "reports/TFrm_Rapor_Filtre.h"
#include "reports/TFrm_Rapor_Filtre_Detay.h"
#include "ui/GridTools.h"
#include "ui/MessageService.h"
#include "ui/PropertyGrid.h"

namespace ortelan::accounts {

using ui::Band;
using ui::GridColumn;

namespace {

// Name of the settings file in which the grid layout is restored on first show and saved in done.
const QString kLayoutFile = QStringLiteral("CariTanimlar");
// Used both for the debit and credit column colours and for the B and A letter icons.
const QColor kDebit(Qt::red);
const QColor kCredit(Qt::blue);

// The report menu in its order; separators are null.
const char* const kReportItems[] = {"Cari Ekstre",
                                    "Cari Ekstre (Devirli)",
                                    "Cari Ekstre (Aylık)",
                                    nullptr,
                                    "Mutabakat (Devirli)",
                                    nullptr,
                                    "Cari Kart Listesi (Grup)",
                                    "Cari Kart Listesi (Tümü)",
                                    nullptr,
                                    "Bakiye Listesi (Grup)",
                                    "Bakiye Listesi (Tümü)",
                                    nullptr,
                                    "Bakiye Listesi Borçlular (Grup)",
                                    "Bakiye Listesi Alacaklılar (Grup)",
                                    "Bakiye Listesi Borçlular (Tümü)",
                                    "Bakiye Listesi Alacaklılar (Tümü)",
                                    nullptr,
                                    "Cari Etiket (Grup)",
                                    "Cari Etiket (Tümü)",
                                    "Zarf",
                                    "Kargo",
                                    nullptr,
                                    "Cari Hareket Dökümü (Grup)",
                                    "Cari Hareket Dökümü (Tümü)",
                                    nullptr,
                                    "Cari Hareket İcmal (Grup)",
                                    "Cari Hareket İcmal (Tümü)",
                                    nullptr,
                                    "Cari Hareket Aylık İcmal (Grup)",
                                    "Cari Hareket Aylık İcmal (Tümü)",
                                    nullptr,
                                    "Genel Bakiye Listesi (Tümü)",
                                    nullptr,
                                    "Genel Cari Hareket Dökümü (Grup)",
                                    "Genel Cari Hareket Dökümü (Tümü)",
                                    nullptr,
                                    "Rapor Tasarla"};

// Contact rows shown under the tree for the list's current account. The phone helper takes char
// literals and converts its captions from UTF-8. The second address row has an empty caption.
std::vector<ui::PropertyRow> summaryRows() {
    using ui::PropertyRow;
    auto phone = [](const char* caption, const char* field) {
        PropertyRow r = PropertyRow::text(QString::fromUtf8(caption), QString::fromLatin1(field));
        r.editor = ui::PropertyEditor::Mask;
        r.mask = ui::kPhoneMask;
        return r;
    };
    return {PropertyRow::category(QStringLiteral("CARİ BİLGİLER")),
            PropertyRow::text(QStringLiteral("Cari Kodu"), QStringLiteral("CARI_KODU")),
            PropertyRow::text(QStringLiteral("Cari Adı"), QStringLiteral("UNVANI")),
            PropertyRow::text(QStringLiteral("Yetkili"), QStringLiteral("YETKILI")),
            PropertyRow::text(QStringLiteral("Özel Kod"), QStringLiteral("OZEL_KOD")),
            PropertyRow::text(QStringLiteral("Adres"), QStringLiteral("ADRES_1")),
            PropertyRow::text(QString(), QStringLiteral("ADRES_2")),
            PropertyRow::text(QStringLiteral("İlçe"), QStringLiteral("ILCE")),
            PropertyRow::text(QStringLiteral("İl"), QStringLiteral("IL")),
            phone("Telefon No 1", "TEL_NO_1"),
            phone("Telefon No 2", "TEL_NO_2"),
            phone("Faks No", "FAKS_NO"),
            phone("Gsm No", "GSM_NO"),
            PropertyRow::text(QStringLiteral("Vergi Dairesi"), QStringLiteral("VERGI_DAIRESI")),
            PropertyRow::text(QStringLiteral("Vergi No"), QStringLiteral("VERGI_NO")),
            PropertyRow::text(QStringLiteral("E-Mail Adresi"), QStringLiteral("EMAIL")),
            PropertyRow::text(QStringLiteral("Web Adresi"), QStringLiteral("WEB"))};
}

}  // namespace

// Left-band columns come first, then the right-band phone and money columns, which start hidden
// until F4 or F8 shows them. The debit and credit columns are summed in the footer. The balance
// and state columns are marked custom, and showFooterBalance writes their footer texts. A
// NOT_GOSTER value of "1" shows the notes icon.
std::vector<GridColumn> TFrm_Cari_Liste::gridColumns() const {
    QStyle* s = QApplication::style();
    std::vector<GridColumn> c{
        GridColumn::fixedIcon(s->standardIcon(QStyle::SP_FileDialogInfoView), 25),
        GridColumn::rowNumber(54).counted(),
        GridColumn::icons(
            QStringLiteral("Notlar"), QStringLiteral("NOT_GOSTER"), 40,
            {{QStringLiteral("1"), s->standardIcon(QStyle::SP_FileDialogContentsView)}},
            Band::Left),
        GridColumn::text(QStringLiteral("Cari Kodu"), QStringLiteral("CARI_KODU"), 120),
        GridColumn::text(QStringLiteral("Cari Adı"), QStringLiteral("UNVANI"), 250),
        GridColumn::text(QStringLiteral("Özel Kod"), QStringLiteral("OZEL_KOD"), 130),
        GridColumn::text(QStringLiteral("Yetkili"), QStringLiteral("YETKILI"), 170),
        GridColumn::text(QStringLiteral("İlçe"), QStringLiteral("ILCE"), 140),
        GridColumn::text(QStringLiteral("İl"), QStringLiteral("IL"), 130),
        GridColumn::text(QStringLiteral("E-Posta"), QStringLiteral("EMAIL"), 200),
        GridColumn::text(QStringLiteral("Web Adresi"), QStringLiteral("WEB"), 250),
        GridColumn::text(QStringLiteral("Telefon 1"), QStringLiteral("TEL_NO_1"), 80, Band::Right)
            .hidden()
            .fitting(ui::kPhoneSample),
        GridColumn::text(QStringLiteral("Telefon 2"), QStringLiteral("TEL_NO_2"), 80, Band::Right)
            .hidden()
            .fitting(ui::kPhoneSample),
        GridColumn::money(QStringLiteral("Borç"), QStringLiteral("TOPLAM_BORC"), 80, Band::Right)
            .hidden()
            .coloured(kDebit)
            .summed(),
        GridColumn::text(QStringLiteral("Faks No"), QStringLiteral("FAKS_NO"), 100, Band::Right)
            .hidden()
            .fitting(ui::kPhoneSample),
        GridColumn::money(QStringLiteral("Alacak"), QStringLiteral("TOPLAM_ALACAK"), 80,
                          Band::Right)
            .hidden()
            .coloured(kCredit)
            .summed(),
        GridColumn::text(QStringLiteral("Cep Telefonu"), QStringLiteral("GSM_NO"), 95, Band::Right)
            .hidden()
            .fitting(ui::kPhoneSample),
        GridColumn::money(QStringLiteral("Bakiye"), QStringLiteral("TOPLAM_BAKIYE"), 85,
                          Band::Right)
            .hidden()
            .custom(),
        GridColumn::icons(
            QStringLiteral(" "), QStringLiteral("BAKIYE_DURUM"), 35,
            {{QStringLiteral("K"), ui::letterIcon(QStringLiteral("K"), QColor(0x70, 0x70, 0x70))},
             {QStringLiteral("B"), ui::letterIcon(QStringLiteral("B"), kDebit)},
             {QStringLiteral("A"), ui::letterIcon(QStringLiteral("A"), kCredit)}},
            Band::Right)
            .custom(),
    };
    c.back().remembered = false;  // the balance state column follows the views, not the file
    return c;
}

// Delegates with a default ReportAccess; reports then depend on what its module tests as.
TFrm_Cari_Liste::TFrm_Cari_Liste(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                 QWidget* parent)
    : TFrm_Cari_Liste(dm, context, ReportAccess{}, parent) {}

TFrm_Cari_Liste::TFrm_Cari_Liste(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                 const ReportAccess& reports, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dm_(dm),
      context_(context),
      reports_(reports),
      binding_(&dm.Tbl_Cari_Liste) {
    setWindowTitle(QStringLiteral("Cari Hesaplar"));
    grid_ = new ui::BandedGrid(&binding_, gridColumns(), this);
    grid_->setFooterHook([this](ui::BandedGrid& g) { showFooterBalance(g); });
    // Commands must exist before buildMenus looks them up by id. buildMenus also creates toolbar_,
    // which the layout adds next.
    buildActions();

    QMenuBar* bar = nullptr;
    auto* layout = ui::screenLayout(this, &bar);
    buildMenus(bar);
    layout->addWidget(toolbar_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    leftPanel_ = buildLeftPanel();
    splitter->addWidget(leftPanel_);
    splitter->addWidget(grid_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({185, 800});
    layout->addWidget(splitter, 1);

    // The status bar gets the company and user from the screen context.
    auto* status = new ui::ScreenStatusBar({{185, 100, 100, 10, 100, 100, 10, 250, 150}, 5, 6, 9},
                                           context_.company, context_.user, this);
    layout->addWidget(status);

    // Activating a grid row runs the ledger command only while that action is enabled, so it obeys
    // the same rule as its menu item.
    connect(grid_, &ui::BandedGrid::activated, this, [this] {
        if (QAction* ledger = command(Command::Ledger); ledger->isEnabled()) ledger->trigger();
    });
    connect(grid_, &ui::BandedGrid::contextMenuRequested, this,
            [this](const QPoint& at) { gridPopup_->popup(at); });
    // The size is fitted to the work area first, and the screen is then fixed at that size.
    ui::fitToWorkArea(this);
    setFixedSize(size());
}

TFrm_Cari_Liste::~TFrm_Cari_Liste() = default;

// Registers the action under its id in commands_, where command(id) finds it when menus are built.
QAction* TFrm_Cari_Liste::add(Command id, const QString& caption, const QKeySequence& key,
                              std::function<void()> run) {
    return commands_.add(this, id, caption, key, std::move(run));
}

void TFrm_Cari_Liste::runCommand(const std::function<void()>& command) {
    ui::runGuarded(this, command);
}

void TFrm_Cari_Liste::buildActions() {
    using Request = ui::Navigator::Request;
    add(Command::NewAccount, QStringLiteral("Cari Kart Ekle"), Qt::Key_F2,
        [this] { newAccount(); });
    add(Command::ChangeAccount, QStringLiteral("Cari Kart Değiştir"), Qt::Key_F5,
        [this] { changeAccount(); });
    add(Command::DeleteAccount, QStringLiteral("Cari Kart Sil"), {}, [this] { deleteAccount(); });
    add(Command::Groups, QStringLiteral("Cari Gruplar"), {}, [this] { openGroups(); });
    add(Command::Notes, QStringLiteral("Notları Göster"), {},
        ui::offered(context_, Request::AccountNotes, [this] { showNotes(); }));
    // Escape rejects, and that ends in done, which saves the layout and closes the datasets.
    add(Command::Back, QStringLiteral("Geri Dön"), Qt::Key_Escape, [this] { reject(); });
    add(Command::Search, QStringLiteral("Cari Hesap Arama"), QKeySequence(Qt::CTRL | Qt::Key_F),
        [this] { openSearch(); });
    add(Command::SearchByCode, QStringLiteral("Cari Koda Göre Arama"), Qt::Key_F6,
        [this] { searchBy(QStringLiteral("CARI_KODU")); });
    add(Command::SearchByName, QStringLiteral("Cari Ada Göre Arama"), Qt::Key_F7,
        [this] { searchBy(QStringLiteral("UNVANI")); });
    add(Command::GroupPanel, QStringLiteral("Arama Şekli: Cari Grup"), {},
        [this] { leftPanel_->show(); });
    add(Command::FullScreen, QStringLiteral("Arama Şekli: Tam Ekran"), {},
        [this] { leftPanel_->hide(); });
    // F5 belongs to "Cari Kart Değiştir"; the phone view takes F4.
    add(Command::Phones, QStringLiteral("F4 Telefonlar"), Qt::Key_F4, [this] { togglePhones(); });
    add(Command::Balances, QStringLiteral("F8 Bakiyeler"), Qt::Key_F8,
        [this] { toggleBalances(); });
    add(Command::Ledger, QStringLiteral("F9 Cari Hareket"), Qt::Key_F9,
        ui::offered(context_, Request::Ledger, [this] { openLedger(); }));
    // The ID is read each time the lambda runs, so job cards open for the row that is current at
    // trigger time, not at build time.
    const auto account = [this] { return dm_.Tbl_Cari_Liste.value(QStringLiteral("ID")); };
    add(Command::JobCards, QStringLiteral("İş Kartı"), Qt::Key_F11,
        ui::offered(context_, Request::JobCards,
                    [this, account] { context_.navigator->openJobCards(this, account()); }));
    add(Command::JobReport, QStringLiteral("İş Kartı (Raporlar)"), Qt::Key_F12,
        ui::offered(context_, Request::JobReport,
                    [this, account] { context_.navigator->openJobReport(this, account()); }));
    add(Command::ChooseColumns, QStringLiteral("Sütun Göster/Gizle"), {},
        [this] { ui::chooseColumns(this, *grid_); });
    add(Command::Recalculate, QStringLiteral("Bakiye Güncelle"), {}, [this] { recalculate(); });
    // Null entries are separators and get no command. Each real caption is registered even when it
    // cannot run, so that buildMenus finds every caption in reportCommands_.
    for (const char* item : kReportItems) {
        if (!item) continue;
        const QString caption = QString::fromUtf8(item);
        // The template designer is not part of this version yet.
        const bool runs = reports_.module && caption != u"Rapor Tasarla";
        // Stays empty for the designer, and for every report when reports_.module tests false.
        std::function<void()> run;
        if (runs) run = [this, caption] { runReport(caption); };
        // Keyed by caption; reportCommand looks these up when building the Raporlar menu.
        reportCommands_.insert(caption, ui::addCommand(this, caption, {}, run));
    }
}

void TFrm_Cari_Liste::buildMenus(QMenuBar* bar) {
    auto menu = [this](const QString& title, std::initializer_list<QAction*> items) {
        auto* m = new QMenu(title, this);
        ui::addCommands(m, items);
        return m;
    };
    const auto c = [this](Command id) { return command(id); };
    using C = Command;
    // One menu is shared by the menu bar, the grid popup and the toolbar's Raporlar button, so
    // each shows the same actions.
    reportsMenu_ = new QMenu(QStringLiteral("Raporlar"), this);
    for (const char* item : kReportItems) {
        if (item)
            reportsMenu_->addAction(reportCommand(QString::fromUtf8(item)));
        else
            reportsMenu_->addSeparator();
    }

    QMenu* accounts = menu(QStringLiteral("Cari İşlemler"),
                           {c(C::NewAccount), c(C::ChangeAccount), c(C::DeleteAccount), nullptr,
                            c(C::Groups), c(C::Notes), nullptr, c(C::Back)});
    QMenu* search = menu(QStringLiteral("Cari Arama"),
                         {c(C::Search), nullptr, c(C::SearchByCode), c(C::SearchByName), nullptr,
                          c(C::GroupPanel), c(C::FullScreen)});
    QMenu* view = menu(QStringLiteral("Görünüm"),
                       {c(C::Phones), c(C::Balances), nullptr, c(C::Ledger), nullptr,
                        c(C::JobCards), c(C::JobReport), nullptr, c(C::ChooseColumns)});
    for (QMenu* m : {accounts, search, view, reportsMenu_}) bar->addMenu(m);
    // Recalculate sits directly on the menu bar as an action, not inside a menu.
    bar->addAction(c(C::Recalculate));

    gridPopup_ =
        menu({}, {c(C::NewAccount), c(C::ChangeAccount), c(C::DeleteAccount), nullptr, c(C::Ledger),
                  nullptr, c(C::JobCards), c(C::JobReport), nullptr, c(C::Balances), c(C::Phones),
                  nullptr, c(C::Notes), nullptr, c(C::ChooseColumns), nullptr});
    gridPopup_->addMenu(reportsMenu_);
    gridPopup_->addSeparator();
    ui::addCommands(gridPopup_, {c(C::SearchByCode), c(C::SearchByName), nullptr, c(C::GroupPanel),
                                 c(C::FullScreen), nullptr, c(C::Back)});
    // The tree's popup offers only the group editor.
    treePopup_ = menu({}, {c(C::Groups)});

    toolbar_ = ui::largeButtonBar(this);
    auto button = [&](const QString& caption, Command id, QStyle::StandardPixmap icon) {
        ui::addLargeButton(toolbar_, command(id), caption, icon);
    };
    button(QStringLiteral("F2 Cari Ekle"), Command::NewAccount, QStyle::SP_FileDialogNewFolder);
    button(QStringLiteral("F5 Cari Değiştir"), Command::ChangeAccount,
           QStyle::SP_FileDialogDetailedView);
    button(QStringLiteral("Cari Sil"), Command::DeleteAccount, QStyle::SP_TrashIcon);
    toolbar_->addSeparator();
    ui::addMenuButton(toolbar_, QStringLiteral("Cari Arama"), search,
                      QStyle::SP_FileDialogContentsView);
    toolbar_->addSeparator();
    button(QStringLiteral("Cari Gruplar"), Command::Groups, QStyle::SP_DirIcon);
    toolbar_->addSeparator();
    button(QStringLiteral("F4 Telefonlar"), Command::Phones, QStyle::SP_DialogHelpButton);
    button(QStringLiteral("F8 Bakiyeler"), Command::Balances, QStyle::SP_FileDialogListView);
    toolbar_->addSeparator();
    ui::addMenuButton(toolbar_, QStringLiteral("Raporlar"), reportsMenu_, QStyle::SP_FileIcon);
    toolbar_->addSeparator();
    button(QStringLiteral("F9 Cari Hareketler"), Command::Ledger, QStyle::SP_FileDialogInfoView);
    toolbar_->addSeparator();
    button(QStringLiteral(" F11 İş Kartı"), Command::JobCards, QStyle::SP_FileIcon);
    button(QStringLiteral("F12 İş Kartı Rapor"), Command::JobReport,
           QStyle::SP_FileDialogContentsView);
    ui::addSpring(toolbar_);
    button(QStringLiteral("Esc Geri Dön"), Command::Back, QStyle::SP_DialogCloseButton);
}

// The tree's selection drives the group dataset through followTree. The summary is bound to the
// account list, so it shows whichever account is current in the grid.
QWidget* TFrm_Cari_Liste::buildLeftPanel() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(panel);
    tree_->setHeaderLabels({QStringLiteral(" Cari Gruplar")});
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this] { treePopup_->popup(QCursor::pos()); });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { followTree(item); });
    summary_ = new ui::PropertyGrid(summaryRows(), panel);
    summary_->setCaptionWidth(80);
    summary_->bind(&dm_.Tbl_Cari_Liste);
    panel->setMinimumWidth(std::max(185, summary_->neededWidth()));  // phone numbers whole
    column->addWidget(tree_, 1);
    column->addWidget(summary_, 1);

    // Any structural change or reread of the group list rebuilds the whole tree. A change of
    // current row only reselects the matching item.
    db::Dataset& groups = dm_.Tbl_Cari_Grup_Liste;
    for (auto signal : {&db::Dataset::reread, &db::Dataset::layoutChanged})
        connect(&groups, signal, this, &TFrm_Cari_Liste::rebuildTree);
    connect(&groups, &db::Dataset::rowsInserted, this, &TFrm_Cari_Liste::rebuildTree);
    connect(&groups, &db::Dataset::rowsRemoved, this, &TFrm_Cari_Liste::rebuildTree);
    connect(&groups, &db::Dataset::rowsChanged, this, &TFrm_Cari_Liste::rebuildTree);
    connect(&groups, &db::Dataset::currentChanged, this, &TFrm_Cari_Liste::followGroupRow);
    return panel;
}

// ---- the group tree --------------------------------------------------------------------

void TFrm_Cari_Liste::rebuildTree() {
    // Clears the tree and rebuilds it from the open group list, then selects the item of the
    // dataset's current group.
    const db::Dataset& groups = dm_.Tbl_Cari_Grup_Liste;
    // While set, followTree ignores the item changes caused by clearing and filling. The flag is
    // restored on every return, including the early return when the list is closed.
    const QScopedValueRollback guard(rebuildingTree_, true);
    tree_->clear();
    if (!groups.isOpen()) return;
    const int id = groups.columnIndex(QStringLiteral("PR_ID"));
    const int parent = groups.columnIndex(QStringLiteral("PR_PARENT"));
    const int name = groups.columnIndex(QStringLiteral("PR_NAME"));
    QHash<qint64, QTreeWidgetItem*> items;
    std::vector<std::pair<qint64, QTreeWidgetItem*>> orphans;
    for (int r = 0; r < groups.rowCount(); ++r) {  // rows come ordered by PR_ID
        auto* item = new QTreeWidgetItem({groups.value(r, name).toString()});
        const qint64 key = groups.value(r, id).toLongLong();
        item->setData(0, Qt::UserRole, key);
        items.insert(key, item);
        // Parents are attached in a second pass, so a child whose parent row comes later still
        // finds its parent.
        orphans.emplace_back(groups.value(r, parent).toLongLong(), item);
    }
    for (const auto& [parentKey, item] : orphans) {
        // A PR_PARENT of -1, an unknown parent key, or a row that is its own parent puts the item
        // at top level. A null PR_PARENT reads as 0. Example: rows (1,-1,A), (2,1,B), (3,9,C) give
        // A with child B, and C at top level.
        QTreeWidgetItem* owner = parentKey == -1 ? nullptr : items.value(parentKey);
        if (owner && owner != item)
            owner->addChild(item);
        else
            tree_->addTopLevelItem(item);
    }
    // The tree is expanded fully, and the dataset's current group is then selected again, since
    // clear lost the selection.
    tree_->expandAll();
    followGroupRow();
}

// The tree shows the group the dataset is on.
void TFrm_Cari_Liste::followGroupRow() {
    const db::Dataset& groups = dm_.Tbl_Cari_Grup_Liste;
    // When there is no current row, the tree's selection is left as it is.
    if (groups.currentRow() < 0) return;
    const qint64 key = groups.value(QStringLiteral("PR_ID")).toLongLong();
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toLongLong() != key) continue;
        if (tree_->currentItem() != *it) {
            // Guarded so the currentItemChanged that setCurrentItem emits does not reach
            // followTree and locate the dataset again.
            const QScopedValueRollback guard(rebuildingTree_, true);
            tree_->setCurrentItem(*it);
        }
        return;
    }
}

void TFrm_Cari_Liste::followTree(QTreeWidgetItem* item) {
    // Skips changes made by rebuildTree or followGroupRow, and the null item that clear produces.
    if (rebuildingTree_ || !item) return;
    const bool moved = ui::runGuarded(this, [&] {
        dm_.Tbl_Cari_Grup_Liste.locate(QStringLiteral("PR_ID"), item->data(0, Qt::UserRole));
    });
    // If locating fails, the tree is moved back to the dataset's group. The call is queued so it
    // runs after the current item change that led here has finished.
    if (!moved)
        QMetaObject::invokeMethod(this, &TFrm_Cari_Liste::followGroupRow, Qt::QueuedConnection);
}

// ---- lifecycle -------------------------------------------------------------------------

void TFrm_Cari_Liste::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show sets up the interest and the layout and opens the datasets.
    if (shownOnce_) return;
    shownOnce_ = true;
    interest_.emplace(dm_, std::vector<data::EventInterest::Rule>{
                               {data::kAccountsChanged, {&dm_.Tbl_Cari_Liste}}});
    // The layout is restored before any data is opened.
    grid_->restoreLayout(context_.settingsFile(kLayoutFile));
    // If opening fails inside runGuarded, rebuildTree still runs, finds the group list closed and
    // leaves the tree empty.
    runCommand([this] {
        dm_.Tbl_Cari_Grup_Liste.open();
        dm_.Tbl_Cari_Liste.open();
    });
    rebuildTree();
    grid_->setFocus();
}

void TFrm_Cari_Liste::done(int result) {
    // Every exit path ends here, including Back's reject and the close button, since QDialog's
    // closeEvent rejects. The interest is dropped first, then the layout is saved and both
    // datasets are closed.
    interest_.reset();
    grid_->saveLayout(context_.settingsFile(kLayoutFile));
    dm_.Tbl_Cari_Liste.close();
    dm_.Tbl_Cari_Grup_Liste.close();
    QDialog::done(result);
}

// ---- commands --------------------------------------------------------------------------

bool TFrm_Cari_Liste::emptyGridSays(const QString& text) {
    // Returns true after showing the text when the list has no rows, so the caller stops.
    if (!dm_.Tbl_Cari_Liste.isEmpty()) return false;
    ui::inform(this, text);
    return true;
}

// The card's save reopens this list and locates the new account when the list is open.
void TFrm_Cari_Liste::newAccount() { defineNewAccount(this, dm_); }

void TFrm_Cari_Liste::changeAccount() {
    if (emptyGridSays(QStringLiteral("Değiştirilecek kayıt bulunumadı !"))) return;
    // The card is closed and reselected on the list's current ID before the dialog is built,
    // because the dialog binds its grid to this dataset.
    db::Dataset& card = dm_.Tbl_Cari_Kart;
    card.close();
    card.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    card.setParam(QStringLiteral("ID"), dm_.Tbl_Cari_Liste.value(QStringLiteral("ID")));
    card.open();
    TFrm_Cari_Kart dialog(dm_, TFrm_Cari_Kart::Mode::Change, this);
    dialog.exec();
}

void TFrm_Cari_Liste::deleteAccount() {
    if (emptyGridSays(QStringLiteral("Silinecek kayıt bulunumadı !"))) return;
    // An account that has movements is refused before any confirmation is asked.
    if (isInUse(dm_, dm_.Tbl_Cari_Liste.value(QStringLiteral("ID")))) {
        ui::inform(this, QStringLiteral("Hareket gören kayıt silinemez !"));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Bu kaydı silmek istiyor musunuz ?"),
                      QStringLiteral("Dikkat"), ui::MessageIcon::Warning))
        return;
    dm_.Tbl_Cari_Liste.remove();
    // The delete is committed at once through IBTransaction, not through the card's
    // IBTransaction1.
    dm_.IBTransaction.commitRetaining();
}

// The ledger works on its own copy of the account; the list is read again afterwards for
// the new totals and put back on the same row number.
void TFrm_Cari_Liste::openLedger() {
    if (emptyGridSays(QStringLiteral("Cari kayıt bulunamadı !"))) return;
    db::Dataset& list = dm_.Tbl_Cari_Liste;
    ui::rereadKeepingRow(
        list, [&] { context_.navigator->openLedger(this, list.value(QStringLiteral("ID"))); });
}

// Maps each field name to its grid column before changing its visibility.
void TFrm_Cari_Liste::showColumns(std::initializer_list<const char*> fields, bool visible) {
    for (const char* field : fields)
        grid_->setColumnVisible(grid_->columnOfField(QString::fromLatin1(field)), visible);
}

// Visibility follows TOPLAM_BAKIYE. Example: with balances hidden, shown is false, so debit,
// credit and balance appear, the state column is shown and the phone columns are hidden. Balances
// and phones are never left showing together.
void TFrm_Cari_Liste::toggleBalances() {
    const bool shown =
        grid_->isColumnVisible(grid_->columnOfField(QStringLiteral("TOPLAM_BAKIYE")));
    showColumns({"TOPLAM_BORC", "TOPLAM_ALACAK", "TOPLAM_BAKIYE"}, !shown);
    showColumns({"BAKIYE_DURUM"}, true);
    showColumns({"TEL_NO_1", "TEL_NO_2", "FAKS_NO", "GSM_NO"}, false);
}

// When phones were showing, they are hidden and the state column comes back. Otherwise the phones
// appear and the balances and state column are hidden, so the state column is hidden only in the
// phone view.
void TFrm_Cari_Liste::togglePhones() {
    const bool shown = grid_->isColumnVisible(grid_->columnOfField(QStringLiteral("TEL_NO_1")));
    showColumns({"TEL_NO_1", "TEL_NO_2", "FAKS_NO", "GSM_NO"}, !shown);
    if (shown) {
        showColumns({"BAKIYE_DURUM"}, true);
    } else {
        showColumns({"TOPLAM_BORC", "TOPLAM_ALACAK", "TOPLAM_BAKIYE", "BAKIYE_DURUM"}, false);
    }
}

// F6 and F7 both lead here and differ only in the column that gets focus.
void TFrm_Cari_Liste::searchBy(const QString& field) {
    grid_->setRowSelection(false);
    grid_->setInvertedSelection(true);
    grid_->focusColumn(grid_->columnOfField(field));
}

void TFrm_Cari_Liste::showNotes() {
    // This command warns, where the others use inform for an empty list.
    if (dm_.Tbl_Cari_Liste.isEmpty()) {
        ui::warn(this, QStringLiteral("Cari kayıt bulunamadı !"));
        return;
    }
    context_.navigator->showAccountNotes(this, dm_.Tbl_Cari_Liste);
}

void TFrm_Cari_Liste::openSearch() {
    // The search dialog opens in its AccountList mode.
    TFrm_Cari_Arama search(dm_, TFrm_Cari_Arama::Mode::AccountList, this);
    search.exec();
}

void TFrm_Cari_Liste::openGroups() {
    TFrm_Cari_Grup groups(dm_, this);
    groups.exec();
}

// Direct reports run at once. Any other caption is looked up in the two tables below, and its kind
// is passed to the matching filter dialog.
void TFrm_Cari_Liste::runReport(const QString& caption) {
    if (isDirectReport(caption)) {
        runDirectReport(this, dm_, reports_, caption);
        return;
    }
    static const QHash<QString, int> periodKinds{
        {QStringLiteral("Cari Ekstre (Devirli)"), 1},
        {QStringLiteral("Cari Ekstre (Aylık)"), 2},
        {QStringLiteral("Mutabakat (Devirli)"), 3},
        {QStringLiteral("Cari Hareket Dökümü (Tümü)"), 4},
        {QStringLiteral("Cari Hareket İcmal (Grup)"), 5},
        {QStringLiteral("Cari Hareket İcmal (Tümü)"), 6},
        {QStringLiteral("Cari Hareket Aylık İcmal (Grup)"), 7},
        {QStringLiteral("Cari Hareket Aylık İcmal (Tümü)"), 8},
        {QStringLiteral("Cari Hareket Dökümü (Grup)"), 9},
        {QStringLiteral("Genel Bakiye Listesi (Tümü)"), 10}};
    static const QHash<QString, int> detailKinds{
        {QStringLiteral("Genel Cari Hareket Dökümü (Tümü)"), 1},
        {QStringLiteral("Genel Cari Hareket Dökümü (Grup)"), 2}};
    // value() gives 0 for an absent caption, so 0 falls through. Kinds 1 and 2 exist in both
    // tables but reach different dialogs. A caption that is in neither table and is not direct
    // opens nothing.
    if (const int kind = periodKinds.value(caption)) {
        reports::TFrm_Rapor_Filtre filter(dm_, reports_, kind, this);
        filter.exec();
    } else if (const int kind = detailKinds.value(caption)) {
        reports::TFrm_Rapor_Filtre_Detay filter(dm_, reports_, kind, this);
        filter.exec();
    }
}

void TFrm_Cari_Liste::recalculate() {
    // An empty cancel text leaves the dialog without a cancel button. The 0–0 range shows a busy
    // bar until the callback sets the maximum; for example, (3, 10) sets the maximum to 10 and the
    // value to 3.
    QProgressDialog progress(QStringLiteral("Bakiyeler güncelleniyor..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("Bakiye Güncelle"));
    progress.setWindowModality(Qt::WindowModal);
    // Zero shows the dialog at once, not after Qt's default delay.
    progress.setMinimumDuration(0);
    recalculateBalances(dm_, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
    });
    progress.reset();
    // The list is read again so the grid and its footers show the recalculated totals.
    dm_.Tbl_Cari_Liste.refresh();
    ui::messages().show(
        this, {.text = QStringLiteral("Güncelleme Tamamlandı !"), .icon = ui::MessageIcon::None});
}

// Debit minus credit beside its letter, only when the grid has rows.
void TFrm_Cari_Liste::showFooterBalance(ui::BandedGrid& g) {
    if (dm_.Tbl_Cari_Liste.isEmpty()) return;
    const int debit = g.columnOfField(QStringLiteral("TOPLAM_BORC"));
    const int credit = g.columnOfField(QStringLiteral("TOPLAM_ALACAK"));
    // footerBalance turns the two summed footers into an amount and a state letter, which are
    // written under the custom balance and state columns.
    const FooterBalance balance = footerBalance(g.footerSum(debit), g.footerSum(credit));
    g.setFooterText(g.columnOfField(QStringLiteral("TOPLAM_BAKIYE")), balance.amount.toString());
    g.setFooterText(g.columnOfField(QStringLiteral("BAKIYE_DURUM")), balance.state);
}

}  // namespace ortelan::accounts
