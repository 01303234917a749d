#pragma once

#include <QDialog>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;

namespace ortelan::services {

// Lets the user rate the program and say what help is wanted, then starts a mail to the
// vendor in the desktop's mail program.
class FrmOnlineYardim : public QDialog {
    Q_OBJECT
  public:
    explicit FrmOnlineYardim(QWidget* parent = nullptr);

    // Opens the form modally and frees it when closed.
    static void showModal(QWidget* parent);

    // 1 to 5, or 0 while nothing is chosen.
    int rating() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void send();

    QButtonGroup* ratings_ = nullptr;
    QPlainTextEdit* topic_ = nullptr;
    QPushButton* send_ = nullptr;
};

}  // namespace ortelan::services
