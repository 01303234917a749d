/*
 * The job card screen is an EntryScreen over Tbl_Is_Karti under the single account in
 * Tbl_Is_Karti_Cari; the constructor builds the grid, commands, menus, toolbar and header in that
 * order. Each command is registered once by id and then placed by id into the menu bar, the grid
 * popup and the toolbar, so every surface fires the same action. openData opens or refreshes the
 * job and lookup datasets and sets the sort, lockSaved marks the account's jobs inside the commit,
 * and closeData closes the definition lists. Rows whose EDIT_RECORD is "P" are read-only through a
 * predicate that the constructor installs on the shared dataset and the destructor removes.
 */
#include "TFrm_Is_Karti.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "JobReports.h"
#include "data/CompanySchema.h"
#include "ui/AccountHeader.h"
#include "ui/DatePresets.h"
#include "ui/GridExport.h"
#include "ui/GridTools.h"
#include "ui/MessageService.h"

namespace ortelan::jobs {

using ui::Band;
using ui::EditorKind;
using ui::GridColumn;

namespace {

// Name under which the grid layout and the remembered columns are kept; it is handed to
// EntryScreen.
const QString kLayoutFile = QStringLiteral("Is_Karti");
// Header height in pixels; each row of the two account blocks gets a fifth of it (90 / 5 = 18).
constexpr int kHeaderHeight = 90;

// What the user may hide and find hidden again next time; the material columns always show.
const QStringList kRememberedColumns{"IS_BASLANGIC", "IS_BITIS",    "ISIN_YAPILDIGI_YER_ID",
                                     "MOLA",         "PLAKA_ID",    "YAPILAN_IS_ID",
                                     "BIRIM",        "BIRIM_FIYAT", "ACIKLAMA",
                                     "EVRAK_NO",     "MIKTAR",      "NOTLAR",
                                     "OZEL_KOD_1",   "OZEL_KOD_2",  "OZEL_KOD_3"};
// Shown, never typed: the marker and the amounts the database derives.
const QStringList kShownOnly{"EDIT_RECORD", "ID", "MALZEME_TUTAR", "IS_TUTAR", "TUTAR"};

// Rich text shown in the header between the address block and the telephone block.
const QString kGuidance = QStringLiteral(
    "<b>Saat girişinde yapılacak işlem :</b><br>"
    "Saat ile yapılan işlerde ''İşe Başlama'' ve ''İş Bitiş'' alanları kullanılmalıdır.<br>"
    "Saat ''Miktar'' alanında otomatik hesaplanacaktır.<br>"
    "Diğer yapılan işlerde ''Miktar'' alanı kullanılmalıdır.");

// A money column for an amount the database computes, left out of the grid's filtering.
GridColumn derivedAmount(const QString& caption, const QString& field, int width) {
    GridColumn c = GridColumn::money(caption, field, width);
    c.filterable = false;
    return c;
}

}  // namespace

// The order matters: the grid must exist before the export menu, the popup connection and the
// footer hook use grid(), and commands must exist before buildMenus and buildToolbar look them up
// by id.
TFrm_Is_Karti::TFrm_Is_Karti(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                             const reports::ReportAccess& reports, QWidget* parent)
    : EntryScreen(context,
                  {dm.Tbl_Is_Karti, dm.Tbl_Is_Karti_Cari, dm.IBTransaction1, dm, {}, kLayoutFile},
                  parent),
      dm_(dm),
      reports_(reports) {
    // A saved job is locked in the grid until it is reopened with F5.
    dm_.Tbl_Is_Karti.setRowEditable(QStringLiteral("EDIT_RECORD"), [](const QVariant& marker) {
        // Any other marker, including the empty string a null QVariant gives for a new row, leaves
        // the row editable.
        return marker.toString() != u"P";
    });
    // menuBar_ is filled in through its address here; buildMenus relies on it being set.
    auto* layout = ui::screenLayout(this, &menuBar_);
    toolbar_ = ui::largeButtonBar(this);
    gridPopup_ = new QMenu(this);
    filterMenu_ = new QMenu(QStringLiteral("Filtre Uygula"), this);
    ui::fillFilterMenu(filterMenu_, &dm_.Tbl_Is_Karti,
                       {{QStringLiteral("Tarih"), QStringLiteral("TARIH")}});
    exportMenu_ = new QMenu(QStringLiteral("Gönder"), this);

    buildGrid(columns());
    ui::fillExportMenu(exportMenu_, grid());
    connect(grid(), &ui::BandedGrid::contextMenuRequested, this,
            [this](const QPoint& at) { gridPopup_->popup(at); });
    // The row count goes in the footer under the date column; the index is looked up once and
    // captured by value.
    const int date = grid()->columnOfField(QStringLiteral("TARIH"));
    grid()->setFooterHook([date](ui::BandedGrid& g) {
        // Gives "Kayıt: " followed by the row count, trimmed so nothing but the count follows the
        // label.
        g.setFooterText(
            date, QStringLiteral("Kayıt: ") +
                      ui::formatValue(g.dataset()->rowCount(), ui::ValueFormat::Count).trimmed());
    });
    // The commands come first because buildMenus and buildToolbar fetch them with command().
    buildCommands();
    buildMenus();
    buildToolbar();

    layout->addWidget(toolbar_);
    layout->addWidget(buildHeader());
    layout->addWidget(grid(), 1);
    layout->addWidget(new ui::ScreenStatusBar({{185, 100, 100, 10, 100, 100, 250, 150}, 5, 6, 8},
                                              context_.company, context_.user, this));
    ui::fitToWorkArea(this);
}

// Takes the lock rule off the shared data module dataset, so it does not outlive this screen.
TFrm_Is_Karti::~TFrm_Is_Karti() { dm_.Tbl_Is_Karti.setRowEditable({}, {}); }

// A lookup cell stores the ID of a row in the given dataset and shows that row's text column. With
// withHeader, Ctrl+D empties the cell and the ellipsis opens the definitions; without it, Delete
// empties the cell and no pick action is set.
GridColumn TFrm_Is_Karti::lookup(const QString& caption, const QString& field, int width,
                                 db::Dataset* rows, const QString& text, Definitions kind,
                                 bool withHeader) {
    GridColumn c = GridColumn::lookupOf(caption, field, width, rows, QStringLiteral("ID"), text);
    if (withHeader) {
        // Machines, worksites and work types: Ctrl+D empties the cell, the "..." opens the list.
        c.lookupHeader = QStringLiteral("Ctrl+D : Sil");
        c.clearKey = QKeySequence(Qt::CTRL | Qt::Key_D);
        // field and kind are captured by value, so the deferred call still holds them after lookup
        // has returned.
        c.pick = [this, field, kind] {
            // The zero-delay timer runs the pick from the event loop rather than inside the cell's
            // own callback; runGuarded wraps pickDefinition itself.
            QTimer::singleShot(0, this, [this, field, kind] {
                ui::runGuarded(this, [&] { pickDefinition(field, kind); });
            });
        };
    } else {
        c.clearKey = QKeySequence(Qt::Key_Delete);
    }
    return c;
}

std::vector<GridColumn> TFrm_Is_Karti::columns() {
    GridColumn id =
        GridColumn::text(QStringLiteral("ID"), QStringLiteral("ID"), 40, Band::Left).hidden();
    GridColumn date =
        GridColumn::date(QStringLiteral("Tarih"), QStringLiteral("TARIH"), 80, Band::Left).custom();
    // The user's sort on the date column is kept between sessions and comes back through
    // storedSort in openData.
    date.sortRemembered = true;
    GridColumn breakMinutes =
        GridColumn::text(QStringLiteral("Mola (Dakika)"), QStringLiteral("MOLA"), 60);
    breakMinutes.editor = EditorKind::Spin;
    breakMinutes.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Width fitted to five digits of text.
    breakMinutes.fitting(QStringLiteral("00000"));
    GridColumn amount =
        GridColumn::money(QStringLiteral("İşlem Tutarı"), QStringLiteral("TUTAR"), 90, Band::Right)
            .summed();
    amount.format = ui::ValueFormat::Amount;
    amount.filterable = false;
    GridColumn notes =
        GridColumn::text(QStringLiteral("Notlar"), QStringLiteral("NOTLAR"), 36, Band::Right);
    notes.editor = EditorKind::Memo;
    notes.filterable = false;

    // Non-field columns lead the list: the fixed icon, the edit marker and the row number.
    std::vector<GridColumn> c{
        GridColumn::fixedIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView), 27),
        ui::editMarkerColumn(),
        GridColumn::rowNumber(40),
        date,
        id,
        GridColumn::text(QStringLiteral("Evrak No"), QStringLiteral("EVRAK_NO"), 100, Band::Left),
        lookup(QStringLiteral("Plaka"), QStringLiteral("PLAKA_ID"), 100, &dm_.Tbl_Is_Makinalari,
               QStringLiteral("PLAKA"), Definitions::Machines, true),
        lookup(QStringLiteral("İşin Yapıldığı  Yer"), QStringLiteral("ISIN_YAPILDIGI_YER_ID"), 180,
               &dm_.Tbl_Is_Yeri_Tanimlari, QStringLiteral("IS_YERI"), Definitions::Worksites, true),
        lookup(QStringLiteral("Yapılan İş"), QStringLiteral("YAPILAN_IS_ID"), 160,
               &dm_.Tbl_Is_Tanimlari, QStringLiteral("ACIKLAMA"), Definitions::WorkTypes, true),
        lookup(QStringLiteral("Malzeme Adı"), QStringLiteral("MALZEME_ID"), 120, &dm_.Tbl_Malzeme,
               QStringLiteral("MALZEME"), Definitions::Materials, false),
        GridColumn::quantity(QStringLiteral("Malzeme Miktar"), QStringLiteral("MALZEME_MIKTAR"),
                             80),
        GridColumn::quantity(QStringLiteral("Malzeme Fiyat"), QStringLiteral("MALZEME_FIYAT"), 80),
        derivedAmount(QStringLiteral("Malzeme Tutar"), QStringLiteral("MALZEME_TUTAR"), 80),
        GridColumn::quantity(QStringLiteral("Malzeme Alış Fiyat"),
                             QStringLiteral("MALZEME_ALIS_FIYAT"), 90),
        lookup(QStringLiteral("Malezemenin Alındığı Yer"), QStringLiteral("MALZEME_ALINDIGIYER"),
               160, &dm_.Tbl_Malzeme_Firma, QStringLiteral("FIRMA"), Definitions::Suppliers, false),
        GridColumn::text(QStringLiteral("Açıklama"), QStringLiteral("ACIKLAMA"), 200),
        GridColumn::text(QStringLiteral("Özel Kod 1"), QStringLiteral("OZEL_KOD_1"), 100),
        GridColumn::text(QStringLiteral("Özel Kod 2"), QStringLiteral("OZEL_KOD_2"), 100),
        GridColumn::text(QStringLiteral("Özel Kod 3"), QStringLiteral("OZEL_KOD_3"), 100),
        GridColumn::dateTime(QStringLiteral("İşe Başlama"), QStringLiteral("IS_BASLANGIC"), 110),
        GridColumn::dateTime(QStringLiteral("İş Bitişi"), QStringLiteral("IS_BITIS"), 110),
        breakMinutes,
        GridColumn::quantity(QStringLiteral("Miktar"), QStringLiteral("MIKTAR"), 64),
        GridColumn::text(QStringLiteral("Birim"), QStringLiteral("BIRIM"), 60),
        GridColumn::quantity(QStringLiteral("Birim Fiyat"), QStringLiteral("BIRIM_FIYAT"), 80),
        derivedAmount(QStringLiteral("Yapılan İşin Tutarı"), QStringLiteral("IS_TUTAR"), 90),
        amount,
        notes,
    };
    // The icon, marker and row-number columns are skipped. A field is editable unless it is in
    // kShownOnly (for example TUTAR or ID), and only fields in kRememberedColumns keep their
    // hidden state, so the material columns cannot stay hidden.
    for (GridColumn& column : c) {
        if (column.kind != GridColumn::Kind::Field) continue;
        column.remembered = kRememberedColumns.contains(column.field);
        column.editable = !kShownOnly.contains(column.field);
    }
    return c;
}

void TFrm_Is_Karti::buildCommands() {
    addSaveAndCancel();
    // F5 reopens a locked row; reopenJob warns when there is nothing to reopen.
    add(Reopen, QStringLiteral("F5 Değiştir"), Qt::Key_F5, [this] { reopenJob(); });
    add(AddJob, QStringLiteral("Yeni İş Ekle"), Qt::Key_Insert, [this] { addJob(); });
    add(DeleteJob, QStringLiteral("Seçili İşi Sil"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
        [this] { deleteCurrentRow(); });
    // Each definition list gets its own command that opens showDefinitions for its kind; like
    // Print, each runs with ui::Before::CommitEdits.
    const std::tuple<Command, const char*, Definitions> lists[] = {
        {Worksites, "İş Yeri Tanımları", Definitions::Worksites},
        {WorkTypes, "İş Tanımları", Definitions::WorkTypes},
        {Machines, "İş Makineleri", Definitions::Machines},
        {Materials, "Malzeme Tanımları", Definitions::Materials},
        {Suppliers, "Malzeme Firma Tanımı", Definitions::Suppliers},
    };
    for (const auto& [id, caption, kind] : lists)
        add(
            id, QString::fromUtf8(caption), {},
            [this, kind = kind] { showDefinitions(kind, dm_, this); }, ui::Before::CommitEdits);
    // Without the report module this stays an empty function when it is registered.
    std::function<void()> print;
    if (reports_.module) print = [this] { printJobCards(this, dm_, reports_); };
    add(Print, QStringLiteral("Yazdır"), {}, print, ui::Before::CommitEdits);
    // The template designer is not part of this version.
    add(Design, QStringLiteral("Baskı Tasarla"), {}, nullptr);
    add(CancelSort, QStringLiteral("Sıralama İptal"), {}, [this] { cancelSort(); });
    add(ChooseColumns, QStringLiteral("Sütun Göster/Gizle"), {},
        [this] { ui::chooseColumns(this, *grid()); });
}

void TFrm_Is_Karti::buildMenus() {
    auto* work = new QMenu(QStringLiteral("İşlemler"), this);
    // The menu offers Worksites, WorkTypes and Machines but not Materials or Suppliers; those two
    // are reachable only from the toolbar.
    fill(work, {Save, Cancel, S, Reopen, S, AddJob, DeleteJob, S, Worksites, WorkTypes, Machines, S,
                CancelSort, ChooseColumns});
    menuBar_->addMenu(work);
    // Design and Print sit directly on the menu bar as actions, not inside a menu.
    menuBar_->addAction(command(Design));
    menuBar_->addAction(command(Print));
    menuBar_->addMenu(filterMenu_);
    menuBar_->addMenu(exportMenu_);

    // The same entries as the İşlemler menu but with ChooseColumns before CancelSort, followed by
    // the filter, export and print entries.
    fill(gridPopup_, {Save, Cancel, S, Reopen, S, AddJob, DeleteJob, S, Worksites, WorkTypes,
                      Machines, S, ChooseColumns, CancelSort});
    gridPopup_->addSeparator();
    gridPopup_->addMenu(filterMenu_);
    gridPopup_->addSeparator();
    gridPopup_->addMenu(exportMenu_);
    gridPopup_->addSeparator();
    fill(gridPopup_, {Print, Design});
}

void TFrm_Is_Karti::buildToolbar() {
    const std::pair<int, QStyle::StandardPixmap> buttons[] = {
        {Save, QStyle::SP_DialogSaveButton},
        {Cancel, QStyle::SP_DialogCancelButton},
        {S, {}},
        {Reopen, QStyle::SP_FileDialogDetailedView},
        {S, {}},
        {AddJob, QStyle::SP_FileDialogNewFolder},
        {DeleteJob, QStyle::SP_TrashIcon},
        {S, {}},
        {Worksites, QStyle::SP_DirHomeIcon},
        {WorkTypes, QStyle::SP_FileDialogListView},
        {Machines, QStyle::SP_FileDialogContentsView},
        {Materials, QStyle::SP_DirIcon},
        {Suppliers, QStyle::SP_FileDialogInfoView},
        {S, {}},
        {Print, QStyle::SP_FileIcon},
    };
    // S marks a separator; every other id becomes a large button with its command's caption and
    // the paired standard icon.
    for (const auto& [id, icon] : buttons) {
        if (id == S)
            toolbar_->addSeparator();
        else
            ui::addLargeButton(toolbar_, command(id), command(id)->text(), icon);
    }
}

// The account's address, the note on timed work, the account's telephones.
QWidget* TFrm_Is_Karti::buildHeader() {
    // A white strip of fixed height, kept in header_ for header().
    header_ = new QWidget(this);
    header_->setAutoFillBackground(true);
    QPalette white = header_->palette();
    white.setColor(QPalette::Window, Qt::white);
    header_->setPalette(white);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    // The address rows of the current account in Tbl_Is_Karti_Cari, each row kHeaderHeight / 5
    // high.
    row->addWidget(ui::accountBlock(ui::accountAddressRows(), &dm_.Tbl_Is_Karti_Cari, 354, 110,
                                    kHeaderHeight / 5, header_));
    auto* icon = new QLabel(header_);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(icon);
    auto* note = new QLabel(kGuidance, header_);
    note->setTextFormat(Qt::RichText);
    note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(note);
    row->addStretch(1);
    // The telephone rows of the same account, pushed to the right edge by the stretch.
    row->addWidget(ui::accountBlock(ui::accountPhoneRows(), &dm_.Tbl_Is_Karti_Cari, 215, 100,
                                    kHeaderHeight / 5, header_));
    header_->setFixedHeight(kHeaderHeight);
    return header_;
}

// ---- lifecycle -------------------------------------------------------------------------

void TFrm_Is_Karti::openData() {
    // The account is opened only if it is closed; when openJobCards has already put it on an
    // account, it stays as it is.
    if (!dm_.Tbl_Is_Karti_Cari.isOpen()) dm_.Tbl_Is_Karti_Cari.open();
    // The lists another screen left open are read again: other workstations may have added to them.
    for (db::Dataset* d : {&dm_.Tbl_Is_Karti, &dm_.Tbl_Is_Tanimlari, &dm_.Tbl_Is_Yeri_Tanimlari,
                           &dm_.Tbl_Is_Makinalari, &dm_.Tbl_Malzeme, &dm_.Tbl_Malzeme_Firma}) {
        // An open dataset is refreshed rather than reopened.
        if (d->isOpen())
            d->refresh();
        else
            d->open();
    }
    // The stored sort comes first and ID ascending is added as the last key. With a stored sort on
    // TARIH, two jobs on the same day then keep the order they were entered in.
    std::vector<db::SortKey> keys = grid()->storedSort();
    keys.push_back({QStringLiteral("ID"), Qt::AscendingOrder, {}});
    grid()->setSort(keys);
    // The title carries UNVANI from the current account row.
    setWindowTitle(QStringLiteral("İş Kartı - ") +
                   dm_.Tbl_Is_Karti_Cari.value(QStringLiteral("UNVANI")).toString());
}

// Inside IBTransaction1, in the commit of the jobs themselves: whatever else is pending on
// another transaction (a ledger this screen was opened from) is neither kept nor lost here.
void TFrm_Is_Karti::lockSaved(db::Query& lock) {
    // The statement is limited to one account, and CARI_KART_ID is bound to the current account's
    // ID, so only this account's jobs are marked.
    lock.setSql(data::schema::markSavedSql(QStringLiteral("IS_KARTI"), /*oneAccount=*/true));
    lock.setParam(QStringLiteral("CARI_KART_ID"),
                  dm_.Tbl_Is_Karti_Cari.value(QStringLiteral("ID")));
    lock.execute();
}

// Materials and suppliers stay open for the next job cards.
void TFrm_Is_Karti::closeData() {
    // Only the three definition lists are closed; the job and account datasets are left as they
    // are here.
    for (db::Dataset* d :
         {&dm_.Tbl_Is_Tanimlari, &dm_.Tbl_Is_Yeri_Tanimlari, &dm_.Tbl_Is_Makinalari})
        d->close();
}

// ---- commands --------------------------------------------------------------------------

void TFrm_Is_Karti::addJob() {
    // No current account row means there is no account to attach the new job to.
    if (dm_.Tbl_Is_Karti_Cari.currentRow() < 0) {
        ui::inform(this, kNoAccount);
        return;
    }
    appendRow();
}

void TFrm_Is_Karti::reopenJob() {
    // reopenCurrentRow returns false when it finds no row to reopen.
    if (!reopenCurrentRow()) ui::warn(this, QStringLiteral("Kayıt bulunamadı."));
}

// Back to the order the jobs were entered in.
void TFrm_Is_Karti::cancelSort() {
    // Replaces the whole sort, including a remembered date sort, with ID ascending alone.
    grid()->setSort({{QStringLiteral("ID"), Qt::AscendingOrder, {}}});
}

void TFrm_Is_Karti::pickDefinition(const QString& field, Definitions kind) {
    // The open editor is dropped first, so whatever was typed in the cell is lost rather than
    // written.
    grid()->discardOpenEditor();
    showDefinitions(kind, dm_, this);
    db::Dataset& jobs = dm_.Tbl_Is_Karti;
    // The editor comes back only if the current row is still editable; on a locked "P" row the
    // list just closes.
    if (jobs.isRowEditable(jobs.currentRow())) grid()->editCell(grid()->columnOfField(field));
}

}  // namespace ortelan::jobs
