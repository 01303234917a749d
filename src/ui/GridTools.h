#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QDialog;
class QDialogButtonBox;
class QWidget;

namespace ortelan::ui {

class BandedGrid;

// "Sütun Göster/Gizle": a small window of check boxes, one per column the user may hide.
void chooseColumns(QWidget* parent, BandedGrid& grid);

// Enter, Return or Down in `from` moves the focus to `to`: a search box to its list, the
// last field of a form to its button.
void focusOnEnterOrDown(QWidget* from, QWidget* to);

// The accept and reject buttons of a small window, with their Turkish texts, wired to it.
QDialogButtonBox* dialogButtons(QDialog* dialog, const QString& accept = QStringLiteral("Tamam"),
                                const QString& reject = QStringLiteral("Vazgeç"));

// A round badge with a letter, for value icons (balance state, edit marker).
QIcon letterIcon(const QString& letter, const QColor& colour);

}  // namespace ortelan::ui
