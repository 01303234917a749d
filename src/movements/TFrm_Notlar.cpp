/*
 * Modal notes window over one row of a caller's dataset, either an account or a movement. The text
 * starts read-only. After "Değiştir", typed() writes each change into the caller's row. "Kaydet"
 * runs save(), which updates only NOTLAR in its own transaction, and only while the stored text
 * still equals the text the window started from. key_ and startedFrom_, captured in the
 * constructor, tie save() to that row.
 */
#include "TFrm_Notlar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/GridBinding.h"
#include "ui/MessageService.h"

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
        // loading_ is true while the first text is set, and typed() ignores changes while it is;
        // the rollback restores it when the block ends.
        const QScopedValueRollback guard(loading_, true);
        // A closed dataset or no current row leaves key_ null, and then save() does nothing.
        if (row_.isOpen() && row_.currentRow() >= 0) {
            // The key column is the one the row's modify() names, the same one save() uses in its
            // WHERE clause.
            key_ = row_.value(row_.modify().key);
            startedFrom_ = row_.value(kNotes).toString();
            text_->setPlainText(startedFrom_);
        }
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

// Typing edits the caller's row itself: closed without "&Kaydet", the text waits there for
// the caller's own save or cancel.
void TFrm_Notlar::typed() {
    // Ignored while read-only, that is, before "Değiştir" is pressed.
    if (loading_ || text_->isReadOnly()) return;
    ui::runGuarded(this, [this] {
        if (row_.currentRow() < 0) return;
        // The row is put into edit mode only once, on the first change.
        if (!row_.isEditing()) row_.edit();
        row_.setValue(kNotes, text_->toPlainText());
    });
}

// "&Kaydet" writes the notes alone, in a transaction of their own: the caller's other
// pending work is neither saved nor dropped by it. Only over the text this window started
// from: notes another workstation saved meanwhile are shown, never overwritten, and what
// was typed here stays to be merged and saved again.
void TFrm_Notlar::save() {
    const QString typedText = text_->toPlainText();
    // Nothing is written when there is no key, or when the text is the same as at opening or at
    // the last save.
    if (key_.isNull() || typedText == startedFrom_) return;
    db::Transaction own(&dm_.IBDatabase);
    const QString table = row_.modify().table;
    const QString key = row_.modify().key;
    db::Query update(&own);
    // Compare-and-set: the WHERE clause matches only while the stored notes equal startedFrom_,
    // with a null NOTLAR counting as empty.
    update.setSql(QStringLiteral("UPDATE %1 SET NOTLAR = :YENI WHERE %2 = :ANAHTAR AND "
                                 "COALESCE(NOTLAR, '') = :ESKI")
                      .arg(table, key));
    // Empty text is stored as NULL. COALESCE reads that back as empty, so a later save still
    // matches.
    update.setParam(QStringLiteral("YENI"), typedText.isEmpty() ? QVariant() : typedText);
    update.setParam(QStringLiteral("ANAHTAR"), key_);
    update.setParam(QStringLiteral("ESKI"), startedFrom_);
    update.execute();
    // Exactly one row changed means the update took effect, and the new text becomes the base for
    // the next save.
    if (update.rowsAffected() == 1) {
        own.commit();
        startedFrom_ = typedText;
        return;
    }
    db::Query stored(&own);
    stored.setSql(
        QStringLiteral("SELECT COALESCE(NOTLAR, '') FROM %1 WHERE %2 = :ANAHTAR").arg(table, key));
    stored.setParam(QStringLiteral("ANAHTAR"), key_);
    stored.execute();
    // No row with this key means the row exists only in the caller's unsaved dataset.
    if (!stored.next()) {
        ui::warn(this, QStringLiteral("Bu kayıt henüz kaydedilmediği için notu ayrıca "
                                      "kaydedilemez; not, kayıtla birlikte F2 ile kaydedilir."));
        return;
    }
    // The stored text becomes the new base, so saving the merged text next time matches the
    // condition.
    startedFrom_ = stored.value(0).toString();
    ui::warn(this, QStringLiteral("Bu notlar siz yazarken başka bir iş istasyonunda "
                                  "değiştirildi. Kaydedilmiş metin:\n\n%1\n\nYazdığınız metin "
                                  "pencerede duruyor; ikisini birleştirip yeniden kaydedin.")
                       .arg(startedFrom_));
}

}  // namespace ortelan::movements
