/*
 * Edits the single settings row of Tbl_Tanimlar in a property grid: the invoice counter, two
 * footnotes and a general note in a memo editor. On first show the row is read again, or created
 * empty when the table has none. F2 posts it and commits IBTransaction1. F3 cancels it, rolls
 * IBTransaction1 back and reads the row again. Both keep the transaction running by retaining, and
 * only these two may close the dialog.
 */
#include "TFrm_Tanimlar.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/GridBinding.h"
#include "ui/GridScreen.h"
#include "ui/PropertyGrid.h"

namespace ortelan::invoicing {

using ui::PropertyRow;

TFrm_Tanimlar::TFrm_Tanimlar(data::Frm_DataModule& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm) {
    setWindowTitle(QStringLiteral("Tanımlar"));
    PropertyRow counter =
        PropertyRow::text(QStringLiteral("Fatura No"), QStringLiteral("FATURA_NO"));
    counter.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    PropertyRow note =
        PropertyRow::text(QStringLiteral("Genel Notlar"), QStringLiteral("GENEL_NOT"));
    note.editor = ui::PropertyEditor::Memo;
    properties_ = new ui::PropertyGrid(
        {PropertyRow::category(QStringLiteral("TANIMLAR")), counter,
         PropertyRow::text(QStringLiteral("Dip Not"), QStringLiteral("DIP_NOT_1")),
         PropertyRow::text(QStringLiteral("Dip Not"), QStringLiteral("DIP_NOT_2")), note},
        this);
    // The counter is a whole number; the line takes nothing else.
    if (auto* line = qobject_cast<QLineEdit*>(properties_->editor(QStringLiteral("FATURA_NO"))))
        line->setValidator(new QIntValidator(0, 999999999, line));
    // 999999999 is the largest nine-digit value and fits in a 32-bit int; when the editor is not a
    // QLineEdit, no validator is set.
    properties_->setEditable(true);
    properties_->bind(&dm_.Tbl_Tanimlar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(properties_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QAction* commands[] = {
        ui::addCommand(
            this, QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { save(); },
            ui::Before::CommitEdits),
        ui::addCommand(this, QStringLiteral("F3 Vazgeç"), Qt::Key_F3, [this] { cancel(); })};
    for (QAction* command : commands) {
        auto* button = new QPushButton(command->text(), this);
        // The buttons take no focus, so clicking one leaves the focus in the property grid while
        // its action runs.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, command, &QAction::trigger);
        buttons->addWidget(button);
    }
    ui::swallowKey(this, Qt::Key_Escape);  // only its two commands close it
    layout->addLayout(buttons);
    setFixedSize(460, 300);
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

TFrm_Tanimlar::~TFrm_Tanimlar() = default;

// The row as saved now: the counter has moved with every invoice since it was read last.
void TFrm_Tanimlar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show reads the row; later shows leave the dataset as it is.
    if (shownOnce_) return;
    shownOnce_ = true;
    ui::runGuarded(this, [this] {
        db::Dataset& settings = dm_.Tbl_Tanimlar;
        settings.isOpen() ? settings.refresh() : settings.open();
        // An empty table gets one blank posted row, so the grid has a row to edit and save.
        if (settings.isEmpty()) {
            settings.append();
            settings.post();
        }
    });
    properties_->focusRow(QStringLiteral("FATURA_NO"));
}

void TFrm_Tanimlar::save() {
    dm_.Tbl_Tanimlar.post();
    dm_.IBTransaction1.commitRetaining();
    finish(QDialog::Accepted);
}

void TFrm_Tanimlar::cancel() {
    dm_.Tbl_Tanimlar.cancel();
    dm_.IBTransaction1.rollbackRetaining();
    // The refresh after the rollback makes the grid show the values as stored, not the abandoned
    // edit.
    dm_.Tbl_Tanimlar.refresh();
    finish(QDialog::Rejected);
}

void TFrm_Tanimlar::finish(int result) {
    // closeEvent ignores every close request until this flag is set, so only save and cancel can
    // end the dialog.
    finishing_ = true;
    done(result);
}

void TFrm_Tanimlar::closeEvent(QCloseEvent* event) {
    if (!finishing_) event->ignore();
}

}  // namespace ortelan::invoicing
