#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "ui/BandedGrid.h"

namespace ortelan::test {

// Opens the editor of a cell of the grid's current row, as a user does, and returns it:
// the focused widget, or (in a window that is not active) the shown one, since a closed
// editor lingers hidden until it is deleted.
inline QWidget* openCellEditor(ui::BandedGrid& grid, const char* field) {
    const int column = grid.columnOfField(QString::fromLatin1(field));
    ui::BandView* view = grid.view(grid.column(column).band);
    const QModelIndex cell =
        grid.binding()->model()->index(grid.dataset()->currentRow(), grid.modelColumn(column));
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    QWidget* editor = QApplication::focusWidget();
    if (!view->viewport()->isAncestorOf(editor)) editor = nullptr;
    for (QWidget* child : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!editor && child->isVisible() &&
            (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
             qobject_cast<QSpinBox*>(child)))
            editor = child;
    return editor;
}

// Types into a cell of the grid's current row through the cell's own editor, as a user
// does, and confirms with Enter. A list cell picks the entry whose stored value is `text`; a
// spin cell takes the number.
inline void typeIntoCell(ui::BandedGrid& grid, const char* field, const QString& text) {
    QWidget* editor = openCellEditor(grid, field);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->selectAll();
        line->insert(text);
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(box->findData(text));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(text.toInt());
    } else {
        ADD_FAILURE() << "no editor opened on " << field;
        return;
    }
    QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace ortelan::test
