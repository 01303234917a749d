/*
 * Lists the shared Tbl_Vade_Listesi in a banded grid, with a filter bar, date presets, a context
 * menu, and print and export menus. The constructor builds the commands first, then the menus, the
 * popup and the toolbar, which reuse those commands and the "Filtrele Uygula" items that preset()
 * finds. The first show opens the dataset and triggers the "Bugün" preset. Closing through done()
 * clears the filter and sort and closes the dataset. Preview and print pass that same dataset to
 * the report functions with the Vade_Listesi.fr3 template.
 */
#include "TFrm_VadeListesi.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/DatePresets.h"
#include "ui/FilterBar.h"
#include "ui/GridExport.h"
#include "ui/MessageService.h"

namespace ortelan::movements {

using ui::Band;
using ui::GridColumn;

namespace {

const QString kTemplate = QStringLiteral("Vade_Listesi.fr3");
// The ledger jump warns with this text, while the print commands only inform.
const QString kNoRows = QStringLiteral("Kayıt bulunamadı !");

// Text columns go to the middle band unless a band is given.
GridColumn shown(const QString& caption, const QString& field, int width,
                 Band band = Band::Middle) {
    return GridColumn::text(caption, field, width, band);
}

// Marks the column as not filterable; used for the description and the document number.
GridColumn unfilterable(GridColumn column) {
    column.filterable = false;
    return column;
}

GridColumn amount(const QString& caption, const QString& field, const QColor& colour) {
    // Money columns are 100 wide, in the right band, in the given colour, and summed.
    return GridColumn::money(caption, field, 100, Band::Right).coloured(colour).summed();
}

}  // namespace

std::vector<GridColumn> TFrm_VadeListesi::gridColumns() const {
    return {
        GridColumn::indicator(),
        GridColumn::fixedIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView),
                              24),
        shown(QStringLiteral("Tarih"), QStringLiteral("TARIH"), 80, Band::Left).custom(),
        shown(QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI"), 80, Band::Left)
            .coloured(Qt::darkGreen),
        shown(QStringLiteral("Telefon No"), QStringLiteral("TEL_NO_1"), 100, Band::Left)
            .fitting(ui::kPhoneSample),
        shown(QStringLiteral("Cari Kodu"), QStringLiteral("CARI_KODU"), 90),
        shown(QStringLiteral("Cari Ünvanı"), QStringLiteral("UNVANI"), 220),
        unfilterable(shown(QStringLiteral("Açıklama"), QStringLiteral("ACIKLAMA"), 200)),
        shown(QStringLiteral("İşlem Şekli"), QStringLiteral("EVRAK_TIPI"), 100),
        unfilterable(shown(QStringLiteral("Evrak No"), QStringLiteral("EVRAK_NO"), 100)),
        shown(QStringLiteral("Banka Adı"), QStringLiteral("BANKA"), 130),
        shown(QStringLiteral("Şube Adı"), QStringLiteral("SUBE"), 130),
        shown(QStringLiteral("Hesap No"), QStringLiteral("HESAP_NO"), 120),
        shown(QStringLiteral("Gsm No"), QStringLiteral("GSM_NO"), 100).fitting(ui::kPhoneSample),
        amount(QStringLiteral("Borç Tutar"), QStringLiteral("BORC_TUTAR"), Qt::red),
        amount(QStringLiteral("Alacak Tutar"), QStringLiteral("ALACAK_TUTAR"), Qt::blue),
    };
}

TFrm_VadeListesi::TFrm_VadeListesi(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                   const reports::ReportAccess& reports, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      context_(context),
      reports_(reports),
      binding_(&dm.Tbl_Vade_Listesi) {
    setWindowTitle(QStringLiteral("Vadesi Gelenler"));
    grid_ = new ui::BandedGrid(&binding_, gridColumns(), this);
    // The footer hook runs showCount, which writes the row count under the Tarih column.
    grid_->setFooterHook([this](ui::BandedGrid& g) { showCount(g); });
    filterBar_ = new ui::FilterBar(grid_, this);
    // The commands must exist before the menus, the popup and the toolbar, which fetch them with
    // command().
    buildActions();

    QMenuBar* bar = nullptr;
    auto* layout = ui::screenLayout(this, &bar);
    // buildMenus must run before buildPopup and buildToolbar. Both reuse filterMenu_ and
    // exportMenu_, and preset() searches filterMenu_.
    buildMenus(bar);
    buildPopup();
    buildToolbar();
    layout->addWidget(toolbar_);
    layout->addWidget(grid_, 1);
    layout->addWidget(filterBar_);
    layout->addWidget(
        new ui::ScreenStatusBar({{185, 100, 100, 10, 100, 100, 10, 250, 150}, 5, 6, 9},
                                context_.company, context_.user, this));

    // The grid and the filter bar share one popup, shown at the point each one reports.
    const auto showPopup = [this](const QPoint& at) { popup_->popup(at); };
    connect(grid_, &ui::BandedGrid::contextMenuRequested, this, showPopup);
    connect(filterBar_, &ui::FilterBar::contextMenuRequested, this, showPopup);
    ui::fitToWorkArea(this);
    // The size fitted to the work area is then frozen.
    setFixedSize(size());
    ui::keepInPlace(this);
}

TFrm_VadeListesi::~TFrm_VadeListesi() = default;

void TFrm_VadeListesi::buildActions() {
    commands_.add(this, Command::Ledger, QStringLiteral("F9 Cari Harekete Git"), Qt::Key_F9,
                  ui::offered(context_, ui::Navigator::Request::Ledger, [this] { openLedger(); }));
    // Without a report module, preview and print get no handler. The designer gets none in any
    // case.
    const bool prints = reports_.module != nullptr;
    commands_.add(this, Command::Preview, QStringLiteral("Çıktı Ön İzleme"), {},
                  prints ? std::function<void()>([this] { preview(); }) : nullptr);
    commands_.add(this, Command::Design, QStringLiteral("Çıktı Tasarla"), {},
                  {});  // the designer comes later
    commands_.add(this, Command::Print, QStringLiteral("Yazıcıya Gönder"), {},
                  prints ? std::function<void()>([this] { print(); }) : nullptr);
    commands_.add(this, Command::Back, QStringLiteral("Geri Dön"), Qt::Key_Escape,
                  [this] { reject(); });
}

void TFrm_VadeListesi::buildMenus(QMenuBar* bar) {
    filterMenu_ = new QMenu(QStringLiteral("Filtrele Uygula"), this);
    // Fills the filter menu for the two date fields. The presets that preset() finds by caption
    // are items of this menu.
    ui::fillFilterMenu(filterMenu_, &dm_.Tbl_Vade_Listesi,
                       {{QStringLiteral("Tarih"), QStringLiteral("TARIH")},
                        {QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI")}});
    auto* printMenu = new QMenu(QStringLiteral("Yazdır"), this);
    ui::addCommands(printMenu,
                    {command(Command::Preview), command(Command::Design), command(Command::Print)});
    exportMenu_ = new QMenu(QStringLiteral("Gönder"), this);
    ui::fillExportMenu(exportMenu_, grid_);

    bar->addMenu(filterMenu_);
    bar->addAction(command(Command::Ledger));
    bar->addMenu(printMenu);
    bar->addMenu(exportMenu_);
}

void TFrm_VadeListesi::buildPopup() {
    popup_ = new QMenu(this);
    popup_->addMenu(filterMenu_);
    popup_->addAction(command(Command::Ledger));
    popup_->addSeparator();
    // The popup adds the filter menu's own actions, so popup, menu and toolbar all trigger the
    // same filter.
    for (const char* period : {"Dün", "Bugün", "Yarın"})
        popup_->addAction(preset(QStringLiteral("Vade Tarihi : ") + QString::fromUtf8(period)));
    popup_->addSeparator();
    popup_->addAction(preset(QStringLiteral("Vade Tarihi : Bu hafta içinde")));
    popup_->addSeparator();
    popup_->addAction(preset(QStringLiteral("Vade Tarihi : Bu ay içinde")));
    popup_->addSeparator();
    popup_->addAction(command(Command::Preview));
    popup_->addAction(command(Command::Print));
    popup_->addSeparator();
    popup_->addMenu(exportMenu_);
    popup_->addSeparator();
    popup_->addAction(command(Command::Back));
}

void TFrm_VadeListesi::buildToolbar() {
    toolbar_ = ui::largeButtonBar(this);
    // The button captions differ from the menu captions ("Bu gün" against "Bugün", and no
    // "içinde"). So each entry keeps both: the text shown and the caption searched.
    const struct {
        const char* caption;
        const char* preset;
        QStyle::StandardPixmap icon;
    } presets[] = {
        {"Vade Tarihi : Dün", "Vade Tarihi : Dün", QStyle::SP_ArrowLeft},
        {"Vade Tarihi : Bu gün", "Vade Tarihi : Bugün", QStyle::SP_DialogApplyButton},
        {"Vade Tarihi : Yarın", "Vade Tarihi : Yarın", QStyle::SP_ArrowRight},
        {"Vade Tarihi : Bu hafta", "Vade Tarihi : Bu hafta içinde", QStyle::SP_FileDialogListView},
        {"Vade Tarihi : Bu ay", "Vade Tarihi : Bu ay içinde", QStyle::SP_FileDialogDetailedView},
    };
    for (const auto& p : presets)
        ui::addLargeButton(toolbar_, preset(QString::fromUtf8(p.preset)),
                           QString::fromUtf8(p.caption), p.icon);
    toolbar_->addSeparator();
    ui::addLargeButton(toolbar_, command(Command::Preview), command(Command::Preview)->text(),
                       QStyle::SP_FileIcon);
    toolbar_->addSeparator();
    ui::addLargeButton(toolbar_, command(Command::Ledger), QStringLiteral("Cari Harekete Git"),
                       QStyle::SP_FileDialogInfoView);
    // The spring pushes the Esc button to the far end of the bar.
    ui::addSpring(toolbar_);
    ui::addLargeButton(toolbar_, command(Command::Back), QStringLiteral("Esc Geri Dön"),
                       QStyle::SP_DialogCloseButton);
}

QAction* TFrm_VadeListesi::preset(const QString& caption) const {
    // A plain search over the filter menu's direct actions by exact text. Items inside submenus
    // are not searched, and no match gives nullptr.
    const QList<QAction*> items = filterMenu_->actions();
    const auto found =
        std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->text() == caption; });
    return found == items.end() ? nullptr : *found;
}

// ---- lifecycle -------------------------------------------------------------------------

void TFrm_VadeListesi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows keep the user's current filter. The open and the default preset happen only on
    // the first show.
    if (shownOnce_) return;
    shownOnce_ = true;
    // The open runs under runGuarded. The "Bugün" preset then limits the list to the rows due
    // today.
    ui::runGuarded(this, [this] { dm_.Tbl_Vade_Listesi.open(); });
    // This depends on the filter menu having an item with exactly this caption.
    preset(QStringLiteral("Vade Tarihi : Bugün"))->trigger();
    grid_->setFocus();
}

// The dataset belongs to the data module: the next screen gets it unfiltered, in the
// select's own order.
void TFrm_VadeListesi::done(int result) {
    db::Dataset& list = dm_.Tbl_Vade_Listesi;
    list.clearFilter();
    list.clearSort();
    list.close();
    QDialog::done(result);
}

// ---- commands --------------------------------------------------------------------------

void TFrm_VadeListesi::openLedger() {
    // An empty list has no current row and so no account to open.
    if (dm_.Tbl_Vade_Listesi.isEmpty()) {
        ui::warn(this, kNoRows);
        return;
    }
    db::Dataset& list = dm_.Tbl_Vade_Listesi;
    // The account id comes from the current row inside rereadKeepingRow, which wraps the
    // navigation.
    ui::rereadKeepingRow(list, [&] {
        context_.navigator->openLedger(this, list.value(QStringLiteral("CARI_KART_ID")));
    });
}

bool TFrm_VadeListesi::nothingToPrint() {
    // Used by both preview and print: an empty list shows a message instead of opening an empty
    // report.
    if (!dm_.Tbl_Vade_Listesi.isEmpty()) return false;
    ui::inform(this, kNoRows);
    return true;
}

// Fr_Rapor walks the filtered dataset: the rows printed are the rows shown.
void TFrm_VadeListesi::preview() {
    if (nothingToPrint()) return;
    reports::previewReport(reports_, this, kTemplate, &dm_.Tbl_Vade_Listesi, nullptr, nullptr);
}

void TFrm_VadeListesi::print() {
    if (nothingToPrint()) return;
    reports::sendToPrinter(reports_, this, kTemplate, &dm_.Tbl_Vade_Listesi, nullptr, nullptr);
}

void TFrm_VadeListesi::showCount(ui::BandedGrid& g) {
    // Writes "KS:" and the dataset's row count, formatted as a count, into the footer of the Tarih
    // column.
    g.setFooterText(g.columnOfField(QStringLiteral("TARIH")),
                    QStringLiteral("KS:") +
                        ui::formatValue(dm_.Tbl_Vade_Listesi.rowCount(), ui::ValueFormat::Count));
}

}  // namespace ortelan::movements
