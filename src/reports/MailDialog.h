#pragma once

#include <QDialog>

#include "MailSender.h"

class QLineEdit;
class QPlainTextEdit;

namespace ortelan::reports {

// The e-mail server, sender and recipients last used, kept in "Eposta.ini" of the Ayarlar
// folder.
struct MailSettings {
    QString server, sender, recipients;
};
MailSettings readMailSettings(const QString& settingsFolder);
bool writeMailSettings(const QString& settingsFolder, const MailSettings& settings);

// "E-posta ile Gönder": server, sender, recipients, subject and a few lines of text, filled
// with what was used last. "Gönder" is refused with a message, and the dialog stays with
// everything typed, while a field cannot go into a mail (a line break, an address that is
// none); otherwise the settings are remembered.
class MailDialog : public QDialog {
    Q_OBJECT
  public:
    MailDialog(QString settingsFolder, const QString& subject, QWidget* parent = nullptr);

    QString server() const;
    MailMessage message() const;  // without the attachment
    void accept() override;

  private:
    QString settingsFolder_;
    QLineEdit* server_;
    QLineEdit* sender_;
    QLineEdit* recipients_;
    QLineEdit* subject_;
    QPlainTextEdit* body_;
};

}  // namespace ortelan::reports
