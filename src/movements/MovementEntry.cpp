/*
 * Builds the parts that the account movement entry screens share, on top of EntryScreen. These are
 * the grid columns with their suggestion lists, row colours and editability, the shared commands
 * and large buttons, and the white account header with its address, phone and totals blocks. The
 * constructor loads five suggestion lists from their settings files and locks saved rows in the
 * grid, and the destructor takes that lock off again. Each list is held through a shared pointer,
 * so a column's editor sees the same list that pickSuggestion reloads and afterSave writes back.
 * The grid has to be built before arrange(), because both the export menu and the layout use
 * grid().
 */
#include "MovementEntry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "MruList.h"
#include "TFrm_Mru.h"
#include "ui/AccountHeader.h"
#include "ui/DatePresets.h"
#include "ui/GridExport.h"
#include "ui/GridTools.h"
#include "ui/MessageService.h"
#include "ui/PropertyGrid.h"

namespace ortelan::movements {

using ui::Band;
using ui::EditorKind;
using ui::GridColumn;
using ui::PropertyRow;

namespace {

// The fixed entries of the "İşlem Şekli" column. Each text serves as both the stored value and the
// shown text.
const char* const kDocumentTypes[] = {"ALIŞ",       "AÇIK HESAP",  "DEKONT", "DEVİR",     "FATURA",
                                      "HAVALE",     "KREDİ KARTI", "MASRAF", "MUTABAKAT", "NAKİT",
                                      "PEŞİNAT",    "POLİÇE",      "SATIŞ",  "SENET",     "TAKSİT",
                                      "VADE FARKI", "ÇEK",         "İADE",   "İŞÇİLİK",   "MAKBUZ"};

// Text colour of a whole row by its debit/credit flag.
QColor flagColour(const db::Dataset& rows, int row) {
    // The column is looked up by name on every call. Any flag other than "A", "B" or "-", empty
    // included, gives an invalid QColor.
    const QString flag =
        rows.value(row, rows.columnIndex(QStringLiteral("BORC_ALACAK"))).toString();
    if (flag == u"A") return QColor(Qt::blue);
    if (flag == u"B") return QColor(Qt::red);
    if (flag == u"-") return QColor(Qt::darkGreen);
    return {};
}

GridColumn documentTypes() {
    // For each type, the value and the shown text are the same UTF-8 string, and every type maps
    // to the same standard file icon.
    std::vector<std::pair<QString, QString>> types;
    for (const char* type : kDocumentTypes)
        types.emplace_back(QString::fromUtf8(type), QString::fromUtf8(type));
    GridColumn c =
        GridColumn::values(QStringLiteral("İşlem Şekli"), QStringLiteral("EVRAK_TIPI"), 100, types);
    c.otherText = QStringLiteral("...");
    const QIcon document = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    for (const auto& type : types) c.iconMap.insert(type.first, document);
    return c;
}

GridColumn debitCredit() {
    GridColumn c =
        GridColumn::values(QStringLiteral("B / A / -"), QStringLiteral("BORC_ALACAK"), 100,
                           {{QStringLiteral("B"), QStringLiteral("BORÇLU")},
                            {QStringLiteral("A"), QStringLiteral("ALACAKLI")},
                            {QStringLiteral("-"), QStringLiteral("-")}});
    // An empty flag shows as "...".
    c.valueMap.insert(QString(), QStringLiteral("..."));
    // The letters use the same colours as flagColour, so each icon matches its row's text colour.
    c.iconMap = {{QStringLiteral("B"), ui::letterIcon(QStringLiteral("B"), Qt::red)},
                 {QStringLiteral("A"), ui::letterIcon(QStringLiteral("A"), Qt::blue)},
                 {QStringLiteral("-"), ui::letterIcon(QStringLiteral("-"), Qt::darkGreen)}};
    return c;
}

std::vector<PropertyRow> totalRows() {
    // Builds a money row: a money editor with the given text colour over one total field of the
    // account.
    auto money = [](const char* caption, const char* field, const QColor& colour) {
        PropertyRow r = PropertyRow::text(QString::fromUtf8(caption), QString::fromLatin1(field));
        r.editor = ui::PropertyEditor::Money;
        r.textColour = colour;
        return r;
    };
    PropertyRow state =
        PropertyRow::text(QStringLiteral("Bakiye Durum :"), QStringLiteral("BAKIYE_DURUM"));
    // The BAKIYE_DURUM codes K, B and A are shown as words.
    state.displayTexts = {{QStringLiteral("K"), QStringLiteral("KAPALI")},
                          {QStringLiteral("B"), QStringLiteral("BİZE BORÇLU")},
                          {QStringLiteral("A"), QStringLiteral("BİZDEN ALACAKLI")}};
    state.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return {money("Alacak :", "TOPLAM_ALACAK", Qt::blue), money("Borç :", "TOPLAM_BORC", Qt::red),
            money("Bakiye :", "TOPLAM_BAKIYE", Qt::darkGreen), state};
}

}  // namespace

// Hands EntryScreen the movements, the account, the data module's IBTransaction and the layout
// file. It also says what to re-read on each change signal: data.accountRereads when accounts
// change, and the movements themselves when movements change.
MovementEntry::MovementEntry(data::Frm_DataModule& dm, const ui::ScreenContext& context, Data data,
                             QWidget* parent)
    : EntryScreen(context,
                  {data.movements,
                   data.account,
                   dm.IBTransaction,
                   dm,
                   {{data::kAccountsChanged, data.accountRereads},
                    {data::kMovementsChanged, {&data.movements}}},
                   std::move(data.layoutFile)},
                  parent),
      dm_(dm),
      movements_(data.movements),
      account_(data.account) {
    // The numbers 1 to 5 choose each list's settings file through mruFileName. Every list starts
    // empty, and loadSuggestions fills it straight after.
    for (const auto& [field, list] :
         {std::pair{"ACIKLAMA", 1}, std::pair{"BIRIM", 2}, std::pair{"BANKA", 3},
          std::pair{"SUBE", 4}, std::pair{"HESAP_SAHIBI", 5}})
        suggestions_.push_back({QString::fromLatin1(field), list, std::make_shared<QStringList>()});
    loadSuggestions();
    // A saved movement is locked in the grid until it is reopened with F5.
    movements_.setRowEditable(QStringLiteral("EDIT_RECORD"),
                              [](const QVariant& marker) { return marker.toString() != u"P"; });
    layout_ = ui::screenLayout(this, &menuBar_);
    toolbar_ = ui::largeButtonBar(this);
    gridPopup_ = new QMenu(this);
    filterMenu_ = new QMenu(QStringLiteral("Filtre Uygula"), this);
    ui::fillFilterMenu(filterMenu_, &movements_,
                       {{QStringLiteral("Tarih"), QStringLiteral("TARIH")},
                        {QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI")}});
    exportMenu_ = new QMenu(QStringLiteral("Gönder"), this);
}

// An empty field and an empty predicate take back the lock rule that the constructor put on the
// dataset.
MovementEntry::~MovementEntry() { movements_.setRowEditable({}, {}); }

std::vector<GridColumn> MovementEntry::movementColumns() {
    QStyle* s = QApplication::style();
    GridColumn id =
        GridColumn::text(QStringLiteral("ID"), QStringLiteral("ID"), 40, Band::Left).hidden();
    // ID is hidden and marked not remembered, like the always-shown columns further down.
    id.remembered = false;
    GridColumn amount =
        GridColumn::money(QStringLiteral("İşlem Tutarı"), QStringLiteral("TUTAR"), 75, Band::Right);
    amount.format = ui::ValueFormat::Amount;
    amount.filterable = false;
    GridColumn notes =
        GridColumn::text(QStringLiteral("Notlar"), QStringLiteral("NOTLAR"), 36, Band::Right);
    notes.editor = EditorKind::Memo;
    notes.filterable = false;
    GridColumn documentNo =
        GridColumn::text(QStringLiteral("Evrak No"), QStringLiteral("EVRAK_NO"), 120);
    documentNo.filterable = false;
    GridColumn ownOrEndorsed =
        GridColumn::values(QStringLiteral("Kendi / Ciro"), QStringLiteral("KENDI_CIRO"), 80,
                           {{QStringLiteral("KENDİ"), QStringLiteral("KENDİ")},
                            {QStringLiteral("CİRO"), QStringLiteral("CİRO")}});

    // The first three entries are the fixed icon column, the edit marker and a counted row number.
    // The rest are field columns in display order.
    std::vector<GridColumn> c{
        GridColumn::fixedIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView), 27),
        ui::editMarkerColumn(),
        GridColumn::rowNumber(50).counted(),
        GridColumn::date(QStringLiteral("Tarih"), QStringLiteral("TARIH"), 80, Band::Left),
        id,
        GridColumn::text(QStringLiteral("Açıklama"), QStringLiteral("ACIKLAMA"), 200),
        documentTypes(),
        debitCredit(),
        GridColumn::date(QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI"), 80),
        GridColumn::text(QStringLiteral("Vade"), QStringLiteral("VADE"), 66),
        GridColumn::text(QStringLiteral("Geçen Vade"), QStringLiteral("VADE_GECEN"), 80),
        documentNo,
        GridColumn::text(QStringLiteral("Banka Adı"), QStringLiteral("BANKA"), 130),
        GridColumn::text(QStringLiteral("Banka Şubesi"), QStringLiteral("SUBE"), 164),
        GridColumn::text(QStringLiteral("Özel Kod 1"), QStringLiteral("OZEL_KOD_1"), 150),
        GridColumn::text(QStringLiteral("Özel Kod 2"), QStringLiteral("OZEL_KOD_2"), 150),
        GridColumn::text(QStringLiteral("Özel Kod 3"), QStringLiteral("OZEL_KOD_3"), 150),
        ownOrEndorsed,
        GridColumn::text(QStringLiteral("Ciro Eden"), QStringLiteral("CIRO_EDEN"), 200),
        GridColumn::text(QStringLiteral("Hesap No"), QStringLiteral("HESAP_NO"), 124),
        GridColumn::text(QStringLiteral("Hesap Sahibi"), QStringLiteral("HESAP_SAHIBI"), 200),
        GridColumn::text(QStringLiteral("Birim"), QStringLiteral("BIRIM"), 64),
        GridColumn::quantity(QStringLiteral("Miktar"), QStringLiteral("MIKTAR"), 64),
        GridColumn::quantity(QStringLiteral("Birim Fiyat"), QStringLiteral("BIRIM_FIYAT"), 80),
        amount,
        notes,
    };
    for (GridColumn& column : c) {
        // A column whose field has a suggestion list shares that list's pointer, so a later reload
        // shows up in its editor.
        for (const Suggestions& list : suggestions_) {
            if (column.field != list.field) continue;
            column.suggestions = list.entries;
            // List 1 (ACIKLAMA) drops down 10 rows; the other lists drop down 7.
            column.suggestionRows = list.list == 1 ? 10 : 7;
            column.pick = [this, field = list.field] {
                // The pick is deferred to the next pass of the event loop and runs under
                // runGuarded. So pickSuggestion, with its modal dialog, never runs inside the cell
                // button's own handler.
                QTimer::singleShot(0, this, [this, field] {
                    ui::runGuarded(this, [&] { pickSuggestion(field); });
                });
            };
        }
        // The always-shown columns are not the user's to hide.
        for (const char* fixed : {"TARIH", "ACIKLAMA", "EVRAK_TIPI", "BORC_ALACAK", "TUTAR"})
            if (column.field == QLatin1String(fixed)) column.remembered = false;
        // Only TARIH has its sort kept by the layout; every other column is set to false.
        column.sortRemembered = column.field == u"TARIH";
    }
    return c;
}

void MovementEntry::buildGrid(std::vector<GridColumn> columns) {
    static const QStringList kShownOnly{QStringLiteral("EDIT_RECORD"), QStringLiteral("ID"),
                                        QStringLiteral("VADE"), QStringLiteral("VADE_GECEN")};
    for (GridColumn& column : columns) {
        // Columns that are not field columns, such as the icon and row-number ones, are left as
        // they are.
        if (column.kind != GridColumn::Kind::Field) continue;
        if (column.field != u"EDIT_RECORD" && column.field != u"ID") column.rowColour = flagColour;
        // The marker, ID, VADE and VADE_GECEN can only be shown; every other field column can be
        // typed in.
        column.editable = !kShownOnly.contains(column.field);
    }
    EntryScreen::buildGrid(std::move(columns));
    // The export menu is filled only here, because it needs the grid that the base class has just
    // built.
    ui::fillExportMenu(exportMenu_, grid());
    connect(grid(), &ui::BandedGrid::contextMenuRequested, this,
            [this](const QPoint& at) { gridPopup_->popup(at); });
}

void MovementEntry::addSharedCommands() {
    addSaveAndCancel();
    // add() creates the action that addButton later reads back through command(), so the commands
    // must exist before the buttons.
    add(Reopen, QStringLiteral("F5 Değiştir"), Qt::Key_F5, [this] { reopenCurrentRow(); });
    add(AddMovement, QStringLiteral("Cari Hareket Ekle"), Qt::Key_Insert, [this] { appendRow(); });
    add(DeleteMovement, QStringLiteral("Cari Hareketi Sil"),
        QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { deleteCurrentRow(); });
    // CancelSort and ChooseColumns get no shortcut key.
    add(CancelSort, QStringLiteral("Sıralama İptal"), {}, [this] { cancelSort(); });
    add(ChooseColumns, QStringLiteral("Sütun Göster/Gizle"), {},
        [this] { ui::chooseColumns(this, *grid()); });
}

// A large button that runs a command under the command's caption.
void MovementEntry::addButton(int id, QStyle::StandardPixmap icon) {
    QAction* a = command(id);
    // The button's caption is the action's own text, so it always matches the menu item.
    ui::addLargeButton(toolbar_, a, a->text(), icon);
}

// The large buttons both screens start their toolbar with.
void MovementEntry::addSharedButtons() {
    // Buttons run left to right in groups: Save and Cancel, then Reopen, then Add and Delete, with
    // a trailing separator where each screen goes on.
    addButton(Save, QStyle::SP_DialogSaveButton);
    addButton(Cancel, QStyle::SP_DialogCancelButton);
    toolbar_->addSeparator();
    addButton(Reopen, QStyle::SP_FileDialogDetailedView);
    toolbar_->addSeparator();
    addButton(AddMovement, QStyle::SP_FileDialogNewFolder);
    addButton(DeleteMovement, QStyle::SP_TrashIcon);
    toolbar_->addSeparator();
}

// The account's address, telephones and totals, read-only and bold on white.
QWidget* MovementEntry::accountBlocks(QWidget* parent) {
    auto* blocks = new QWidget(parent);
    auto* row = new QHBoxLayout(blocks);
    row->setContentsMargins(0, 0, 0, 0);
    auto block = [&](std::vector<PropertyRow> rows, int width, int captionWidth) {
        // the address's five rows fill the header
        auto* g = ui::accountBlock(std::move(rows), &account_, width, captionWidth,
                                   kHeaderHeight / 5, blocks);
        row->addWidget(g);
        return g;
    };
    // Address and phones sit on the left, and the stretch pushes the totals to the right edge.
    // Only the totals block is kept, for totals().
    block(ui::accountAddressRows(), 354, 110);
    block(ui::accountPhoneRows(), 215, 100);
    row->addStretch(1);
    totals_ = block(totalRows(), 250, 115);
    return blocks;
}

void MovementEntry::arrange(QWidget* header) {
    // Without auto-fill the white Window colour would not be painted behind the header.
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    layout_->addWidget(toolbar_);
    layout_->addWidget(header);
    // The grid is the only item given stretch, so it takes all the height the toolbar, header and
    // status bar leave.
    layout_->addWidget(grid(), 1);
    statusBar_ = new ui::ScreenStatusBar({{185, 100, 100, 10, 100, 100, 250, 150}, 5, 6, 8},
                                         context_.company, context_.user, this);
    layout_->addWidget(statusBar_);
    ui::fitToWorkArea(this);
}

// ---- commands --------------------------------------------------------------------------

void MovementEntry::afterSave() { saveSuggestions(); }

// Back to the order the movements were entered in.
void MovementEntry::cancelSort() { grid()->setSort({{QStringLiteral("ID"), Qt::AscendingOrder}}); }

// The sort the layout file kept, in the order of entry where it leaves rows equal.
void MovementEntry::applyStoredSort() {
    std::vector<db::SortKey> keys = grid()->storedSort();
    // For example, a stored sort on TARIH descending becomes TARIH descending, then ID ascending.
    // With no stored sort it is the order of entry alone.
    keys.push_back({QStringLiteral("ID"), Qt::AscendingOrder});
    grid()->setSort(keys);
}

void MovementEntry::loadSuggestions() {
    for (const Suggestions& list : suggestions_)
        *list.entries = loadMruFile(context_.settingsFile(mruFileName(list.list)));
}

void MovementEntry::saveSuggestions() const {
    for (const Suggestions& list : suggestions_)
        saveMruFile(context_.settingsFile(mruFileName(list.list)), *list.entries);
}

QStringList MovementEntry::suggestionsOf(const QString& field) const {
    for (const Suggestions& list : suggestions_)
        if (list.field == field) return *list.entries;
    return {};
}

// The button in a suggestion cell: the list goes to its file with what was typed so far,
// the user edits the file, and the cell opens again on the reloaded list.
void MovementEntry::pickSuggestion(const QString& field) {
    const auto list = std::find_if(suggestions_.begin(), suggestions_.end(),
                                   [&](const Suggestions& s) { return s.field == field; });
    // A field with no suggestion list does nothing.
    if (list == suggestions_.end()) return;
    // Commits the cell's editor before the modal dialog takes focus.
    grid()->commitOpenEditor();
    const QString path = context_.settingsFile(mruFileName(list->list));
    saveMruFile(path, *list->entries);
    {
        // The dialog is scoped so that it is destroyed before the list file is read back.
        TFrm_Mru editor(context_.programFolder + QStringLiteral("/Ayarlar"), list->list, this);
        editor.exec();
    }
    // Posts the committed edit. The row is refreshed only when there is a current one.
    movements_.post();
    if (movements_.currentRow() >= 0) movements_.refreshRow();
    *list->entries = loadMruFile(path);
    // If the row cannot be reopened, the cell is not opened again.
    if (!reopenCurrentRow()) return;
    // Maps the field to its grid column, that column's band view and the model index in the
    // current row, so editing resumes in the same cell.
    const int column = grid()->columnOfField(field);
    ui::BandView* view = grid()->view(grid()->column(column).band);
    const QModelIndex cell =
        grid()->binding()->model()->index(movements_.currentRow(), grid()->modelColumn(column));
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
}

}  // namespace ortelan::movements
