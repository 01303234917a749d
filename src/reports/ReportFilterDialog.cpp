/*
 * Builds the filter window that the account reports share: a property grid of fields above the
 * cancel and report buttons. Subclasses supply run() and markOpen(). Showing the window calls
 * markOpen(true) and puts the focus on the TARIH1 row. Every way of closing passes through done(),
 * which calls markOpen(false) first. Reporting commits the focused editor, runs the subclass's
 * report, and closes only when that run says it succeeded.
 */
#include "ReportFilterDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/GridBinding.h"
#include "ui/GridTools.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

namespace {
// Shared by dateValue and readDate, and it has the same two-two-four digit layout as the mask that
// filterDateRow sets.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
}

ui::PropertyRow filterDateRow(const QString& caption, const QString& field) {
    ui::PropertyRow row = ui::PropertyRow::text(caption, field);
    row.editor = ui::PropertyEditor::Mask;
    row.mask = QStringLiteral("00.00.0000;_");
    return row;
}

// The window flags ask for a title bar without the default title-bar buttons, so the window is
// left through its two buttons or Esc.
ReportFilterDialog::ReportFilterDialog(data::Frm_DataModule& dm, const ReportAccess& access,
                                       int kind, std::vector<ui::PropertyRow> rows,
                                       const QString& lastField, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      access_(access),
      kind_(kind) {
    setWindowTitle(QStringLiteral("Cari Hareket Filtre"));
    fields_ = new ui::PropertyGrid(std::move(rows), this);
    fields_->setEditable(true);
    fields_->setCaptionWidth(130);
    report_ = new QPushButton(QStringLiteral("&Raporla"), this);
    cancel_ = new QPushButton(QStringLiteral("İ&ptal"), this);
    // Enter reports once the focus is on "&Raporla"; the fields keep Enter for themselves.
    report_->setAutoDefault(true);
    cancel_->setAutoDefault(false);
    connect(report_, &QPushButton::clicked, this, &ReportFilterDialog::report);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(report_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields_, 1);
    layout->addLayout(buttons);

    // Installed after the list's own filter, so it sees these keys first.
    ui::focusOnEnterOrDown(fields_->editor(lastField), report_);
}

void ReportFilterDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    markOpen(true);
    if (QWidget* first = fields_->editor(QStringLiteral("TARIH1"))) first->setFocus();
}

void ReportFilterDialog::done(int result) {
    markOpen(false);
    QDialog::done(result);
}

void ReportFilterDialog::report() {
    // An editor that still holds typed text is written into the grid first; if the grid refuses
    // the value, nothing runs.
    if (!fields_->commitFocused()) return;
    bool ran = false;
    ui::runGuarded(this, [&] { ran = run(); });
    // ran stays false unless run() returned true, so a refused field or a failed run leaves the
    // window open with what was typed.
    if (ran) accept();
}

QVariant ReportFilterDialog::dateValue(const QString& field) const {
    const QDate date = QDate::fromString(fields_->value(field).toString(), kDateFormat);
    return date.isValid() ? QVariant(date) : QVariant();
}

bool ReportFilterDialog::readDate(const QString& field, QDate& date) {
    const QString text = fields_->value(field).toString();
    date = QDate::fromString(text, kDateFormat);
    // An empty text leaves date invalid and still passes, so callers read an invalid date as no
    // date. A text that does not parse, such as day 32, is refused.
    if (text.isEmpty() || date.isValid()) return true;
    ui::warn(this, QStringLiteral("Geçersiz tarih girişi, değeri kontrol ediniz !"));
    fields_->focusRow(field);
    return false;
}

}  // namespace ortelan::reports
