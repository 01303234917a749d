#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ortelan::movements {

// "Otomatik Tamamlama : Ayarlar": adds, corrects and deletes the entries of one suggestion
// list file. The file is written back whenever the window closes; the caller reloads it.
class TFrm_Mru : public QDialog {
    Q_OBJECT
  public:
    // `listNumber` 1..11 (see mruFileName); any other loads and saves nothing.
    TFrm_Mru(const QString& settingsFolder, int listNumber, QWidget* parent = nullptr);

    QListWidget* entries() const { return entries_; }
    QLineEdit* textBox() const { return text_; }
    QPushButton* button(const QString& caption) const;
    QStringList values() const;

    // The entry "Açıklamayı Değiştir" replaces: kept from one opening to the next and
    // across lists, as the user last chose it.
    static int rememberedPosition();
    static void setRememberedPosition(int position);

    void newEntry();
    void addEntry();
    void changeEntry();
    void pickEntry();
    void deleteEntry();

  protected:
    void done(int result) override;

  private:
    QString path_;
    QListWidget* entries_ = nullptr;
    QLineEdit* text_ = nullptr;
};

}  // namespace ortelan::movements
