/*
 * Builds five definition dialogs from one DefinitionList; each subclass supplies only a caption,
 * its dataset, its columns, whether a new row is posted at once and a window width. The base
 * scales the columns to the window and puts an icon column in front. It shows a row count under
 * the first data column, wires F7, F8, F2 and F3, and opens the dataset. showDefinitions picks the
 * subclass for a Definitions value, runs it modally and deletes it when exec returns.
 */
#include "DefinitionLists.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/MessageService.h"
#include "ui/ScreenKeys.h"

namespace ortelan::jobs {

using ui::GridColumn;

namespace {

// The machine list is wider for its five columns; every list has the same height.
constexpr int kListWidth = 407, kMachineListWidth = 652, kListHeight = 443;

// Both helpers read the caption as UTF-8 for its Turkish letters and the field name as Latin-1,
// and switch column filtering off.
GridColumn text(const char* caption, const char* field, int width) {
    GridColumn c = GridColumn::text(QString::fromUtf8(caption), QString::fromLatin1(field), width);
    c.filterable = false;
    return c;
}

GridColumn date(const char* caption, const char* field, int width) {
    GridColumn c = GridColumn::date(QString::fromUtf8(caption), QString::fromLatin1(field), width);
    c.filterable = false;
    return c;
}

// The window's width, less the icon, margins, frame and scroll bar, shared out in
// proportion; the last column takes what is left over (the grid stretches it).
std::vector<GridColumn> filling(std::vector<GridColumn> columns, int windowWidth) {
    int designed = 0;
    for (const GridColumn& c : columns) designed += c.width;
    // For İş Tanımları the designed widths are 150+80+50+100 = 380 and the room is 407−104 = 303.
    // With integer division the widths become 119, 63, 39 and 79, and the 3 pixels lost to
    // rounding go to the stretched last column.
    const int room = windowWidth - 24 - 80;
    for (GridColumn& c : columns) c.width = c.width * room / designed;
    return columns;
}

}  // namespace

DefinitionList::DefinitionList(data::Frm_DataModule& dm, Design design, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      rows_(design.rows),
      postsNewRow_(design.postsNewRow),
      binding_(&design.rows) {
    setWindowTitle(design.caption);
    std::vector<GridColumn> columns = filling(std::move(design.columns), design.width);
    // Every data column is editable, the name column included; the icon column inserted next is
    // not among them.
    for (GridColumn& c : columns) c.editable = true;
    // This is marked before the icon column goes in, so it ends up at index 1, where the footer
    // hook writes the row count.
    columns.front().footer = ui::Footer::Custom;
    columns.insert(
        columns.begin(),
        GridColumn::fixedIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView), 24));
    grid_ = new ui::BandedGrid(&binding_, std::move(columns), this);
    grid_->view(ui::Band::Middle)->horizontalHeader()->setStretchLastSection(true);
    grid_->setFooterHook([](ui::BandedGrid& g) {
        g.setFooterText(
            1, QStringLiteral("Kayıt Sayısı : ") +
                   ui::formatValue(g.dataset()->rowCount(), ui::ValueFormat::Count).trimmed());
    });

    commands_.add(this, AddRow, QStringLiteral("F7 Satır Ekle"), Qt::Key_F7, [this] { addRow(); });
    commands_.add(this, DeleteRow, QStringLiteral("F8 Satır Sil"), Qt::Key_F8,
                  [this] { deleteRow(); });
    commands_.add(
        this, Save, QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { save(); },
        ui::Before::CommitEdits);
    commands_.add(this, Cancel, QStringLiteral("F3 Vazgeç"), Qt::Key_F3, [this] { cancel(); });
    // QDialog treats Escape as reject(), which would leave without saving or rolling back;
    // swallowing the key leaves F2 and F3 as the only exits.
    ui::swallowKey(this, Qt::Key_Escape);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(ui::buttonRow(this, {command(AddRow), command(DeleteRow)},
                                    {command(Save), command(Cancel)}));
    for (Command id : {AddRow, DeleteRow, Save, Cancel}) ui::acceptAnyModifier(command(id));

    setFixedSize(design.width, kListHeight);
    if (parent) move(parent->window()->geometry().center() - rect().center());
    ui::runGuarded(this, [this] { rows_.open(); });
    grid_->setFocus();
}

DefinitionList::~DefinitionList() = default;

void DefinitionList::addRow() {
    // The row is appended after the last one, and lists whose Design sets postsNewRow write it at
    // once. The focus goes to column 1, the first data column after the icon.
    rows_.last();
    rows_.append();
    if (postsNewRow_) rows_.post();
    grid_->focusColumn(1);
    grid_->setFocus();
}

void DefinitionList::deleteRow() {
    // An empty list only warns; otherwise the row is removed after a Yes and the dataset is read
    // again.
    if (rows_.isEmpty()) {
        ui::warn(this, QStringLiteral("Silinecek kayıt bulunamadı !"));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Seçili iş tanımını silmek istiyor musunuz?"),
                      QStringLiteral("Dikkat"), ui::MessageIcon::Warning))
        return;
    rows_.remove();
    rows_.refresh();
    grid_->setFocus();
}

void DefinitionList::save() {
    // Posting first puts a row still being edited into the commit; commitRetaining keeps
    // IBTransaction2 running for the next list.
    rows_.post();
    dm_.IBTransaction2.commitRetaining();
    leaving_ = true;
    accept();
}

void DefinitionList::cancel() {
    // Cancel drops the row being edited, the rollback undoes every row written since the last
    // commit, and the refresh shows what remains stored.
    rows_.cancel();
    dm_.IBTransaction2.rollbackRetaining();
    rows_.refresh();
    leaving_ = true;
    reject();
}

// Only save and cancel set leaving_, so any other close request is ignored.
void DefinitionList::closeEvent(QCloseEvent* event) {
    if (!leaving_) event->ignore();
}

TFrm_Is_Tanimlari::TFrm_Is_Tanimlari(data::Frm_DataModule& dm, QWidget* parent)
    : DefinitionList(
          dm,
          {QStringLiteral("İş Tanımları"),
           dm.Tbl_Is_Tanimlari,
           {text("Açıklama", "ACIKLAMA", 150),
            GridColumn::quantity(QStringLiteral("Birim Fiyat"), QStringLiteral("BIRIM_FIYAT"), 80),
            text("Birim", "BIRIM", 50), text("Notlar", "NOTLAR", 100)},
           true,
           kListWidth},
          parent) {}

TFrm_Is_Yeri_Tanimlari::TFrm_Is_Yeri_Tanimlari(data::Frm_DataModule& dm, QWidget* parent)
    : DefinitionList(
          dm,
          {QStringLiteral("İş Yeri Tanımları"),
           dm.Tbl_Is_Yeri_Tanimlari,
           {text("İş Yeri", "IS_YERI", 150), date("Başlama Tarihi", "BASLAMA_TARIHI", 80),
            date("Bitiş Tarihi", "BITIS_TARIHI", 80), text("Notlar", "NOTLAR", 100)},
           true,
           kListWidth},
          parent) {}

TFrm_Is_Makinalari::TFrm_Is_Makinalari(data::Frm_DataModule& dm, QWidget* parent)
    : DefinitionList(dm,
                     {QStringLiteral("İş Makineleri Tanımları"),
                      dm.Tbl_Is_Makinalari,
                      {text("Plaka", "PLAKA", 80), text("Şoför Adı", "SOFOR_ADI", 120),
                       text("Telefon", "SOFOR_TEL", 105).fitting(ui::kPhoneSample),
                       text("Açıklama", "ACIKLAMA", 130), text("Notlar", "NOTLAR", 110)},
                      true,
                      kMachineListWidth},
                     parent) {}

// Materials and suppliers have one column and don't post a new row when it is added; their single
// 300-pixel column is scaled to the whole 303.
TFrm_Malzeme::TFrm_Malzeme(data::Frm_DataModule& dm, QWidget* parent)
    : DefinitionList(dm,
                     {QStringLiteral("Malzeme Tanımları"),
                      dm.Tbl_Malzeme,
                      {text("Malzeme", "MALZEME", 300)},
                      false,
                      kListWidth},
                     parent) {}

TFrm_Malzeme_Firma::TFrm_Malzeme_Firma(data::Frm_DataModule& dm, QWidget* parent)
    : DefinitionList(dm,
                     {QStringLiteral("Malzeme Firma Tanımları"),
                      dm.Tbl_Malzeme_Firma,
                      {text("Firma Adı", "FIRMA", 300)},
                      false,
                      kListWidth},
                     parent) {}

void showDefinitions(Definitions kind, data::Frm_DataModule& dm, QWidget* parent) {
    std::unique_ptr<DefinitionList> list;
    switch (kind) {
        case Definitions::WorkTypes:
            list = std::make_unique<TFrm_Is_Tanimlari>(dm, parent);
            break;
        case Definitions::Worksites:
            list = std::make_unique<TFrm_Is_Yeri_Tanimlari>(dm, parent);
            break;
        case Definitions::Machines:
            list = std::make_unique<TFrm_Is_Makinalari>(dm, parent);
            break;
        case Definitions::Materials:
            list = std::make_unique<TFrm_Malzeme>(dm, parent);
            break;
        case Definitions::Suppliers:
            list = std::make_unique<TFrm_Malzeme_Firma>(dm, parent);
            break;
    }
    // exec blocks until save or cancel ends the dialog, and the unique_ptr deletes it on return.
    list->exec();
}

}  // namespace ortelan::jobs
