#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QTcpSocket;

namespace ortelan::reports {

// An e-mail with one attached file.
struct MailMessage {
    QString sender;
    QString recipients;  // one address, or several separated by "," or ";"
    QString subject;
    QString body;
    QString attachmentName;  // "Cari_Ekstre.pdf"
    QByteArray attachment;
    QByteArray attachmentType = "application/pdf";
};

// Why the message cannot be sent through `server` as given, in Turkish, and the field at
// fault; an empty text when it can. A line break in the server, an address or the subject is
// refused: it would let the text write headers or commands of its own.
enum class MailField { Server, Sender, Recipients, Subject };
struct MailProblem {
    MailField field = MailField::Server;
    QString text;
};
MailProblem mailProblem(const QString& server, const MailMessage& message);
QStringList mailRecipients(const MailMessage& message);

// The message as the DATA of an SMTP conversation sends it, before dot-stuffing: headers,
// a UTF-8 text part (quoted-printable) and the attachment (base64), lines ended by CRLF.
QByteArray mimeMessage(const MailMessage& message,
                       const QDateTime& date = QDateTime::currentDateTime());
// A line that starts with "." gets a second one, so that no line of the message reads as
// its end; the end mark follows.
QByteArray dotStuffed(const QByteArray& message);

// A plain SMTP conversation on one connection: EHLO (HELO when refused), MAIL FROM, RCPT TO
// for each recipient, DATA, QUIT. Every wait (the connection, each reply) ends after the
// time-out. It ends with finished(), once: an empty error when the server took the message,
// else one Turkish sentence saying what went wrong.
class SmtpClient : public QObject {
    Q_OBJECT
  public:
    static constexpr quint16 kPort = 25;
    static constexpr int kTimeoutMs = 60000;

    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // The message must have passed mailProblem().
    void send(const QString& server, quint16 port, const MailMessage& message);
    // Ends the conversation at once; finished() says it was cancelled.
    void cancel();
    bool isSending() const { return step_ != Step::Idle; }

  signals:
    void stepChanged(const QString& what);  // "Bağlanılıyor...", "Gönderiliyor..."
    void finished(const QString& error);

  private:
    enum class Step { Idle, Greeting, Ehlo, Helo, MailFrom, RcptTo, Data, Body };

    void readReplies();
    void reply(int code, const QString& text);
    void command(const QByteArray& line, Step next);
    void fail(const QString& error);
    void finish(const QString& error);
    void waitForServer();

    QTcpSocket* socket_ = nullptr;
    QTimer timeout_;
    int timeoutMs_ = kTimeoutMs;
    Step step_ = Step::Idle;
    QString server_;
    quint16 port_ = kPort;
    MailMessage message_;
    QStringList recipients_;
    int nextRecipient_ = 0;
    QByteArray received_;
    QStringList replyLines_;
};

// Sends and waits, the event loop running meanwhile; the error, or empty when sent.
QString sendMail(const QString& server, quint16 port, const MailMessage& message,
                 int timeoutMs = SmtpClient::kTimeoutMs);

}  // namespace ortelan::reports
