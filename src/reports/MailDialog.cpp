/*
 * Builds the "send by e-mail" dialog and keeps its server, sender and recipients in the EPOSTA
 * section of Eposta.ini in the given folder. The constructor reads those settings, creates four
 * line edits and a body editor, and lays them out in a form. accept() passes server() and
 * message() to mailProblem(). If that finds a problem, it warns, focuses the field at fault and
 * keeps the dialog open. Otherwise it writes the settings back and closes. message() leaves the
 * attachment fields at their defaults.
 */
#include "MailDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "data/IniFile.h"
#include "ui/GridTools.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

namespace {

const QString kSection = QStringLiteral("EPOSTA");
const QString kServer = QStringLiteral("Sunucu");
const QString kSender = QStringLiteral("Gonderen");
const QString kRecipients = QStringLiteral("Alici");

QString settingsFile(const QString& folder) { return folder + QStringLiteral("/Eposta.ini"); }

}  // namespace

MailSettings readMailSettings(const QString& settingsFolder) {
    const QString file = settingsFile(settingsFolder);
    // The braced values follow the MailSettings member order: server, sender, recipients.
    return {data::IniFile::read(file, kSection, kServer),
            data::IniFile::read(file, kSection, kSender),
            data::IniFile::read(file, kSection, kRecipients)};
}

bool writeMailSettings(const QString& settingsFolder, const MailSettings& settings) {
    const QString file = settingsFile(settingsFolder);
    // The && chain stops at the first failed write, so later keys stay unwritten and the result is
    // false.
    return data::IniFile::write(file, kSection, kServer, settings.server) &&
           data::IniFile::write(file, kSection, kSender, settings.sender) &&
           data::IniFile::write(file, kSection, kRecipients, settings.recipients);
}

MailDialog::MailDialog(QString settingsFolder, const QString& subject, QWidget* parent)
    : QDialog(parent), settingsFolder_(std::move(settingsFolder)) {
    setWindowTitle(QStringLiteral("E-posta ile Gönder"));
    const MailSettings last = readMailSettings(settingsFolder_);
    // Each edit is parented to the dialog, so it is deleted with the dialog. The object name lets
    // code find the edit by name.
    const auto line = [this](const char* name, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(320);
        return edit;
    };
    server_ = line("server", last.server);
    sender_ = line("sender", last.sender);
    recipients_ = line("recipients", last.recipients);
    subject_ = line("subject", subject);
    body_ = new QPlainTextEdit(this);
    body_->setObjectName(QStringLiteral("body"));
    body_->setTabChangesFocus(true);
    // Five lines of the dialog font plus 12 pixels for frame and margins; with a line spacing of
    // 16 this gives 92 pixels.
    body_->setFixedHeight(fontMetrics().lineSpacing() * 5 + 12);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Sunucu (SMTP):"), server_);
    form->addRow(QStringLiteral("Gönderen:"), sender_);
    form->addRow(QStringLiteral("Alıcı:"), recipients_);
    form->addRow(QStringLiteral("Konu:"), subject_);
    form->addRow(QStringLiteral("İleti:"), body_);
    form->addRow(ui::dialogButtons(this, QStringLiteral("Gönder"), QStringLiteral("İptal")));
    (last.server.isEmpty() ? server_ : recipients_)->setFocus();
}

QString MailDialog::server() const { return server_->text().trimmed(); }

MailMessage MailDialog::message() const {
    MailMessage m;
    m.sender = sender_->text().trimmed();
    m.recipients = recipients_->text().trimmed();
    m.subject = subject_->text();
    m.body = body_->toPlainText();
    return m;
}

void MailDialog::accept() {
    // The subject and body reach mailProblem untrimmed, so a trailing line break in the subject is
    // caught.
    if (const MailProblem problem = mailProblem(server(), message()); !problem.text.isEmpty()) {
        ui::warn(this, problem.text);
        // The array is indexed by the MailField value, so its order must stay Server, Sender,
        // Recipients, Subject, as in the enum.
        QLineEdit* const fields[] = {server_, sender_, recipients_, subject_};
        fields[int(problem.field)]->setFocus();
        return;
    }
    // Only trimmed text is stored. A failed write warns but does not stop the dialog from being
    // accepted.
    if (!writeMailSettings(settingsFolder_,
                           {server(), sender_->text().trimmed(), recipients_->text().trimmed()}))
        ui::warn(this, QStringLiteral("E-posta ayarları kaydedilemedi: %1")
                           .arg(settingsFile(settingsFolder_)));
    QDialog::accept();
}

}  // namespace ortelan::reports
