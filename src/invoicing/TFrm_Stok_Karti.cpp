/*
 * Edits the stock cards in one grid over Tbl_Stok_Kart, sorted by ID while open. F7 appends and
 * posts an empty card, and F8 deletes the current card after a question. Saving and cancelling use
 * the entry screen's own commands. On close the sort is dropped and an open stock pick list is
 * reopened.
 */
#include "TFrm_Stok_Karti.h"

#include <QVBoxLayout>

#include "ui/MessageService.h"

namespace ortelan::invoicing {

using ui::GridColumn;

namespace {

std::vector<GridColumn> stockColumns() {
    // ID stays among the columns but hidden, and the loop below makes it the only column that
    // can't be edited.
    GridColumn id = GridColumn::text(QStringLiteral("ID"), QStringLiteral("ID"), 40).hidden();
    GridColumn price =
        GridColumn::text(QStringLiteral("Birim Fiyat"), QStringLiteral("BIRIM_FIYAT"), 110);
    price.format = ui::ValueFormat::Quantity;
    GridColumn vat = GridColumn::text(QStringLiteral("Kdv Oranı %"), QStringLiteral("KDV"), 80);
    // Both numeric columns get a number editor and right alignment; only the price also gets the
    // Quantity display format.
    for (GridColumn* number : {&price, &vat}) {
        number->editor = ui::EditorKind::Number;
        number->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    std::vector<GridColumn> columns{
        id,
        GridColumn::text(QStringLiteral("Açıklama"), QStringLiteral("STOK_ADI"), 280),
        GridColumn::text(QStringLiteral("Kodu"), QStringLiteral("STOK_KODU"), 100),
        GridColumn::text(QStringLiteral("Birim"), QStringLiteral("BIRIM"), 70),
        price,
        vat};
    for (GridColumn& c : columns) {
        c.editable = c.field != u"ID";
        c.remembered = false;
    }
    return columns;
}

}  // namespace

// The one dataset is both the grid's rows and what the entry screen calls its header.
TFrm_Stok_Karti::TFrm_Stok_Karti(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                 QWidget* parent)
    : EntryScreen(context,
                  {dm.Tbl_Stok_Kart,
                   dm.Tbl_Stok_Kart,
                   dm.IBTransaction_Stok,
                   dm,
                   {},
                   QStringLiteral("Stok_Karti")},
                  parent),
      dm_(dm) {
    setWindowTitle(QStringLiteral("Fatura Satır Tanımları"));
    buildGrid(stockColumns());
    for (ui::Band band : {ui::Band::Left, ui::Band::Middle, ui::Band::Right})
        grid()->view(band)->setAlternatingRowColors(true);
    addSaveAndCancel();
    // Before::CommitEdits makes an open cell editor's value committed before the new row is
    // appended.
    add(
        AddRow, QStringLiteral("F7 Satır Ekle"), Qt::Key_F7, [this] { addRow(); },
        ui::Before::CommitEdits);
    add(DeleteRow, QStringLiteral("F8 Satır Sil"), Qt::Key_F8, [this] { deleteRow(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid(), 1);
    layout->addLayout(ui::buttonRow(this, {command(AddRow), command(DeleteRow)},
                                    {command(Save), command(Cancel)}));
    resize(760, 440);
    // Centres the window over its parent's window: the offset is the parent's centre less this
    // window's own centre.
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

void TFrm_Stok_Karti::openData() {
    rows_.setSort({db::SortKey{QStringLiteral("ID"), Qt::AscendingOrder, {}}});
    rows_.open();
}

void TFrm_Stok_Karti::addRow() {
    // The new card goes after the last row and is posted at once, so it is written even if left
    // blank; the cursor then moves to the Açıklama column for typing.
    rows_.last();
    rows_.append();
    rows_.post();
    grid()->focusColumn(grid()->columnOfField(QStringLiteral("STOK_ADI")));
    grid()->setFocus();
}

void TFrm_Stok_Karti::deleteRow() {
    if (ui::confirmDelete(this, rows_.isEmpty(),
                          QStringLiteral("Bu kaydı silmek istiyor musunuz?")))
        rows_.remove();
}

// The invoice's pick list shows what was saved here at once.
void TFrm_Stok_Karti::closeData() {
    rows_.clearSort();
    // Only an open list is closed and reopened; a closed one is left as it is.
    if (dm_.Tbl_Stok_Liste.isOpen()) {
        dm_.Tbl_Stok_Liste.close();
        dm_.Tbl_Stok_Liste.open();
    }
}

}  // namespace ortelan::invoicing
