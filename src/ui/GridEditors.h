#pragma once

#include <QDateTime>

#include "GridColumn.h"

class QWidget;

namespace ortelan::ui {

// What an editor holds when it closes: the value to write, or the refusal of what was typed.
struct EditorValue {
    QVariant value;
    QString text;   // as typed, offered again after a refusal
    QString error;  // empty when the value is good
};

// The editor of a cell, by the column's editor kind.
QWidget* createCellEditor(const GridColumn& column, QWidget* parent);
void setCellEditorValue(const GridColumn& column, QWidget* editor, const QVariant& value);
EditorValue cellEditorValue(const GridColumn& column, QWidget* editor);
// A date typed as dd.MM.yyyy through the mask 99.99.9999: no value when nothing is typed.
EditorValue typedDate(const QString& text);

// A moment without its seconds: the time cells keep whole minutes, as the grid shows them.
QDateTime wholeMinute(const QDateTime& value);

// A value typed into a suggestion field moves to the top of its list (once); the list
// keeps at most kSuggestionLimit entries.
constexpr int kSuggestionLimit = 500;
void rememberSuggestion(QStringList& entries, const QString& value);

}  // namespace ortelan::ui
