#include "TFrm_Notlar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "ui/GridBinding.h"

namespace ortelan::movements {

namespace {
const QString kNotes = QStringLiteral("NOTLAR");
}

TFrm_Notlar::TFrm_Notlar(data::Frm_DataModule& dm, Mode mode, db::Dataset& row,
                         const QString& accountTitle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      row_(row) {
    setWindowTitle(QStringLiteral("Notlar: ") + accountTitle +
                   (mode == Mode::Account ? QStringLiteral(" ait notlar.")
                                          : QStringLiteral(" ait cari hareket notları.")));
    resize(520, 380);

    auto* band = new QWidget(this);
    band->setAutoFillBackground(true);
    QPalette tinted = band->palette();
    tinted.setColor(QPalette::Window, QColor(0xDC, 0xE8, 0xF8));
    band->setPalette(tinted);
    auto* bandText = new QVBoxLayout(band);
    auto* title = new QLabel(QStringLiteral("Notlar : Cari Notlar Bölümü"), band);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bandText->addWidget(title);
    bandText->addWidget(
        new QLabel(QStringLiteral("Cari karta ait notların incelendiği bölümdür."), band));

    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    {
        const QScopedValueRollback guard(loading_, true);
        if (row_.isOpen() && row_.currentRow() >= 0)
            text_->setPlainText(row_.value(kNotes).toString());
    }
    connect(text_, &QPlainTextEdit::textChanged, this, &TFrm_Notlar::typed);

    change_ = new QPushButton(QStringLiteral("&Değiştir"), this);
    save_ = new QPushButton(QStringLiteral("&Kaydet"), this);
    ok_ = new QPushButton(QStringLiteral("&Tamam"), this);
    connect(change_, &QPushButton::clicked, this, [this] {
        text_->setReadOnly(false);
        text_->setFocus();
    });
    connect(save_, &QPushButton::clicked, this,
            [this] { ui::runGuarded(this, [this] { save(); }); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    ok_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(change_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);
    ok_->setFocus();
}

// Typing edits the caller's row itself; nothing is posted until "&Kaydet" or the caller saves.
void TFrm_Notlar::typed() {
    if (loading_ || text_->isReadOnly()) return;
    ui::runGuarded(this, [this] {
        if (row_.currentRow() < 0) return;
        if (!row_.isEditing()) row_.edit();
        row_.setValue(kNotes, text_->toPlainText());
    });
}

void TFrm_Notlar::save() {
    row_.post();
    dm_.IBTransaction.commitRetaining();
}

}  // namespace ortelan::movements
