// The e-mail path against an SMTP listener of the test's own on 127.0.0.1: what arrives is
// read back as a mail reader would (headers, parts, the attached PDF through pdftotext).

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "RecordingServices.h"
#include "ReportTesting.h"
#include "reports/MailDialog.h"
#include "reports/MailSender.h"
#include "reports/ReportPreview.h"

using namespace ortelan;
using reports::MailField;
using reports::MailMessage;

namespace {

// Speaks just enough SMTP: a two-line EHLO answer, the commands recorded, the message
// collected until its end mark. `refuseRecipient` answers RCPT TO with 550; `silent` never
// greets.
class SmtpListener : public QObject {
  public:
    // Tests the e-mail path end to end and the checks made before any connection. SmtpListener
    // keeps only its latest connection, answers each CRLF-ended command in turn, and gathers the
    // DATA block into `wire`; message() and partsOf then take that block apart into headers and
    // MIME parts. The Mail fixture prepares a two-band statement and a message whose subject needs
    // UTF-8 encoding and whose body holds a lone dot line. The failure tests expect one Turkish
    // text per problem, from a refused recipient, a closed port, a server that never greets, and
    // malformed fields both in mailProblem and in MailDialog.
    bool refuseRecipient = false;
    bool silent = false;
    QStringList commands;
    QByteArray wire;  // the DATA as it came, dot-stuffed, end mark included
    bool quitSeen = false;

    SmtpListener() {
        // With no port given, the system picks a free one, which port() reports.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Each new connection replaces socket_, so a listener serves one conversation at a
            // time.
            socket_ = server_.nextPendingConnection();
            connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
            if (!silent) socket_->write("220 test.local ESMTP hazir\r\n");
        });
    }
    quint16 port() const { return server_.serverPort(); }

    // The message as the sender meant it: dot-stuffing and end mark undone.
    QByteArray message() const {
        // Example: the wire "A\r\n..\r\nB\r\n.\r\n" becomes "A\r\n.\r\nB\r\n".
        QByteArray m = wire.chopped(3);  // ".\r\n"
        return m.replace("\r\n..", "\r\n.");
    }

  private:
    void read() {
        // Data may arrive in pieces, so it collects in buffer_ and only complete commands or a
        // complete DATA block are taken off the front.
        buffer_ += socket_->readAll();
        while (true) {
            if (inData_) {
                // In DATA mode the block ends with CRLF dot CRLF. wire takes everything up to and
                // including that mark (end + 5 bytes), the acceptance reply is sent, and command
                // mode resumes.
                const qsizetype end = buffer_.indexOf("\r\n.\r\n");
                if (end < 0) return;
                wire = buffer_.left(end + 5);
                buffer_.remove(0, end + 5);
                inData_ = false;
                socket_->write("250 2.0.0 kabul edildi\r\n");
                continue;
            }
            // Outside DATA, each CRLF-ended line is one command, recorded before it is answered.
            const qsizetype end = buffer_.indexOf("\r\n");
            if (end < 0) return;
            const QString line = QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 2);
            commands << line;
            if (line.startsWith("EHLO")) {
                // "250-" marks a continuation line; the last line offers 8BITMIME.
                socket_->write("250-test.local merhaba\r\n250 8BITMIME\r\n");
            } else if (line.startsWith("RCPT") && refuseRecipient) {
                socket_->write("550 5.1.1 Boyle bir posta kutusu yok\r\n");
            } else if (line == "DATA") {
                inData_ = true;
                socket_->write("354 iletiyi yazin\r\n");
            } else if (line == "QUIT") {
                quitSeen = true;
                socket_->write("221 hosca kalin\r\n");
                // After QUIT the connection is closed, and anything still in the buffer stays
                // unread.
                socket_->disconnectFromHost();
                return;
            } else {
                // Any other command, MAIL FROM included, is accepted with 250.
                socket_->write("250 tamam\r\n");
            }
        }
    }

    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    QByteArray buffer_;
    bool inData_ = false;
};

// The MIME parts of a message: each part's headers and body.
struct Part {
    QByteArray headers, body;
};
// Takes the boundary from the first boundary="…" in the message and walks the parts. Each part
// starts after a --boundary line and ends before the next CRLF --boundary, and it is split at its
// first blank line into headers and body.
std::vector<Part> partsOf(const QByteArray& message) {
    const QByteArray marker = "boundary=\"";
    const qsizetype at = message.indexOf(marker) + marker.size();
    const QByteArray boundary = "--" + message.mid(at, message.indexOf('"', at) - at);
    std::vector<Part> parts;
    qsizetype from = message.indexOf(boundary + "\r\n");
    while (from >= 0) {
        from += boundary.size() + 2;
        const qsizetype next = message.indexOf("\r\n" + boundary, from);
        const QByteArray part = message.mid(from, next - from);
        const qsizetype split = part.indexOf("\r\n\r\n");
        parts.push_back({part.left(split), part.mid(split + 4)});
        // Another part follows only if the delimiter is followed by CRLF. The closing --B--
        // differs from --B\r\n, so `from` becomes -1 and the walk ends.
        from = message.mid(next + 2, boundary.size() + 2) == boundary + "\r\n" ? next + 2 : -1;
    }
    return parts;
}

class Mail : public test::AccountsWithMovements {
  protected:
    // Prepares a one-column statement and names it Cari_Ekstre.fr3; the attachment is expected as
    // Cari_Ekstre.pdf.
    reports::PreparedReport statement() {
        report = test::templateOf(QStringLiteral(R"(
            <band kind="masterData" dataset="Fr_Rapor_Ust" height="8">
              <text x="0" w="190" h="8">[Fr_Rapor_Ust."UNVANI"]</text></band>
            <band kind="detailData" dataset="Fr_Rapor_Alt" height="5">
              <text x="0" w="100" h="5">[Fr_Rapor_Alt."ACIKLAMA"]</text></band>)"));
        reports::ReportEngine engine(report);
        engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &accounts);
        engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &movements);
        auto prepared = engine.prepare();
        prepared.name = QStringLiteral("Cari_Ekstre.fr3");
        return prepared;
    }

    // Two recipients separated by "; ", a subject with Turkish letters and an en dash, and a body
    // whose third line is a lone dot.
    MailMessage message() const {
        MailMessage m;
        m.sender = QStringLiteral("muhasebe@ornek.com.tr");
        m.recipients = QStringLiteral("cari@ornek.com.tr; ikinci@ornek.com.tr");
        m.subject = QStringLiteral("Şubat ayı ekstresi – Yıldız İnşaat");
        m.body = QStringLiteral("Merhaba,\nekstreniz ektedir.\n.\nSaygılarımızla");
        return m;
    }

    test::RecordingMessages messages;
    reports::ReportTemplate report;
    QTemporaryDir dir;
};

TEST_F(Mail, TheStatementArrivesAsPdfInAMultipartMessage) {
    SmtpListener listener;
    reports::ReportPreview preview(statement());
    ASSERT_TRUE(preview.sendByMail(QStringLiteral("127.0.0.1"), message(), listener.port()))
        << messages.lastText().toStdString();
    // qWaitFor processes events until the listener has seen QUIT.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.quitSeen; }));
    EXPECT_TRUE(listener.commands.value(0).startsWith("EHLO "));
    // After EHLO comes one MAIL FROM, then one RCPT TO per recipient in the given order, then DATA
    // and QUIT.
    EXPECT_EQ(listener.commands.mid(1),
              (QStringList{"MAIL FROM:<muhasebe@ornek.com.tr>", "RCPT TO:<cari@ornek.com.tr>",
                           "RCPT TO:<ikinci@ornek.com.tr>", "DATA", "QUIT"}));
    EXPECT_EQ(preview.message(),
              QStringLiteral("E-posta gönderildi: cari@ornek.com.tr, ikinci@ornek.com.tr"));

    // The body's lone "." travelled stuffed, so it did not end the message early.
    EXPECT_TRUE(listener.wire.contains("\r\n..\r\n"));
    const QByteArray mail = listener.message();
    const QByteArray headers = mail.left(mail.indexOf("\r\n\r\n"));
    EXPECT_TRUE(headers.contains("To: cari@ornek.com.tr, ikinci@ornek.com.tr\r\n"));
    const qsizetype subject = headers.indexOf("Subject: ") + 9;
    QString decoded;
    // The subject is folded over several lines of encoded words. Each line is trimmed, its
    // 10-character =?UTF-8?B? prefix and ?= suffix are cut, and its base64 is decoded and
    // appended. The scan stops at Message-ID, which must follow Subject.
    for (const QByteArray& word :
         headers.mid(subject, headers.indexOf("\r\nMessage-ID") - subject).split('\n'))
        decoded += QString::fromUtf8(
            QByteArray::fromBase64(word.trimmed().mid(10).chopped(2)));  // =?UTF-8?B?...?=
    EXPECT_EQ(decoded, message().subject);

    // The text part uses UTF-8 with CRLF line ends and keeps the lone dot; the PDF part is base64.
    const std::vector<Part> parts = partsOf(mail);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].headers.contains("text/plain; charset=UTF-8"));
    EXPECT_TRUE(parts[0].body.contains("Merhaba,\r\nekstreniz ektedir.\r\n.\r\n"));
    EXPECT_TRUE(parts[1].headers.contains("Content-Type: application/pdf"));
    EXPECT_TRUE(parts[1].headers.contains("filename=\"Cari_Ekstre.pdf\""));
    const QByteArray pdf = QByteArray::fromBase64(parts[1].body);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The attachment is written out and read by pdftotext to show that it holds the statement.
    QFile file(dir.filePath("ek.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess text;
    text.start("pdftotext", {file.fileName(), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("KAZI İŞÇİLİĞİ"));
}

TEST_F(Mail, EveryFailureEndsInOneTurkishMessage) {
    reports::ReportPreview preview(statement());
    SmtpListener refusing;
    refusing.refuseRecipient = true;
    // The first recipient is refused. The text names that recipient and quotes the server's reply
    // on a second line; the sender still ends with QUIT and never sends DATA, so wire stays empty.
    EXPECT_FALSE(preview.sendByMail("127.0.0.1", message(), refusing.port()));
    EXPECT_EQ(messages.lastText(),
              "E-posta gönderilemedi: sunucu alıcı adresini (cari@ornek.com.tr) kabul etmedi.\n"
              "550 5.1.1 Boyle bir posta kutusu yok");
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusing.quitSeen; }));
    EXPECT_TRUE(refusing.wire.isEmpty());

    quint16 closedPort = 0;
    {
        // The server listens and is destroyed at the end of the block, leaving a local port with
        // nothing behind it, so the connection is refused.
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost);
        closedPort = gone.serverPort();
    }
    EXPECT_FALSE(preview.sendByMail("127.0.0.1", message(), closedPort));
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("E-posta sunucusuna bağlanılamadı: 127.0.0.1 (port %1) bağlantıyı "
                             "reddetti.")
                  .arg(closedPort));

    SmtpListener silent;
    silent.silent = true;
    // sendMail returns the error text; with a 300 ms limit and no greeting, the text reads 0.3
    // seconds.
    EXPECT_EQ(reports::sendMail("127.0.0.1", silent.port(), message(), 300),
              "E-posta gönderilemedi: sunucu 0.3 saniye içinde yanıt vermedi (127.0.0.1).");
}

TEST_F(Mail, LineBreaksAndNonAddressesAreRefusedBeforeAnyConnection) {
    // Each case spoils either the server name or one field of the message, and gives the text and
    // field the problem must report.
    struct Case {
        const char* name;
        MailField field;
        std::function<void(QString&, MailMessage&)> spoil;
        QString text;
    };
    const std::vector<Case> cases{
        {"server", MailField::Server, [](QString& s, MailMessage&) { s += "\r\nRCPT TO:<x@y>"; },
         "\"Sunucu\" alanında satır sonu olamaz."},
        {"sender", MailField::Sender,
         [](QString&, MailMessage& m) { m.sender += "\nBcc: gizli@x.com"; },
         "\"Gönderen\" alanında satır sonu olamaz."},
        {"recipient", MailField::Recipients,
         [](QString&, MailMessage& m) { m.recipients += "\rDATA"; },
         "\"Alıcı\" alanında satır sonu olamaz."},
        {"subject", MailField::Subject,
         [](QString&, MailMessage& m) { m.subject += "\r\nBcc: gizli@x.com"; },
         "\"Konu\" alanında satır sonu olamaz."},
        {"no server", MailField::Server, [](QString& s, MailMessage&) { s.clear(); },
         "E-posta sunucusunu yazın."},
        {"bad recipient", MailField::Recipients,
         [](QString&, MailMessage& m) { m.recipients = "cari@ornek.com.tr, ikinci"; },
         "Alıcı adresi geçerli değil: ikinci"},
        {"bad sender", MailField::Sender, [](QString&, MailMessage& m) { m.sender = "a b@c"; },
         "Gönderen adresi geçerli değil: a b@c"},
    };
    // Each case starts from a valid server and message, so only its own change is reported.
    for (const Case& c : cases) {
        QString server = "posta.ornek.com.tr";
        MailMessage m = message();
        c.spoil(server, m);
        const reports::MailProblem problem = reports::mailProblem(server, m);
        EXPECT_EQ(problem.text, c.text) << c.name;
        EXPECT_EQ(problem.field, c.field) << c.name;
    }
    EXPECT_TRUE(reports::mailProblem("posta.ornek.com.tr", message()).text.isEmpty());

    // The dialog keeps what was typed when it refuses, and remembers it when it sends.
    const QString settings = dir.filePath("Ayarlar");
    // The settings hold server, sender and recipients; the dialog starts from them, with the
    // subject taken from the report name it is given.
    ASSERT_TRUE(reports::writeMailSettings(
        settings, {"posta.ornek.com.tr", "a@ornek.com.tr", "b@ornek.com.tr"}));
    reports::MailDialog dialog(settings, "Cari_Ekstre");
    EXPECT_EQ(dialog.server(), "posta.ornek.com.tr");
    EXPECT_EQ(dialog.message().subject, "Cari_Ekstre");
    auto* recipients = dialog.findChild<QLineEdit*>("recipients");
    auto* subject = dialog.findChild<QLineEdit*>("subject");
    subject->setText("Ekstre\nBcc: gizli@x.com");
    recipients->setText("c@ornek.com.tr");
    dialog.show();
    if (const QString to = qEnvironmentVariable("ORTELAN_RENDER_DIR"); !to.isEmpty())
        dialog.grab().save(to + "/eposta.png");  // to look at
    // With a line break in the subject, accept() shows the problem and keeps the dialog open and
    // rejected. The typed text stays, and the saved recipients are unchanged.
    dialog.accept();
    EXPECT_EQ(messages.lastText(), "\"Konu\" alanında satır sonu olamaz.");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(subject->text(), "Ekstre\nBcc: gizli@x.com");
    EXPECT_EQ(reports::readMailSettings(settings).recipients, "b@ornek.com.tr");
    subject->setText("Ekstre");
    // Once the subject is valid, the dialog accepts and stores the recipients just typed.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(reports::readMailSettings(settings).recipients, "c@ornek.com.tr");
}

}  // namespace
