#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QWidget;

namespace ortelan::ui {

class BandedGrid;

// "Sütun Göster/Gizle": a small window of check boxes, one per column the user may hide.
void chooseColumns(QWidget* parent, BandedGrid& grid);

// A round badge with a letter, for value icons (balance state, edit marker).
QIcon letterIcon(const QString& letter, const QColor& colour);

}  // namespace ortelan::ui
