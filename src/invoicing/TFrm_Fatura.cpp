/*
 * Invoice entry window built on EntryScreen: a header property grid on the left, and on the right
 * tabs holding the lines grid and pick lists of accounts and stock cards, above the list of issued
 * invoices. The constructor registers commands by id first, and the menus, toolbar and layout then
 * reuse them, so the build order must hold. Edits post to the header and line datasets inside the
 * invoice transaction. unsaved_ records whether the user has work to lose, and commitWork,
 * dropWork and leave end that work with a commit or a rollback.
 */
#include "TFrm_Fatura.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "InvoicePrint.h"
#include "TFrm_Stok_Karti.h"
#include "TFrm_Tanimlar.h"
#include "ui/DatePresets.h"
#include "ui/GridExport.h"
#include "ui/GridTools.h"
#include "ui/MessageService.h"
#include "ui/PropertyGrid.h"
#include "ui/ScreenKeys.h"

namespace ortelan::invoicing {

using ui::Band;
using ui::GridColumn;
using ui::PropertyEditor;
using ui::PropertyRow;

namespace {

const QString kLayoutFile = QStringLiteral("Fatura");
// Suggestion list files for the Özel Kod and Özel Alan rows, read by loadSuggestions, written by
// saveSuggestions and edited through editSuggestions.
const QString kSpecialCodes = QStringLiteral("Ozel_Kod.ini");
const QString kSpecialFields = QStringLiteral("Ozel_Alan.ini");
// Shown by hasInvoice whenever a command needs an invoice and the header has no current row.
const QString kNoInvoice =
    QStringLiteral("Fatura bulunamadı ! Önce \"F5 Fatura Ekle\" ile bir fatura ekleyiniz.");

QIcon icon(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }

// Numeric column: a number editor, the given display format, and right alignment so digits line
// up.
GridColumn number(const QString& caption, const QString& field, int width, ui::ValueFormat format) {
    GridColumn c = GridColumn::text(caption, field, width);
    c.editor = ui::EditorKind::Number;
    c.format = format;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Starts 80 wide and is fitted to the sample 00.00.0000, so that a full day.month.year date fits.
GridColumn date(const QString& caption, const QString& field, Band band = Band::Middle) {
    GridColumn c = GridColumn::text(caption, field, 80, band).fitting(QStringLiteral("00.00.0000"));
    c.editor = ui::EditorKind::Date;
    return c;
}

// Takes the column by value and returns the copy with remembered cleared; lineColumns applies it
// to the ID, description, quantity, unit price and amount columns.
GridColumn fixed(GridColumn c) {
    c.remembered = false;
    return c;
}

// The lines: the user may hide the columns that are not the line's essence.
std::vector<GridColumn> lineColumns() {
    GridColumn id = fixed(
        GridColumn::text(QStringLiteral("ID"), QStringLiteral("ID"), 40, Band::Left).hidden());
    std::vector<GridColumn> columns{
        GridColumn::fixedIcon(icon(QStyle::SP_FileIcon), 24),
        GridColumn::rowNumber(40).counted(),
        id,
        fixed(GridColumn::text(QStringLiteral("Açıklama"), QStringLiteral("STOK_ADI"), 240,
                               Band::Left)),
        GridColumn::text(QStringLiteral("Kodu"), QStringLiteral("STOK_KODU"), 80, Band::Left),
        fixed(
            number(QStringLiteral("Miktar"), QStringLiteral("MIKTAR"), 70, ui::ValueFormat::Plain)),
        GridColumn::text(QStringLiteral("Birim"), QStringLiteral("BIRIM"), 60),
        fixed(number(QStringLiteral("Birim Fiyat"), QStringLiteral("BIRIM_FIYAT"), 90,
                     ui::ValueFormat::Quantity)),
        number(QStringLiteral("Kdv %"), QStringLiteral("KDV_ORANI"), 50, ui::ValueFormat::Plain),
        number(QStringLiteral("İsk. %"), QStringLiteral("ISKONTO_ORANI"), 50,
               ui::ValueFormat::Plain),
        GridColumn::money(QStringLiteral("İndirim Tutarı"), QStringLiteral("INDIRIM_TUTARI"), 90)
            .summed(),
        GridColumn::money(QStringLiteral("Kdv Tutari"), QStringLiteral("KDV_TUTARI"), 90).summed(),
        number(QStringLiteral("Matrah"), QStringLiteral("MATRAH"), 100, ui::ValueFormat::Quantity)
            .summed(),
        GridColumn::money(QStringLiteral("Satır Toplamı"), QStringLiteral("KDVLI_MATRAH"), 100)
            .summed(),
        fixed(GridColumn::money(QStringLiteral("Tutar"), QStringLiteral("TUTAR"), 100, Band::Right)
                  .summed()),
    };
    // Only these seven fields accept typing; the discount, VAT, base and total columns are display
    // only.
    static const QStringList typed{"STOK_ADI",    "STOK_KODU", "MIKTAR",       "BIRIM",
                                   "BIRIM_FIYAT", "KDV_ORANI", "ISKONTO_ORANI"};
    // Set on every column, so any column whose field is not listed ends up read-only, whatever its
    // factory set.
    for (GridColumn& c : columns) c.editable = typed.contains(c.field);
    return columns;
}

std::vector<GridColumn> invoiceColumns() {
    // Captions are read as UTF-8 for the Turkish letters, field names as Latin-1.
    auto money = [](const char* caption, const char* field, Band band = Band::Middle) {
        return GridColumn::money(QString::fromUtf8(caption), QString::fromLatin1(field), 100, band)
            .summed(ui::ValueFormat::Money);
    };
    auto text = [](const char* caption, const char* field, int width, Band band = Band::Middle) {
        return GridColumn::text(QString::fromUtf8(caption), QString::fromLatin1(field), width,
                                band);
    };
    return {
        GridColumn::fixedIcon(icon(QStyle::SP_FileDialogDetailedView), 24),
        text("Cari Ünvanı", "UNVANI", 220, Band::Left).counted(),
        date(QStringLiteral("Tarih"), QStringLiteral("TARIH"), Band::Left),
        text("Fatura No", "EVRAK_NO", 80, Band::Left),
        text("Özel Alan", "OZEL_ALAN", 120),
        date(QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI")),
        text("Özel Kod", "OZEL_KOD", 100),
        date(QStringLiteral("Sevk Tarihi"), QStringLiteral("SEVK_TARIHI")),
        text("Sevk No", "SEVK_NO", 90),
        text("Vergi Dairesi", "VERGI_DAIRESI", 110),
        text("Vergi No", "VERGI_NO", 90),
        text("Adres", "ADRES_1", 180),
        text("Adres", "ADRES_2", 180),
        money("Ara Toplam", "ARA_TOPLAM"),
        money("İskonto Toplam", "ISKONTO_TOPLAM"),
        money("Kdv Toplam", "KDV_TOPLAM"),
        money("Genel Toplam", "GENEL_TOPLAM", Band::Right),
    };
}

std::vector<GridColumn> accountColumns() {
    auto text = [](const char* caption, const char* field, int width) {
        return GridColumn::text(QString::fromUtf8(caption), QString::fromLatin1(field), width);
    };
    return {GridColumn::fixedIcon(icon(QStyle::SP_DirHomeIcon), 24),
            text("Cari Ünvanı", "UNVANI", 240).counted(),
            text("Cari Kodu", "CARI_KODU", 90),
            text("Adres", "ADRES_1", 200),
            text("Adres Devamı", "ADRES_2", 160),
            text("Vergi Dairesi", "VERGI_DAIRESI", 110),
            text("Vergi No", "VERGI_NO", 90),
            text("Özel Kod", "OZEL_KOD", 100)};
}

std::vector<GridColumn> stockColumns() {
    return {GridColumn::fixedIcon(icon(QStyle::SP_FileIcon), 24),
            GridColumn::text(QStringLiteral("Açıklama"), QStringLiteral("STOK_ADI"), 260).counted(),
            GridColumn::text(QStringLiteral("Kodu"), QStringLiteral("STOK_KODU"), 90),
            GridColumn::text(QStringLiteral("Birim"), QStringLiteral("BIRIM"), 60),
            number(QStringLiteral("Birim Fiyat"), QStringLiteral("BIRIM_FIYAT"), 100,
                   ui::ValueFormat::Quantity),
            GridColumn::money(QStringLiteral("Kdv Oranı %"), QStringLiteral("KDV"), 80)};
}

// A header grid row from a UTF-8 caption and a field name, with Text as the default editor.
PropertyRow row(const char* caption, const char* field,
                PropertyEditor editor = PropertyEditor::Text) {
    PropertyRow r = PropertyRow::text(QString::fromUtf8(caption), QString::fromLatin1(field));
    r.editor = editor;
    return r;
}

// Totals appear in the header but can be neither typed into nor tabbed to.
PropertyRow total(const char* caption, const char* field) {
    PropertyRow r = row(caption, field, PropertyEditor::Money);
    r.readOnly = true;
    r.focusable = false;
    return r;
}

// The total fields, which buildHeader sets in bold.
const char* const kTotals[] = {"ARA_TOPLAM", "ISKONTO_TOPLAM", "KDV_TOPLAM", "GENEL_TOPLAM"};

// The quantity box's text as a number, read as every cell reads one: "1.5" is no number
// (the dot groups thousands), and a line is never added with a quantity the user did not
// mean. Empty text and a lone "0" ask for nothing.
enum class QuantityText { Nothing, Number, Invalid };
// The text is trimmed first, so " 3 " is read as "3". Empty text and "0" give Nothing with no
// warning. Text that parseNumber rejects gives Invalid, which askQuantity warns about. Anything
// else gives Number with its value.
std::pair<QuantityText, double> readQuantity(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty() || text == u"0") return {QuantityText::Nothing, 0};
    const std::optional<double> quantity = ui::parseNumber(text);
    if (!quantity) return {QuantityText::Invalid, 0};
    return {QuantityText::Number, *quantity};
}

}  // namespace

// The base takes the lines dataset, the header dataset, the invoice transaction, the data module,
// a link from the accounts-changed event to the account list dataset, and the layout name; each
// pick grid reaches its shared dataset through a binding of its own.
TFrm_Fatura::TFrm_Fatura(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                         const reports::ReportAccess& reports, QWidget* parent)
    : EntryScreen(context,
                  {dm.Tbl_Fatura_Alt,
                   dm.Tbl_Fatura_Ust,
                   dm.IBTransaction_Fatura,
                   dm,
                   {{data::kAccountsChanged, {&dm.Tbl_Fatura_Cari}}},
                   kLayoutFile},
                  parent),
      dm_(dm),
      reports_(reports),
      listBinding_(&dm.Tbl_Fatura_Ust),
      accountBinding_(&dm.Tbl_Fatura_Cari),
      stockBinding_(&dm.Tbl_Stok_Liste) {
    // A window of its own beside the main window, not a dialog over it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Fatura Yazdır"));
    // The steps depend on one another. loadSuggestions fills the lists before buildHeader hands
    // them to its rows. buildMenus needs the commands and the lists (the export menu uses
    // invoiceList_). buildToolbar needs the print menu, and arrange places everything built before
    // it.
    loadSuggestions();
    buildGrid(lineColumns());
    buildCommands();
    buildHeader();
    buildLists();
    buildMenus();
    buildToolbar();
    arrange();
    // Work the user may lose: a value written over (not a new empty invoice or line).
    for (db::Dataset* d : {&header_, &rows_})
        connect(d, &db::Dataset::stateChanged, this, [this](db::DatasetState s) {
            if (s == db::DatasetState::Edit) unsaved_ = true;
        });
    // The header grid's editability follows the current row, both when the row moves and when the
    // dataset is reset.
    connect(&header_, &db::Dataset::currentChanged, this, &TFrm_Fatura::followHeader);
    connect(&header_, &db::Dataset::reset, this, &TFrm_Fatura::followHeader);
}

TFrm_Fatura::~TFrm_Fatura() = default;

// ---- construction ----------------------------------------------------------------------

void TFrm_Fatura::buildCommands() {
    using Before = ui::Before;
    // Every command is registered here by id. Menus, toolbar, popup and pick-tab buttons later
    // fetch the same QAction through command(id), so they all share its shortcut and handler.
    add(
        Save, QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { save(); }, Before::CommitEdits);
    add(Cancel, QStringLiteral("F3 Vazgeç"), Qt::Key_F3, [this] { cancel(); });
    add(
        NewInvoice, QStringLiteral("F5 Fatura Ekle"), Qt::Key_F5, [this] { newInvoice(false); },
        Before::CommitEdits);
    add(
        DeleteInvoice, QStringLiteral("F6 Fatura Sil"), Qt::Key_F6, [this] { deleteInvoice(); },
        Before::CommitEdits);
    add(
        QuickInvoice, QStringLiteral("F7 Hızlı Fatura Ekle"), Qt::Key_F7,
        [this] { newInvoice(true); }, Before::CommitEdits);
    add(
        AddLine, QStringLiteral("Fatura Satır Ekle"), Qt::Key_Insert, [this] { addLine(); },
        Before::CommitEdits);
    add(DeleteLine, QStringLiteral("Fatura Satır Sil"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
        [this] { deleteLine(); });
    add(Back, QStringLiteral("Geri Dön"), Qt::Key_Escape, [this] { leave(); });
    // The dialog is a local object run modally, and it is destroyed when exec returns.
    add(Settings, QStringLiteral("Sabit Tanımlar"), {}, [this] {
        TFrm_Tanimlar settings(dm_, this);
        settings.exec();
    });
    add(DefineStock, QStringLiteral("Fatura Satırı Tanımla"), {}, [this] {
        TFrm_Stok_Karti stock(dm_, context_, this);
        stock.exec();
    });
    using Request = ui::Navigator::Request;
    add(DefineAccount, QStringLiteral("Cari Tanımla"), {},
        ui::offered(context_, Request::DefineAccount, [this] {
            context_.navigator->defineAccount(this);
            // The account list is refreshed after the definition, so a newly defined account can
            // be picked at once.
            dm_.Tbl_Fatura_Cari.refresh();
        }));
    add(PickAccount, QStringLiteral("Cari Seç"), {}, [this] { pickAccount(); });
    add(
        PickStock, QStringLiteral("Ürün Seç"), {}, [this] { pickStock(); }, Before::CommitEdits);
    add(ShowLines, QStringLiteral("Fatura Kalemleri"), {},
        [this] { tabs_->setCurrentIndex(LinesTab); });
    add(ChooseColumns, QStringLiteral("Sütun Göster/Gizle"), {},
        [this] { ui::chooseColumns(this, *grid()); });
    add(TemplateReports, QStringLiteral("Tanımlı Raporlar"), {},
        ui::offered(context_, Request::TemplateReports,
                    [this] { context_.navigator->openTemplateReports(this); }));
    // One command per template, kept in printCommands_ under its caption so that buildMenus finds
    // it through printCommand. Without a report module, run stays empty and buildMenus disables
    // the print menu.
    for (const InvoiceTemplate& t : invoiceTemplates()) {
        std::function<void()> run;
        if (reports_.module) run = [this, file = t.file] { print(file); };
        printCommands_.insert(t.caption,
                              ui::addCommand(this, t.caption, {}, run, ui::Before::CommitEdits));
    }
}

void TFrm_Fatura::buildMenus() {
    QMenuBar* bar = nullptr;
    // Only the menu bar out-parameter is used here; arrange fills the layout.
    auto* layout = ui::screenLayout(this, &bar);
    Q_UNUSED(layout);
    auto* commands = new QMenu(QStringLiteral("işlemler"), this);
    fill(commands,
         {Save, Cancel, kSeparator, NewInvoice, DeleteInvoice, kSeparator, AddLine, DeleteLine});
    auto* definitions = new QMenu(QStringLiteral("Tanmlar"), this);
    fill(definitions, {Settings, DefineStock, DefineAccount});

    using ui::Period;
    // The presets filter the header dataset by TARIH or VADE_TARIHI; newInvoice and closeData lift
    // the filter again.
    filterMenu_ = new QMenu(QStringLiteral("Filtre Uygula"), this);
    ui::fillPresetMenu(
        filterMenu_, &header_,
        {{QStringLiteral("Tarih"),
          QStringLiteral("TARIH"),
          {Period::Yesterday, Period::Today, std::nullopt, Period::ThisWeek, Period::ThisMonth,
           Period::ThisYear, std::nullopt}},
         {QStringLiteral("Vade Tarihi"),
          QStringLiteral("VADE_TARIHI"),
          {Period::Yesterday, Period::Today, Period::Tomorrow, std::nullopt, Period::ThisWeek,
           Period::NextWeek, std::nullopt, Period::ThisMonth, Period::NextMonth, std::nullopt,
           Period::ThisYear, Period::NextYear, std::nullopt}}});
    // Needs invoiceList_, so buildLists must have run before this.
    exportMenu_ = new QMenu(QStringLiteral("Gönder"), this);
    ui::fillExportMenu(exportMenu_, invoiceList_, grid());

    printMenu_ = new QMenu(QStringLiteral("Yazdır"), this);
    for (const InvoiceTemplate& t : invoiceTemplates()) {
        if (t.separatorBefore) printMenu_->addSeparator();
        printMenu_->addAction(printCommand(t.caption));
    }
    printMenu_->addSeparator();
    printMenu_->addAction(command(TemplateReports));
    // The whole menu is disabled when there is no report module.
    printMenu_->setEnabled(reports_.module != nullptr);

    for (QMenu* m : {commands, definitions, filterMenu_, exportMenu_, printMenu_}) bar->addMenu(m);

    // Popup for the lines grid, shown where the grid reports the request.
    auto* linePopup = new QMenu(this);
    fill(linePopup, {AddLine, DeleteLine, kSeparator, ChooseColumns});
    connect(grid(), &ui::BandedGrid::contextMenuRequested, this,
            [linePopup](const QPoint& at) { linePopup->popup(at); });
}

void TFrm_Fatura::buildToolbar() {
    toolbar_ = ui::largeButtonBar(this);
    auto button = [this](int id, QStyle::StandardPixmap pixmap) {
        ui::addLargeButton(toolbar_, command(id), command(id)->text(), pixmap);
    };
    button(Save, QStyle::SP_DialogSaveButton);
    button(Cancel, QStyle::SP_DialogCancelButton);
    toolbar_->addSeparator();
    button(NewInvoice, QStyle::SP_FileDialogNewFolder);
    button(DeleteInvoice, QStyle::SP_TrashIcon);
    toolbar_->addSeparator();
    button(AddLine, QStyle::SP_FileDialogListView);
    button(DeleteLine, QStyle::SP_DialogDiscardButton);
    toolbar_->addSeparator();
    button(DefineAccount, QStyle::SP_DirHomeIcon);
    button(DefineStock, QStyle::SP_FileDialogContentsView);
    toolbar_->addSeparator();
    // Uses printMenu_ from buildMenus, so the toolbar is built after the menus.
    ui::addMenuButton(toolbar_, QStringLiteral("Yazdır"), printMenu_, QStyle::SP_FileIcon);
    ui::addSpring(toolbar_);
    ui::addLargeButton(toolbar_, command(Back), QStringLiteral("Esc Geri Dön"),
                       QStyle::SP_DialogCloseButton);
}

void TFrm_Fatura::buildHeader() {
    PropertyRow specialCode = row("Özel Kod", "OZEL_KOD");
    specialCode.suggestions = specialCodes_;
    // The pick button opens this list file for editing, and editSuggestions writes the edited
    // entries back into specialCodes_.
    specialCode.pick = [this] { editSuggestions(kSpecialCodes, *specialCodes_); };
    PropertyRow specialField = row("Özel Alan", "OZEL_ALAN");
    specialField.suggestions = specialFields_;
    specialField.pick = [this] { editSuggestions(kSpecialFields, *specialFields_); };
    headerGrid_ =
        new ui::PropertyGrid({PropertyRow::category(QStringLiteral("FATURA ADRES BİLGİLERİ")),
                              row("Cari Kodu", "CARI_KODU"),
                              row("Cari Ünvanı", "UNVANI"),
                              row("Adres", "ADRES_1"),
                              row("Adres Devamı", "ADRES_2"),
                              row("Vergi Dairesi", "VERGI_DAIRESI"),
                              row("Vergi No", "VERGI_NO"),
                              specialCode,
                              PropertyRow::category(QStringLiteral("FATURA BİLGİLERİ")),
                              row("Tarih", "TARIH", PropertyEditor::TypedDate),
                              row("Fatura No", "EVRAK_NO"),
                              row("Vade Tarihi", "VADE_TARIHI", PropertyEditor::TypedDate),
                              row("Vade", "VADE", PropertyEditor::Spin),
                              specialField,
                              PropertyRow::category(QStringLiteral("İRSALİYE BİLGİLERİ")),
                              row("Sevk Tarihi", "SEVK_TARIHI", PropertyEditor::TypedDate),
                              row("Sevk No", "SEVK_NO"),
                              PropertyRow::category(QStringLiteral("TOPLAM BİLGİLERİ")),
                              total("Toplam", "ARA_TOPLAM"),
                              total("İskonto Toplamı", "ISKONTO_TOPLAM"),
                              total("Kdv Toplamı", "KDV_TOPLAM"),
                              total("Genel Toplam", "GENEL_TOPLAM")},
                             this);
    // The cast is checked, so the -9999..9999 range is set only when VADE's editor is a spin box.
    if (auto* days = qobject_cast<QSpinBox*>(headerGrid_->editor(QStringLiteral("VADE"))))
        days->setRange(-9999, 9999);
    for (const char* field : kTotals) {
        QWidget* editor = headerGrid_->editor(QString::fromLatin1(field));
        // Copies each editor's own font, so its family and size are kept and only the weight
        // changes.
        QFont bold = editor->font();
        bold.setBold(true);
        editor->setFont(bold);
    }
    headerGrid_->bind(&header_);
    // Each written field is posted at once and the row read back, so values the database sets on
    // posting show straight away.
    headerGrid_->setWrittenHook([this](const QString&) { postHeader(); });
}

void TFrm_Fatura::buildLists() {
    invoiceList_ = new ui::BandedGrid(&listBinding_, invoiceColumns(), this);
    accountList_ = new ui::BandedGrid(&accountBinding_, accountColumns(), this);
    stockList_ = new ui::BandedGrid(&stockBinding_, stockColumns(), this);
    connect(accountList_, &ui::BandedGrid::activated, command(PickAccount), &QAction::trigger);
    connect(stockList_, &ui::BandedGrid::activated, command(PickStock), &QAction::trigger);
    // The sorts are set on the data module's shared datasets; closeData clears them for the next
    // screen.
    dm_.Tbl_Fatura_Cari.setSort({db::SortKey{QStringLiteral("UNVANI"), Qt::AscendingOrder, {}}});
    dm_.Tbl_Stok_Liste.setSort({db::SortKey{QStringLiteral("STOK_ADI"), Qt::AscendingOrder, {}}});
}

// A pick list under its buttons, each running a command under a caption of its own.
QWidget* TFrm_Fatura::pickTab(ui::BandedGrid* list,
                              std::initializer_list<std::pair<int, const char*>> buttons) {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    for (const auto& [id, caption] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(caption), page);
        // The enabled state is copied once, when the tab is built.
        button->setEnabled(command(id)->isEnabled());
        // NoFocus keeps the keyboard in the list, whose current row the pick commands read.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, command(id), &QAction::trigger);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(list, 1);
    return page;
}

void TFrm_Fatura::arrange() {
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    tabs_ = new QTabWidget(this);
    tabs_->addTab(grid(), QStringLiteral("Fatura Kalemleri"));
    // The tab order must agree with LinesTab, AccountsTab and StockTab, which showTab, newInvoice
    // and pickAccount use as indexes.
    tabs_->addTab(pickTab(accountList_, {{DefineAccount, "Cari Tanımla"},
                                         {PickAccount, "Cari Seç"},
                                         {ShowLines, "Fatura Kalemleri"}}),
                  QStringLiteral("Cariyi Listeden Seç"));
    tabs_->addTab(pickTab(stockList_, {{DefineStock, "Ürün Tanımla"},
                                       {PickStock, "Ürün Seç"},
                                       {ShowLines, "Fatura Kalemleri"}}),
                  QStringLiteral("Fatura Satırını Listeden Ekle"));
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { ui::runGuarded(this, [&] { showTab(index); }); });

    auto* invoices = new QWidget(this);
    auto* invoicesColumn = new QVBoxLayout(invoices);
    invoicesColumn->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("KESİLEN FATURALAR"), invoices);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    invoicesColumn->addWidget(caption);
    invoicesColumn->addWidget(invoiceList_, 1);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(tabs_);
    right->addWidget(invoices);
    // The tabs take three parts of the height to the invoice list's two.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    auto* sides = new QSplitter(Qt::Horizontal, this);
    sides->addWidget(headerGrid_);
    sides->addWidget(right);
    sides->setStretchFactor(1, 1);
    // At least 360 pixels wide, and wider when the grid needs it.
    headerGrid_->setMinimumWidth(std::max(360, headerGrid_->neededWidth()));

    layout->addWidget(toolbar_);
    layout->addWidget(sides, 1);
    layout->addWidget(new ui::ScreenStatusBar({{185, 100, 100, 10, 100, 100, 250, 150}, 5, 6, 8},
                                              context_.company, context_.user, this));
    // Fitted to the work area once, then fixed at that size.
    ui::fitToWorkArea(this);
    setFixedSize(size());
    ui::keepInPlace(this);
}

// Finds a filter preset by its exact caption, and returns nullptr when none matches.
QAction* TFrm_Fatura::preset(const QString& caption) const {
    const QList<QAction*> items = filterMenu_->actions();
    const auto found =
        std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->text() == caption; });
    return found == items.end() ? nullptr : *found;
}

// ---- lifecycle -------------------------------------------------------------------------

void TFrm_Fatura::openData() {
    // The lines are opened after the header, and then the header moves to its last row.
    header_.open();
    rows_.open();
    header_.last();  // the newest invoice
    // Cleared after opening and moving, so nothing done while opening counts as work to lose.
    unsaved_ = false;
    followHeader();
    headerGrid_->focusRow(QStringLiteral("CARI_KODU"));
}

// The header can be typed into only while it shows an invoice: with none, typing would go
// nowhere.
void TFrm_Fatura::followHeader() { headerGrid_->setEditable(header_.currentRow() >= 0); }

void TFrm_Fatura::afterSave() {
    // The suggestion lists are saved with every save, as commitWork also does.
    saveSuggestions();
    unsaved_ = false;
}

// The shared datasets go back as the next screen expects them.
void TFrm_Fatura::closeData() {
    // Lifts any preset filter, then closes and unsorts the two pick lists, undoing what buildLists
    // and showTab set.
    header_.clearFilter();
    for (db::Dataset* d : {&dm_.Tbl_Fatura_Cari, &dm_.Tbl_Stok_Liste}) {
        d->close();
        d->clearSort();
    }
}

// The window manager's close, and the end of the program, go the way of Esc.
void TFrm_Fatura::closeEvent(QCloseEvent* event) {
    // Ignored so the window does not close here by itself; leave chooses between saving and
    // cancelling.
    event->ignore();
    leave();
}

bool TFrm_Fatura::leave() {
    // An open cell editor whose value cannot be committed stops the leave.
    if (!ui::commitOpenEditors(this)) return false;
    // Asks only when unsaved_ is set; with no unsaved work, or when the user declines, cancel
    // runs.
    const bool keep = unsaved_ && ui::askToSaveChanges(this);
    // Returns whatever runGuarded reports for the save or cancel.
    return ui::runGuarded(this, [this, keep] { keep ? save() : cancel(); });
}

// ---- invoices --------------------------------------------------------------------------

// F5 and F7. Unsaved work is saved or dropped first, as the user answers; the window stays.
// A filter is lifted, or it could hide the new invoice (a date not in the preset), and the
// screen would go on with another one.
void TFrm_Fatura::newInvoice(bool quick) {
    // With no unsaved work nothing is asked, and the current transaction carries on.
    if (unsaved_) ui::askToSaveChanges(this) ? commitWork() : dropWork();
    header_.clearFilter();
    header_.append();
    // Posted at once and empty, so the row has its database values before anything is typed; its
    // Insert state is not Edit, so unsaved_ stays as it was.
    header_.post();  // the database gives it its number and date
    // quick_ starts the F7 chain: the accounts tab first, then pickAccount moves on to the stock
    // tab, and showing the lines tab ends the chain.
    if (quick) {
        quick_ = true;
        tabs_->setCurrentIndex(AccountsTab);
        accountList_->setFocus();
    } else {
        headerGrid_->focusRow(QStringLiteral("CARI_KODU"));
    }
}

void TFrm_Fatura::commitWork() {
    // Lines post before the header. commitRetaining is a plain commit that ends the transaction,
    // and the next use starts a new one.
    rows_.post();
    header_.post();
    transaction_.commitRetaining();
    saveSuggestions();
    unsaved_ = false;
}

// Numbers of invoices dropped here that are still the last issued go back to the counter
// (the database does that when the transaction rolls back).
void TFrm_Fatura::dropWork() {
    // Pending edits are cancelled before the rollback, which discards everything posted in this
    // transaction.
    rows_.cancel();
    header_.cancel();
    transaction_.rollbackRetaining();
    // Rows the rollback took back must be read again, and the view goes to the newest invoice, as
    // openData does.
    header_.refresh();
    header_.last();
    unsaved_ = false;
}

void TFrm_Fatura::deleteInvoice() {
    // confirmDelete is told whether there is anything to delete.
    if (!ui::confirmDelete(this, header_.isEmpty(),
                           QStringLiteral("Faturayı silmek istiyor musunuz?")))
        return;
    // A pending line edit is dropped before the header row goes.
    rows_.cancel();
    header_.remove();  // its lines go with it (the database's cascading key)
    // The delete stays pending in the transaction until it is saved, so it counts as work to lose.
    unsaved_ = true;
}

bool TFrm_Fatura::hasInvoice() {
    if (header_.currentRow() >= 0) return true;
    ui::warn(this, kNoInvoice);
    return false;
}

void TFrm_Fatura::postHeader() {
    header_.post();
    // Read back after posting, so fields the database sets on the row are shown.
    header_.refreshRow();
}

void TFrm_Fatura::pickAccount() {
    // Needs both an invoice and a current row in the account list; if either is missing, nothing
    // more happens.
    if (!hasInvoice() || dm_.Tbl_Fatura_Cari.currentRow() < 0) return;
    header_.setValue(QStringLiteral("CARI_KART_ID"),
                     dm_.Tbl_Fatura_Cari.value(QStringLiteral("ID")));
    postHeader();  // the account's code, title, address and tax data arrive with it
    // In the F7 chain the stock tab comes next.
    if (quick_) {
        tabs_->setCurrentIndex(StockTab);
        stockList_->setFocus();
    }
}

// ---- lines -----------------------------------------------------------------------------

void TFrm_Fatura::appendLine(const QVariant& stockCard, const std::optional<double>& quantity) {
    // Moving to the last row first makes the append land at the end of the lines.
    rows_.last();
    rows_.append();
    // The line takes its invoice ID and date from the header's current row.
    rows_.setValue(QStringLiteral("FATURA_ID"), header_.value(QStringLiteral("ID")));
    rows_.setValue(QStringLiteral("TARIH"), header_.value(QStringLiteral("TARIH")));
    rows_.setValue(QStringLiteral("STOK_KART_ID"), stockCard);
    // Without a quantity, MIKTAR is left untouched.
    if (quantity) rows_.setValue(QStringLiteral("MIKTAR"), *quantity);
    rows_.post();  // a stock card's code, name, unit, price and VAT rate arrive with it
}

void TFrm_Fatura::addLine() {
    if (!hasInvoice()) return;
    // Stock card 0 and no quantity give an empty line for the user to type into; unsaved_ is not
    // set, since an empty line is no work to lose.
    appendLine(0, std::nullopt);
    tabs_->setCurrentIndex(LinesTab);
    // Focus goes to the description column of the new line.
    grid()->focusColumn(grid()->columnOfField(QStringLiteral("STOK_ADI")));
    grid()->setFocus();
}

std::optional<double> TFrm_Fatura::askQuantity() {
    const std::optional<QString> typed =
        ui::messages().input(this, QStringLiteral("Fatura Satırı Miktarı"),
                             QStringLiteral("Eklenecek fatura satır miktarını giriniz:"), {});
    // A cancelled dialog gives no text, which is read as empty and so as Nothing: nothing is added
    // and no warning is shown.
    const auto [kind, quantity] = readQuantity(typed.value_or(QString()));
    if (kind == QuantityText::Invalid)
        ui::warn(this, QStringLiteral("Geçerli bir miktar giriniz."));
    // Nothing and Invalid both return no quantity; only Invalid warns.
    if (kind != QuantityText::Number) return std::nullopt;
    return quantity;
}

// The stock tab stays in front, so that several lines can be picked one after another.
void TFrm_Fatura::pickStock() {
    if (!hasInvoice() || dm_.Tbl_Stok_Liste.currentRow() < 0) return;
    const QVariant card = dm_.Tbl_Stok_Liste.value(QStringLiteral("ID"));
    // The card ID is read before the dialog opens, so the row current at pick time is the one
    // added.
    const std::optional<double> quantity = askQuantity();
    if (!quantity) return;
    appendLine(card, quantity);
    // Unlike addLine, a picked line with its quantity counts as work to lose.
    unsaved_ = true;
}

void TFrm_Fatura::deleteLine() {
    if (!ui::confirmDelete(this, rows_.isEmpty(),
                           QStringLiteral("Fatura kalemini silmek istiyor musunuz?")))
        return;
    rows_.remove();  // the header's totals are read back with it
    unsaved_ = true;
    grid()->setFocus();
}

// ---- tabs, lists, printing ---------------------------------------------------------------

// A pick list reads its rows only while it is shown.
void TFrm_Fatura::showTab(int index) {
    // Only the list of the tab shown is open. The accounts tab opens the account list and closes
    // the stock list, and the lines tab closes both.
    const std::pair<db::Dataset*, bool> lists[] = {{&dm_.Tbl_Fatura_Cari, index == AccountsTab},
                                                   {&dm_.Tbl_Stok_Liste, index == StockTab}};
    for (const auto& [list, shown] : lists) shown ? list->open() : list->close();
    // Returning to the lines tab ends the F7 chain.
    if (index == LinesTab) quick_ = false;
}

// Always the invoice on screen, whatever filter the list has, read again as the database
// holds it now.
void TFrm_Fatura::print(const QString& templateFile) {
    if (!hasInvoice()) return;
    // Pending edits are posted, lines before header, so the print reads what is on screen.
    rows_.post();
    header_.post();
    // The ID is taken before refreshRow; then the row and the lines are read again.
    const QVariant id = header_.value(QStringLiteral("ID"));
    header_.refreshRow();
    rows_.refresh();
    // printInvoice reads the invoice anew in datasets of its own; the refreshes above keep the
    // window in step with what prints.
    printInvoice(this, dm_, reports_, templateFile, id);
}

void TFrm_Fatura::editSuggestions(const QString& file, QStringList& entries) {
    // Without the navigator's suggestion lists, the pick button does nothing.
    if (!context_.offers(ui::Navigator::Request::SuggestionLists)) return;
    // The focused editor is committed first, so its value is not lost while the list dialog is
    // open.
    headerGrid_->commitFocused();
    // The current entries are written before the edit dialog opens, so it works on the list as
    // shown, and its result replaces the entries.
    context_.navigator->saveSuggestionList(file, entries);
    entries = context_.navigator->editSuggestionList(this, file);
    // The current header row is read again after the dialog, if there is one.
    if (header_.currentRow() >= 0) header_.refreshRow();
}

void TFrm_Fatura::loadSuggestions() {
    if (!context_.offers(ui::Navigator::Request::SuggestionLists)) return;
    *specialCodes_ = context_.navigator->suggestionList(kSpecialCodes);
    *specialFields_ = context_.navigator->suggestionList(kSpecialFields);
}

void TFrm_Fatura::saveSuggestions() const {
    // Both lists are written on every save or commit, whether or not they changed.
    if (!context_.offers(ui::Navigator::Request::SuggestionLists)) return;
    context_.navigator->saveSuggestionList(kSpecialCodes, *specialCodes_);
    context_.navigator->saveSuggestionList(kSpecialFields, *specialFields_);
}

}  // namespace ortelan::invoicing
