/*
 * The job report dialog reads a date range, editable drop-downs and code fields into a
 * JobReportFilter, and runJobReport runs it into Tbl_Is_Karti_Rapor, which the grid shows through
 * binding_. Commands live in commands_ by id and are shared by the menu bar, the popup and the
 * push buttons, whose enabled state follows their command. updateButtons runs after a run and on
 * the dataset's current, reset and filter signals, and enables Print and İş Kartı only while a row
 * is current. The drop-downs are filled once, on first show, and done saves the layout and closes
 * the report dataset.
 */
#include "TFrm_Is_Karti_Rapor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "OpenJobCards.h"
#include "ui/DatePresets.h"
#include "ui/GridExport.h"
#include "ui/MessageService.h"

namespace ortelan::jobs {

using ui::Band;
using ui::GridColumn;

namespace {

// Settings name for the grid layout: restored in showEvent, saved in done.
const QString kLayoutFile = QStringLiteral("Is_Karti_Rapor");
// Shown by filter() for a date field that is neither blank nor a real day.
const QString kBadDate = QStringLiteral("Geçersiz tarih girişi, tarihi kontrol ediniz !");

// Columns whose hidden state is kept; the date column's sort is kept separately in columns().
const QStringList kRememberedColumns{
    "IS_BASLANGIC", "IS_BITIS", "IS_YERI",  "MOLA",   "PLAKA",      "ACIKLAMA1",  "BIRIM",
    "BIRIM_FIYAT",  "ACIKLAMA", "EVRAK_NO", "MIKTAR", "OZEL_KOD_1", "OZEL_KOD_2", "OZEL_KOD_3"};

using Field = TFrm_Is_Karti_Rapor::Field;

// The drop-down fields and the column of the data module's dataset that fills each.
struct Choices {
    Field field;
    // A pointer to member, so the table names datasets without holding an instance; fillChoices
    // resolves it against dm_.
    db::Dataset data::Frm_DataModule::*dataset;
    const char* column;
};
// Each field listed here becomes an editable combo box in buildFilters and gets its items in
// fillChoices; every other field is a plain line edit. Worksites come from
// Tbl_Is_Yeri_Tanimlari_1.
const Choices kChoices[] = {
    {Field::Account, &data::Frm_DataModule::Tbl_Cari_Kart, "UNVANI"},
    {Field::Plate, &data::Frm_DataModule::Tbl_Is_Makinalari, "PLAKA"},
    {Field::Worksite, &data::Frm_DataModule::Tbl_Is_Yeri_Tanimlari_1, "IS_YERI"},
    {Field::Work, &data::Frm_DataModule::Tbl_Is_Tanimlari, "ACIKLAMA"},
    {Field::Material, &data::Frm_DataModule::Tbl_Malzeme, "MALZEME"},
    {Field::Supplier, &data::Frm_DataModule::Tbl_Malzeme_Firma, "FIRMA"},
};

// A plain text column, in the Middle band unless another band is given.
GridColumn shown(const QString& caption, const QString& field, int width,
                 Band band = Band::Middle) {
    return GridColumn::text(caption, field, width, band);
}

// A date field: blank is no date; anything else must be a day that exists.
std::optional<QDate> typedDate(const QLineEdit* edit) {
    const QString text = edit->text();
    // Behind the input mask an untouched field still reads as its dots, so the dots are removed
    // before the blank test; blank gives an invalid QDate, meaning "no bound".
    if (QString(text).remove(u'.').trimmed().isEmpty()) return QDate();
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    // A partly typed field or a day past the month's end does not parse, and the caller refuses
    // the run.
    if (!date.isValid()) return std::nullopt;
    return date;
}

}  // namespace

// The grid is built over binding_ on Tbl_Is_Karti_Rapor. The commands must exist before
// buildMenus, the menu bar and buildFilters, because all of them look commands up by id.
TFrm_Is_Karti_Rapor::TFrm_Is_Karti_Rapor(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                         const reports::ReportAccess& reports, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      context_(context),
      reports_(reports),
      binding_(&dm.Tbl_Is_Karti_Rapor) {
    setWindowTitle(QStringLiteral("İş Kartı Raporlar"));
    grid_ = new ui::BandedGrid(&binding_, columns(), this);
    const int date = grid_->columnOfField(QStringLiteral("TARIH"));
    grid_->setFooterHook([date](ui::BandedGrid& g) {
        g.setFooterText(
            date, QStringLiteral("Kayıt: ") +
                      ui::formatValue(g.dataset()->rowCount(), ui::ValueFormat::Count).trimmed());
    });
    buildCommands();
    buildMenus();
    QMenuBar* bar = nullptr;
    // screenLayout supplies bar through its address; the actions are added to it right after.
    auto* layout = ui::screenLayout(this, &bar);
    bar->addAction(command(Command::CancelSort));
    bar->addAction(command(Command::Design));
    bar->addAction(command(Command::Print));
    bar->addMenu(filterMenu_);
    bar->addMenu(exportMenu_);
    bar->addAction(command(Command::Close));
    layout->addWidget(buildFilters());
    layout->addWidget(grid_, 1);
    layout->addWidget(new ui::ScreenStatusBar({{185, 100, 100, 10, 100, 100, 250, 150}, 5, 6, 8},
                                              context_.company, context_.user, this));
    connect(grid_, &ui::BandedGrid::contextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(at); });
    // Activating a row goes through the İş Kartı command, so it follows that command's enabled
    // state.
    connect(grid_, &ui::BandedGrid::activated, this,
            [this] { command(Command::JobCards)->trigger(); });
    // Whether a row is there to print or open: after a run, a filter, the job cards.
    connect(&dm_.Tbl_Is_Karti_Rapor, &db::Dataset::currentChanged, this,
            &TFrm_Is_Karti_Rapor::updateButtons);
    connect(&dm_.Tbl_Is_Karti_Rapor, &db::Dataset::reset, this,
            &TFrm_Is_Karti_Rapor::updateButtons);
    connect(&dm_.Tbl_Is_Karti_Rapor, &db::Dataset::filterChanged, this,
            &TFrm_Is_Karti_Rapor::updateButtons);
    // Before any run the report dataset is normally closed, so Print and İş Kartı start disabled.
    updateButtons();
    ui::fitToWorkArea(this);
}

TFrm_Is_Karti_Rapor::~TFrm_Is_Karti_Rapor() = default;

// The report shows names (UNVANI, PLAKA, IS_YERI and so on) where the job card screen shows
// lookups by ID. After the list is built, each field column's remembered flag comes from
// kRememberedColumns, and only TARIH keeps its sort.
std::vector<GridColumn> TFrm_Is_Karti_Rapor::columns() const {
    auto quantity = [](const char* caption, const char* field) {
        return GridColumn::quantity(QString::fromUtf8(caption), QString::fromLatin1(field), 80);
    };
    auto amount = [](const char* caption, const char* field) {
        return GridColumn::money(QString::fromUtf8(caption), QString::fromLatin1(field), 90);
    };
    GridColumn total =
        GridColumn::money(QStringLiteral("İşlem Tutarı"), QStringLiteral("TUTAR"), 90, Band::Right)
            .summed();
    total.format = ui::ValueFormat::Amount;
    std::vector<GridColumn> c{
        GridColumn::fixedIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView), 24),
        GridColumn::rowNumber(40),
        GridColumn::date(QStringLiteral("Tarih"), QStringLiteral("TARIH"), 80, Band::Left).custom(),
        shown(QStringLiteral("Evrak No"), QStringLiteral("EVRAK_NO"), 90, Band::Left),
        shown(QStringLiteral("Cari Ünvanı"), QStringLiteral("UNVANI"), 200),
        shown(QStringLiteral("Plaka"), QStringLiteral("PLAKA"), 90),
        shown(QStringLiteral("İşin Yapıldığı  Yer"), QStringLiteral("IS_YERI"), 180),
        shown(QStringLiteral("Yapılan İş"), QStringLiteral("ACIKLAMA1"), 150),
        shown(QStringLiteral("Malzeme Adı"), QStringLiteral("MALZEME"), 110),
        quantity("Malzeme Miktar", "MALZEME_MIKTAR"),
        quantity("Malzeme Fiyat", "MALZEME_FIYAT"),
        amount("Malzeme Tutarı", "MALZEME_TUTAR"),
        quantity("Malzeme Alış Fiyatı", "MALZEME_ALIS_FIYAT"),
        shown(QStringLiteral("Malzemenin Alındığı Yer"), QStringLiteral("FIRMA"), 160),
        shown(QStringLiteral("Açıklama"), QStringLiteral("ACIKLAMA"), 200),
        shown(QStringLiteral("Özel Kod 1"), QStringLiteral("OZEL_KOD_1"), 90),
        shown(QStringLiteral("Özel Kod 2"), QStringLiteral("OZEL_KOD_2"), 90),
        shown(QStringLiteral("Özel Kod 3"), QStringLiteral("OZEL_KOD_3"), 90),
        GridColumn::dateTime(QStringLiteral("İşe Başlama"), QStringLiteral("IS_BASLANGIC"), 110),
        GridColumn::dateTime(QStringLiteral("İş Bitişi"), QStringLiteral("IS_BITIS"), 110),
        shown(QStringLiteral("Mola(Dakika)"), QStringLiteral("MOLA"), 70)
            .fitting(QStringLiteral("00000")),
        quantity("Miktar", "MIKTAR"),
        shown(QStringLiteral("Birim"), QStringLiteral("BIRIM"), 60),
        quantity("Birim Fiyat", "BIRIM_FIYAT"),
        amount("Yapılan İşin Tutarı", "IS_TUTAR"),
        total,
    };
    for (GridColumn& column : c) {
        if (column.kind != GridColumn::Kind::Field) continue;
        column.remembered = kRememberedColumns.contains(column.field);
        column.sortRemembered = column.field == u"TARIH";
    }
    return c;
}

void TFrm_Is_Karti_Rapor::buildCommands() {
    commands_.add(this, Command::Run, QStringLiteral("&Raporla"), {}, [this] { run(); });
    std::function<void()> print;
    // Print gets a function only when the report module is present; updateButtons also keeps it
    // disabled without the module.
    if (reports_.module) print = [this] { printJobReport(this, dm_, reports_); };
    commands_.add(this, Command::Print, QStringLiteral("&Yazdır"), {}, print);
    commands_.add(this, Command::JobCards, QStringLiteral("İş &Kartı"), {},
                  [this] { openJobCards(); });
    // Escape goes through reject, which ends in done like any other close.
    commands_.add(this, Command::Close, QStringLiteral("Esc Geri Dön"), Qt::Key_Escape,
                  [this] { reject(); });
    // Clears the sort outright, unlike the job card screen, which falls back to ID order.
    commands_.add(this, Command::CancelSort, QStringLiteral("Sıralama İptal"), {},
                  [this] { grid_->clearSort(); });
    // The template designer is not part of this version.
    commands_.add(this, Command::Design, QStringLiteral("Baskı Tasarla"), {}, nullptr);
}

void TFrm_Is_Karti_Rapor::buildMenus() {
    filterMenu_ = new QMenu(QStringLiteral("Filtre Uygula"), this);
    ui::fillFilterMenu(filterMenu_, &dm_.Tbl_Is_Karti_Rapor,
                       {{QStringLiteral("Tarih"), QStringLiteral("TARIH")}});
    exportMenu_ = new QMenu(QStringLiteral("Gönder"), this);
    ui::fillExportMenu(exportMenu_, grid_);
    popup_ = new QMenu(this);
    // The nullptr entries are passed to ui::addCommands along with the commands, between the sort,
    // print and filter entries.
    ui::addCommands(popup_, {command(Command::CancelSort), nullptr, command(Command::Design),
                             command(Command::Print), nullptr});
    popup_->addMenu(filterMenu_);
    popup_->addSeparator();
    popup_->addMenu(exportMenu_);
    popup_->addSeparator();
    popup_->addAction(command(Command::Close));
}

// The five groups of fields, and the buttons on the right.
QWidget* TFrm_Is_Karti_Rapor::buildFilters() {
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    auto group = [&](const QString& title,
                     std::initializer_list<std::pair<const char*, Field>> fields) {
        auto* box = new QGroupBox(title, panel);
        auto* form = new QGridLayout(box);
        int line = 0;
        for (const auto& [caption, id] : fields) {
            form->addWidget(new QLabel(QString::fromUtf8(caption), box), line, 0);
            // Being in kChoices decides whether the field gets a combo box or a line edit.
            const bool listed = std::any_of(std::begin(kChoices), std::end(kChoices),
                                            [id = id](const Choices& c) { return c.field == id; });
            QWidget* editor = nullptr;
            if (listed) {
                auto* list = new QComboBox(box);
                list->setEditable(true);
                // Typed text is not added to the list. The combo's line edit goes into fields_, so
                // filter() reads combo boxes and line edits the same way.
                list->setInsertPolicy(QComboBox::NoInsert);
                // Long titles show in the open list; the field itself stays compact.
                list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                list->setMinimumContentsLength(9);
                lists_.insert(int(id), list);
                fields_.insert(int(id), list->lineEdit());
                editor = list;
            } else {
                auto* edit = new QLineEdit(box);
                const bool date = id == Field::FirstDate || id == Field::LastDate;
                // Digits only in a dd.MM.yyyy shape, with '_' for the blanks.
                if (date) edit->setInputMask(QStringLiteral("99.99.9999;_"));
                // Sized from a sample string, with more extra room for the non-date fields.
                edit->setMinimumWidth(
                    edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                    (date ? 12 : 24));
                fields_.insert(int(id), edit);
                editor = edit;
            }
            form->addWidget(editor, line++, 1);
        }
        row->addWidget(box);
    };
    group(QStringLiteral(" Tarih Aralığı "),
          {{"İlk Tarih :", Field::FirstDate}, {"Son Tarih :", Field::LastDate}});
    group({}, {{"Cari Ünvanı :", Field::Account}, {"Plaka :", Field::Plate}});
    group({}, {{"İşin Yapıldığı Yer :", Field::Worksite}, {"Yapılan İş :", Field::Work}});
    group({}, {{"Malzeme Adı :", Field::Material}, {"Malzemenin Alındığı Yer :", Field::Supplier}});
    group({}, {{"Özel Kod 1 :", Field::Code1},
               {"Özel Kod 2 :", Field::Code2},
               {"Özel Kod 3 :", Field::Code3}});
    row->addStretch(1);
    auto* buttons = new QGridLayout;
    int place = 0;
    // The three command buttons fill a two-column grid: places 0, 1 and 2 go to (0,0), (0,1) and
    // (1,0), and Close takes place 3 at (1,1).
    for (Command id : {Command::Run, Command::Print, Command::JobCards}) {
        auto* b = new QPushButton(command(id)->text(), panel);
        b->setAutoDefault(false);
        // The button takes its command's current enabled state and then follows its enabledChanged
        // signal.
        b->setEnabled(command(id)->isEnabled());
        connect(b, &QPushButton::clicked, command(id), &QAction::trigger);
        connect(command(id), &QAction::enabledChanged, b, &QPushButton::setEnabled);
        buttons_.insert(int(id), b);
        buttons->addWidget(b, place / 2, place % 2);
        ++place;
    }
    // Close is not tied to an enabled state, since nothing here disables that command.
    auto* close = new QPushButton(QStringLiteral("&Kapat"), panel);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, command(Command::Close), &QAction::trigger);
    buttons_.insert(int(Command::Close), close);
    buttons->addWidget(close, place / 2, place % 2);
    row->addLayout(buttons);
    return panel;
}

// Null for an id with no button; QHash::value returns a default-constructed pointer.
QPushButton* TFrm_Is_Karti_Rapor::button(Command id) const { return buttons_.value(int(id)); }

// Null for an id with no field.
QLineEdit* TFrm_Is_Karti_Rapor::field(Field id) const { return fields_.value(int(id)); }

QStringList TFrm_Is_Karti_Rapor::choices(Field id) const {
    QStringList out;
    // Empty for a field that has no combo box, such as a date or a code.
    if (const QComboBox* list = lists_.value(int(id)))
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// ---- lifecycle -------------------------------------------------------------------------

void TFrm_Is_Karti_Rapor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The layout, sort and lists are set up on the first show only; later shows just call the base
    // class.
    if (shownOnce_) return;
    shownOnce_ = true;
    grid_->restoreLayout(context_.settingsFile(kLayoutFile));
    // The sort kept with the layout is applied after the layout is restored.
    grid_->setSort(grid_->storedSort());
    ui::runGuarded(this, [this] { fillChoices(); });
    grid_->setFocus();
}

// Each list as the database gives its rows; a dataset another screen has open stays open.
void TFrm_Is_Karti_Rapor::fillChoices() {
    // Each list's dataset is opened, its named column is copied into the combo box, and the
    // dataset is closed again only if it was closed before.
    for (const Choices& c : kChoices) {
        db::Dataset& rows = dm_.*c.dataset;
        const bool wasOpen = rows.isOpen();
        rows.open();
        QComboBox* list = lists_.value(int(c.field));
        const int column = rows.columnIndex(QString::fromLatin1(c.column));
        for (int r = 0; r < rows.rowCount(); ++r) list->addItem(rows.value(r, column).toString());
        // No item is selected, so the field starts blank and places no constraint on the report.
        list->setCurrentIndex(-1);
        if (!wasOpen) rows.close();
    }
}

void TFrm_Is_Karti_Rapor::done(int result) {
    // Accept and reject both pass through here. The layout is saved, then the report dataset's
    // filter and sort are cleared and the dataset is closed, so the next opening starts without
    // them.
    grid_->saveLayout(context_.settingsFile(kLayoutFile));
    db::Dataset& rows = dm_.Tbl_Is_Karti_Rapor;
    rows.clearFilter();
    rows.clearSort();
    rows.close();
    QDialog::done(result);
}

// ---- commands --------------------------------------------------------------------------

std::optional<JobReportFilter> TFrm_Is_Karti_Rapor::filter() {
    JobReportFilter f;
    // Both dates are checked in order; the first bad one warns, takes the focus and stops the run.
    for (auto [id, date] :
         {std::pair{Field::FirstDate, &f.first}, std::pair{Field::LastDate, &f.last}}) {
        const std::optional<QDate> typed = typedDate(field(id));
        if (!typed) {
            ui::warn(this, kBadDate);
            field(id)->setFocus();
            return std::nullopt;
        }
        *date = *typed;
    }
    const std::pair<Field, QString*> texts[] = {
        {Field::Account, &f.account},   {Field::Plate, &f.plate},
        {Field::Worksite, &f.worksite}, {Field::Work, &f.work},
        {Field::Material, &f.material}, {Field::Supplier, &f.supplier},
        {Field::Code1, &f.code1},       {Field::Code2, &f.code2},
        {Field::Code3, &f.code3},
    };
    // Texts are copied exactly as typed; an empty one leaves its column unconstrained.
    for (const auto& [id, text] : texts) *text = field(id)->text();
    return f;
}

void TFrm_Is_Karti_Rapor::run() {
    const std::optional<JobReportFilter> f = filter();
    // With a bad date nothing is run, and the grid keeps the rows of the last run.
    if (!f) return;
    runJobReport(dm_, *f);
    // Called directly, besides the dataset signals, so the buttons match the new rows.
    updateButtons();
    grid_->setFocus();
}

void TFrm_Is_Karti_Rapor::openJobCards() {
    db::Dataset& rows = dm_.Tbl_Is_Karti_Rapor;
    // Without a current row there is no account to open.
    if (rows.currentRow() < 0) return;
    // The report row's CARI_KART_ID picks the account; openJobCards refuses with a message if that
    // account no longer exists.
    jobs::openJobCards(dm_, context_, reports_, rows.value(QStringLiteral("CARI_KART_ID")), this);
    rows.refresh();  // what was changed there shows here
    updateButtons();
}

void TFrm_Is_Karti_Rapor::updateButtons() {
    // A closed dataset counts as having no row, whatever its current row index is.
    const bool hasRow = dm_.Tbl_Is_Karti_Rapor.isOpen() && dm_.Tbl_Is_Karti_Rapor.currentRow() >= 0;
    command(Command::Print)->setEnabled(hasRow && reports_.module);
    command(Command::JobCards)->setEnabled(hasRow);
}

}  // namespace ortelan::jobs
