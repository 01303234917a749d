/*
 * Supplies the row lists and builders the entry screens share for the account block above their
 * grids and for the edit-marker column. The row functions only describe rows. accountBlock turns a
 * list into a bold, frameless property grid bound to the account dataset, and sizes it after
 * binding and setting the font so that its measured width is right.
 */
#include "AccountHeader.h"

#include "GridTools.h"

namespace ortelan::ui {

std::vector<PropertyRow> accountAddressRows() {
    return {PropertyRow::text(QStringLiteral("Cari Ünvanı :"), QStringLiteral("UNVANI")),
            PropertyRow::text(QStringLiteral("Adres :"), QStringLiteral("ADRES_1")),
            PropertyRow::text(QStringLiteral("Adres Devamı :"), QStringLiteral("ADRES_2")),
            PropertyRow::text(QStringLiteral("Vergi Dairesi :"), QStringLiteral("VERGI_DAIRESI")),
            PropertyRow::text(QStringLiteral("Vergi No :"), QStringLiteral("VERGI_NO"))};
}

std::vector<PropertyRow> accountPhoneRows() {
    std::vector<PropertyRow> rows;
    for (const auto& [caption, field] :
         {std::pair{"Telefon No 1 :", "TEL_NO_1"}, std::pair{"Telefon No 2 :", "TEL_NO_2"},
          std::pair{"Faks No :", "FAKS_NO"}, std::pair{"Gsm No :", "GSM_NO"}}) {
        // Captions are decoded as UTF-8 because they hold Turkish letters; field names are plain
        // ASCII, so Latin-1 is enough for them.
        PropertyRow r = PropertyRow::text(QString::fromUtf8(caption), QString::fromLatin1(field));
        // Each phone row is edited and shown through the shared phone mask instead of as plain
        // text.
        r.editor = PropertyEditor::Mask;
        r.mask = kPhoneMask;
        rows.push_back(r);
    }
    return rows;
}

PropertyGrid* accountBlock(std::vector<PropertyRow> rows, db::Dataset* account, int width,
                           int captionWidth, int rowHeight, QWidget* parent) {
    auto* g = new PropertyGrid(std::move(rows), parent);
    g->setCaptionWidth(captionWidth);
    g->setFrameShape(QFrame::NoFrame);
    g->setHeaderHidden(true);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setRowHeight(rowHeight);
    // Bound and made bold before the width is measured, so neededWidth sees the account's values
    // in bold text.
    g->bind(account);
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    g->setFixedWidth(std::max(width, g->neededWidth()));  // phones and amounts whole, in bold
    return g;
}

GridColumn editMarkerColumn() {
    GridColumn marker = GridColumn::icons(
        QStringLiteral(" "), QStringLiteral("EDIT_RECORD"), 28,
        {{QStringLiteral("E"), letterIcon(QStringLiteral("E"), QColor(0xE0, 0x80, 0))},
         {QStringLiteral("P"), letterIcon(QStringLiteral("P"), QColor(0x70, 0x70, 0x70))},
         {QStringLiteral("I"), letterIcon(QStringLiteral("I"), QColor(0, 0x90, 0))}},
        Band::Left);
    // Not remembered, so saveLayout never writes this column's visibility and restoreLayout never
    // changes it.
    marker.remembered = false;
    return marker;
}

}  // namespace ortelan::ui
