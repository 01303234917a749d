#pragma once

#include <QString>

class QMenu;
class QWidget;

namespace ortelan::ui {

class BandedGrid;

enum class ExportKind { Excel, Text, Html, Xml };

// Writes every row of the grid as filtered, one column per shown data column in the
// order shown. Throws std::runtime_error when the file cannot be written.
void writeExport(ExportKind kind, const BandedGrid& grid, const QString& path);

// Asks for a file name (with the kind's filter and default extension) and writes it;
// false when the user cancelled or writing failed (which is then shown).
bool exportGrid(QWidget* parent, const BandedGrid& grid, ExportKind kind);

// The "Gönder" items; "XML Belgesi" writes `xmlGrid` when one is given.
void fillExportMenu(QMenu* menu, const BandedGrid* grid, const BandedGrid* xmlGrid = nullptr);

}  // namespace ortelan::ui
