/*
 * Dialog that edits one suggestion list. The file's entries load into a list widget when the
 * dialog is built. Buttons add, replace, pick and delete entries through a line edit, and done()
 * writes the list back however the dialog closes. The position that changeEntry replaces is held
 * in one file-scope variable shared by every instance; pickEntry and deleteEntry set it.
 */
#include "TFrm_Mru.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "movements/MruList.h"

namespace ortelan::movements {

namespace {
// One value for the whole program, not per dialog or per list.
int remembered = 0;
}

int TFrm_Mru::rememberedPosition() { return remembered; }
void TFrm_Mru::setRememberedPosition(int position) { remembered = position; }

TFrm_Mru::TFrm_Mru(const QString& settingsFolder, int listNumber, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Otomatik Tamamlama : Ayarlar"));
    const QString file = mruFileName(listNumber);
    // An unknown list number leaves path_ empty, so nothing is loaded or saved.
    if (!file.isEmpty()) path_ = QDir(settingsFolder).filePath(file);

    entries_ = new QListWidget(this);
    if (!path_.isEmpty()) entries_->addItems(loadMruFile(path_));
    text_ = new QLineEdit(this);

    auto* buttons = new QVBoxLayout;
    auto add = [&](const QString& caption, void (TFrm_Mru::*slot)()) {
        auto* b = new QPushButton(caption, this);
        // The caption is also the object name, which button() uses to find the button.
        b->setObjectName(caption);
        // Not auto-default, so these buttons do not become the dialog's default button for Enter.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add(QStringLiteral("Yeni Açıklama"), &TFrm_Mru::newEntry);
    add(QStringLiteral("Açıklamayı Ekle"), &TFrm_Mru::addEntry);
    add(QStringLiteral("Açıklamayı Değiştir"), &TFrm_Mru::changeEntry);
    add(QStringLiteral("Açıklama Düzelt"), &TFrm_Mru::pickEntry);
    add(QStringLiteral("Açıklamayı Sil"), &TFrm_Mru::deleteEntry);
    buttons->addStretch(1);
    add(QStringLiteral("Kapat"), &TFrm_Mru::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(entries_, 0, 0);
    layout->addWidget(text_, 1, 0);
    layout->addLayout(buttons, 0, 1, 2, 1);
    setFixedSize(480, 360);
}

QPushButton* TFrm_Mru::button(const QString& caption) const {
    return findChild<QPushButton*>(caption);
}

QStringList TFrm_Mru::values() const {
    QStringList list;
    for (int i = 0; i < entries_->count(); ++i) list << entries_->item(i)->text();
    return list;
}

void TFrm_Mru::newEntry() {
    text_->clear();
    text_->setFocus();
}

void TFrm_Mru::addEntry() {
    // Empty text adds nothing. Duplicates are not checked.
    if (text_->text().isEmpty()) return;
    entries_->addItem(text_->text());
    newEntry();
}

void TFrm_Mru::changeEntry() {
    // item() gives null for a position out of range, for example 5 in a three-entry list, and then
    // the change is skipped.
    QListWidgetItem* item = entries_->item(remembered);
    if (!item) return;
    item->setText(text_->text());
    text_->clear();
}

void TFrm_Mru::pickEntry() {
    if (entries_->count() == 0 || !entries_->currentItem()) return;
    // The picked row is remembered, so the next change replaces it.
    remembered = entries_->currentRow();
    text_->setText(entries_->currentItem()->text());
}

void TFrm_Mru::deleteEntry() {
    if (entries_->count() == 0 || !entries_->currentItem()) return;
    // The deleted row's position is remembered too. A later change then hits whichever entry moved
    // up into that position.
    remembered = entries_->currentRow();
    delete entries_->takeItem(remembered);
}

// However the window closes, the list goes back to its file.
void TFrm_Mru::done(int result) {
    if (!path_.isEmpty()) saveMruFile(path_, values());
    QDialog::done(result);
}

}  // namespace ortelan::movements
