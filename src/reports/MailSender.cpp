/*
 * Checks, composes and sends one mail with an attachment over plain SMTP. mailProblem() checks the
 * typed fields. mimeMessage() builds the multipart text, and dotStuffed() prepares it for DATA.
 * SmtpClient runs the conversation as a state machine: each complete server reply advances step_,
 * and every socket error, time-out or cancel goes through fail(). finish() returns the client to
 * Idle and emits finished(). sendMail() runs a client inside a local event loop so a caller can
 * wait for the result.
 */
#include "MailSender.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <QUuid>

namespace ortelan::reports {

namespace {

bool breaksLine(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

bool isAddress(const QString& s) {
    // There must be exactly one @ with at least one character on each side, and no whitespace,
    // angle bracket, comma, semicolon or quote. "a@b" matches; "a b@c" and "a@b@c" do not.
    static const QRegularExpression address(QStringLiteral("^[^\\s<>@,;\"]+@[^\\s<>@,;\"]+$"));
    return address.match(s).hasMatch();
}

// A header text in encoded words of at most 45 bytes of UTF-8 each, whole letters only.
QByteArray encodedWords(const QString& text) {
    // Text is sent unencoded only when every character is printable ASCII; empty text yields an
    // empty header value.
    bool plain = true;
    for (const QChar c : text) plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (plain) return text.toLatin1();
    QByteArrayList words;
    QByteArray word;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one letter, so a character outside the BMP is never split
        // across two words.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray letter = text.mid(i, length).toUtf8();
        i += length - 1;
        // 45 bytes become 60 base64 characters, and the 12 characters of the "=?UTF-8?B?" prefix
        // and "?=" suffix bring each word to 72.
        if (word.size() + letter.size() > 45) words << std::exchange(word, {});
        word += letter;
    }
    if (!word.isEmpty()) words << word;
    for (QByteArray& w : words) w = "=?UTF-8?B?" + w.toBase64() + "?=";
    // Words are joined by CRLF and a space, so each later word sits on a folded continuation line
    // of the header.
    return words.join("\r\n ");
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Lines are at most 76 characters and each ends in CRLF, the last one included; empty data
    // gives an empty result.
    for (qsizetype i = 0; i < encoded.size(); i += 76) out += encoded.mid(i, 76) + "\r\n";
    return out;
}

// UTF-8 text as quoted-printable: lines of at most 76 characters, its own line breaks kept.
QByteArray quotedPrintable(const QString& text) {
    QByteArray out;
    // CRLF is first turned into LF before splitting, so each line ends in exactly one CRLF. A lone
    // CR stays in the line and is encoded as =0D. Empty text gives a single CRLF.
    const QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8();
        int width = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar c = uchar(bytes[i]);
            const bool last = i + 1 == bytes.size();
            // A space stays literal except as the last byte of a line, where it becomes =20. Tabs
            // and all bytes outside 33..126 are always escaped.
            const bool literal = (c >= 33 && c <= 126 && c != '=') || (c == ' ' && !last);
            const QByteArray piece =
                literal ? QByteArray(1, char(c))
                        : "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A soft break comes before any piece that would pass 75 characters, leaving room for
            // the "=" within 76. An escape is never split across lines.
            if (width + piece.size() > 75) {
                out += "=\r\n";
                width = 0;
            }
            out += piece;
            width += int(piece.size());
        }
        out += "\r\n";
    }
    return out;
}

QString refused(const QString& what, int code, const QString& text) {
    return QStringLiteral("E-posta gönderilemedi: sunucu %1 kabul etmedi.\n%2 %3")
        .arg(what)
        .arg(code)
        .arg(text);
}

}  // namespace

QStringList mailRecipients(const MailMessage& message) {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList list;
    // "a@x, ;b@y" gives ["a@x", "b@y"]; pieces holding only spaces are dropped by the trimmed
    // check.
    for (const QString& part : message.recipients.split(separators, Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) list << part.trimmed();
    return list;
}

MailProblem mailProblem(const QString& server, const MailMessage& message) {
    const std::tuple<MailField, QString, const QString*> fields[] = {
        {MailField::Server, QStringLiteral("Sunucu"), &server},
        {MailField::Sender, QStringLiteral("Gönderen"), &message.sender},
        {MailField::Recipients, QStringLiteral("Alıcı"), &message.recipients},
        {MailField::Subject, QStringLiteral("Konu"), &message.subject},
    };
    // Line breaks are checked first on the untrimmed values, so a stray newline is reported as a
    // line break rather than as a bad address. The body is not checked because it is encoded.
    for (const auto& [field, caption, value] : fields)
        if (breaksLine(*value))
            return {field, QStringLiteral("\"%1\" alanında satır sonu olamaz.").arg(caption)};
    if (server.trimmed().isEmpty())
        return {MailField::Server, QStringLiteral("E-posta sunucusunu yazın.")};
    if (server.trimmed().contains(u' '))
        return {MailField::Server, QStringLiteral("Sunucu adı geçerli değil: %1").arg(server)};
    if (!isAddress(message.sender.trimmed()))
        return {MailField::Sender,
                QStringLiteral("Gönderen adresi geçerli değil: %1").arg(message.sender)};
    const QStringList recipients = mailRecipients(message);
    if (recipients.isEmpty())
        return {MailField::Recipients, QStringLiteral("Alıcı adresini yazın.")};
    for (const QString& r : recipients)
        if (!isAddress(r))
            return {MailField::Recipients, QStringLiteral("Alıcı adresi geçerli değil: %1").arg(r)};
    // A default MailProblem has empty text, which means the message can be sent.
    return {};
}

QByteArray mimeMessage(const MailMessage& message, const QDateTime& date) {
    // Each call makes a new boundary. "=_" cannot occur in quoted-printable output, where "=" is
    // followed by hex digits or CRLF, nor inside base64 lines.
    const QByteArray boundary = "=_ortelan_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString sender = message.sender.trimmed();
    const QByteArray fileName = message.attachmentName.toUtf8();
    QByteArray asciiName;  // for readers that do not know the RFC 2231 form
    // Any non-printable or non-ASCII character, or a quote, becomes an underscore: "Ekstre ş.pdf"
    // gives "Ekstre _.pdf".
    for (const QChar c : message.attachmentName)
        asciiName +=
            c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' ? char(c.unicode()) : '_';
    QByteArray m;
    m += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + sender.toUtf8() + "\r\n";
    m += "To: " + mailRecipients(message).join(QStringLiteral(", ")).toUtf8() + "\r\n";
    m += "Subject: " + encodedWords(message.subject) + "\r\n";
    // The Message-ID domain is everything after the first @ of the trimmed sender.
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" +
         sender.section(u'@', 1).toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    // The blank line after this header ends the header block.
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    m += quotedPrintable(message.body);
    // quotedPrintable always ends in CRLF, so this boundary starts on its own line.
    m += "--" + boundary + "\r\n";
    m += "Content-Type: " + message.attachmentType + "; name=\"" +
         encodedWords(message.attachmentName) + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=\"" + asciiName + "\"; filename*=UTF-8''" +
         QUrl::toPercentEncoding(QString::fromUtf8(fileName)) + "\r\n\r\n";
    m += base64Lines(message.attachment);
    // The closing boundary has a trailing "--".
    m += "--" + boundary + "--\r\n";
    return m;
}

// Every line that starts with "." gets one more. For example, "a\r\n.b" becomes
// "a\r\n..b\r\n.\r\n", and an empty message becomes "\r\n.\r\n".
QByteArray dotStuffed(const QByteArray& message) {
    QByteArray out;
    out.reserve(message.size() + 16);
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = message.indexOf("\r\n", start);
        // A last line without CRLF runs to the end of the data.
        end = end < 0 ? message.size() : end + 2;
        if (message[start] == '.') out += '.';
        out += message.mid(start, end - start);
        start = end;
    }
    // The end mark must begin a line of its own, so a missing final CRLF is added first.
    if (!out.endsWith("\r\n")) out += "\r\n";
    return out + ".\r\n";
}

// ---------------------------------------------------------------------- SmtpClient

SmtpClient::SmtpClient(QObject* parent) : QObject(parent) {
    // The timer is single-shot and restarted by waitForServer(), so it fires only after timeoutMs_
    // with no connection, read or written bytes.
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        // The seconds are shown as a fraction: 60000 ms prints as 60, 1500 as 1.5.
        fail(QStringLiteral("E-posta gönderilemedi: sunucu %1 saniye içinde yanıt vermedi (%2).")
                 .arg(timeoutMs_ / 1000.0)
                 .arg(server_));
    });
}

SmtpClient::~SmtpClient() {
    // abort() drops the connection without waiting. The socket is a child of the client and is
    // deleted with it.
    if (socket_) socket_->abort();
}

void SmtpClient::send(const QString& server, quint16 port, const MailMessage& message) {
    server_ = server.trimmed();
    port_ = port;
    // The message and its recipients are copied into members because the conversation continues
    // after send() returns.
    message_ = message;
    recipients_ = mailRecipients(message);
    nextRecipient_ = 0;
    // Buffers from an earlier conversation are cleared so a reused client starts clean.
    received_.clear();
    replyLines_.clear();
    // Any earlier socket is deleted, which also drops its connections; deleting null does nothing.
    delete socket_;
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::readyRead, this, &SmtpClient::readReplies);
    // A long attachment on a slow line is no silence: each piece written starts the wait anew.
    connect(socket_, &QTcpSocket::connected, this, &SmtpClient::waitForServer);
    connect(socket_, &QTcpSocket::bytesWritten, this, &SmtpClient::waitForServer);
    // Every socket error goes through fail(). Errors after the client is already Idle are ignored
    // there.
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        switch (e) {
            case QAbstractSocket::ConnectionRefusedError:
                fail(QStringLiteral("E-posta sunucusuna bağlanılamadı: %1 (port %2) bağlantıyı "
                                    "reddetti.")
                         .arg(server_)
                         .arg(port_));
                break;
            case QAbstractSocket::HostNotFoundError:
                fail(QStringLiteral("E-posta sunucusu bulunamadı: %1").arg(server_));
                break;
            case QAbstractSocket::RemoteHostClosedError:
                fail(QStringLiteral("E-posta gönderilemedi: sunucu bağlantıyı kapattı (%1).")
                         .arg(server_));
                break;
            default:
                fail(QStringLiteral("E-posta sunucusuyla bağlantı kurulamadı: %1 (%2)")
                         .arg(server_, socket_->errorString()));
                break;
        }
    });
    // The step is set before connecting so the first reply is taken as the greeting.
    step_ = Step::Greeting;
    emit stepChanged(QStringLiteral("Sunucuya bağlanılıyor: %1").arg(server_));
    // The timer starts before connecting, so a host that never answers also ends in a time-out.
    waitForServer();
    socket_->connectToHost(server_, port_);
}

void SmtpClient::cancel() {
    // Cancelling an idle client does nothing and emits nothing.
    if (step_ != Step::Idle) fail(QStringLiteral("E-posta gönderilmesi durduruldu."));
}

void SmtpClient::waitForServer() { timeout_.start(timeoutMs_); }

// Replies may come in pieces and several lines each ("250-..." goes on, "250 ..." ends).
void SmtpClient::readReplies() {
    received_ += socket_->readAll();
    waitForServer();
    qsizetype end;
    // The loop stops once the client is Idle, dropping any further lines. An incomplete last line
    // stays in received_ until more bytes arrive.
    while (step_ != Step::Idle && (end = received_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(received_.left(end)).trimmed();
        received_.remove(0, end + 1);
        replyLines_ << line.mid(4);
        bool numeric = false;
        const int code = line.left(3).toInt(&numeric);
        // "250-SIZE" is kept and waited past; the next "250 OK" ends the reply, and reply() gets
        // 250 with both texts joined.
        if (line.size() > 3 && line[3] == u'-' && numeric) continue;
        const QString text = replyLines_.join(u' ').trimmed();
        replyLines_.clear();
        // A line without a numeric code goes out as code 0 with the whole line, which every step
        // treats as a refusal.
        reply(numeric ? code : 0, numeric ? text : line);
    }
}

void SmtpClient::reply(int code, const QString& text) {
    // Both 2xx and 3xx count as accepted.
    const bool ok = code >= 200 && code < 400;
    switch (step_) {
        case Step::Greeting:
            if (code != 220) return fail(refused(QStringLiteral("bağlantıyı"), code, text));
            emit stepChanged(QStringLiteral("E-posta gönderiliyor..."));
            return command("EHLO " + QHostInfo::localHostName().toUtf8(), Step::Ehlo);
        case Step::Ehlo:
            // A refused EHLO is retried as HELO. An accepted EHLO falls through to the Helo case
            // with ok true.
            if (!ok)  // an old server: the plain greeting
                return command("HELO " + QHostInfo::localHostName().toUtf8(), Step::Helo);
            [[fallthrough]];
        case Step::Helo:
            if (!ok) return fail(refused(QStringLiteral("tanışmayı (HELO)"), code, text));
            return command("MAIL FROM:<" + message_.sender.trimmed().toUtf8() + ">",
                           Step::MailFrom);
        case Step::MailFrom:
            if (!ok) return fail(refused(QStringLiteral("gönderen adresini"), code, text));
            // The first recipient is sent here; send() requires a message that passed
            // mailProblem(), which guarantees at least one.
            return command("RCPT TO:<" + recipients_[nextRecipient_++].toUtf8() + ">",
                           Step::RcptTo);
        case Step::RcptTo:
            if (!ok)
                return fail(refused(
                    QStringLiteral("alıcı adresini (%1)").arg(recipients_[nextRecipient_ - 1]),
                    code, text));
            // One RCPT TO goes out per recipient, each after the previous one is accepted; DATA
            // follows the last.
            if (nextRecipient_ < recipients_.size())
                return command("RCPT TO:<" + recipients_[nextRecipient_++].toUtf8() + ">",
                               Step::RcptTo);
            return command("DATA", Step::Data);
        case Step::Data:
            if (code != 354) return fail(refused(QStringLiteral("iletiyi"), code, text));
            // Body is set before writing, so the next reply is the server's verdict on the whole
            // message.
            step_ = Step::Body;
            socket_->write(dotStuffed(mimeMessage(message_)));
            return;
        case Step::Body:
            if (!ok) return fail(refused(QStringLiteral("iletiyi"), code, text));
            // Taken: the answer to QUIT changes nothing.
            socket_->write("QUIT\r\n");
            socket_->flush();  // out before the client may be let go
            socket_->disconnectFromHost();
            return finish({});
        case Step::Idle:
            return;
    }
}

void SmtpClient::command(const QByteArray& line, Step next) {
    step_ = next;
    socket_->write(line + "\r\n");
}

void SmtpClient::fail(const QString& error) {
    // Once Idle, later calls return at once, so finished() is emitted a single time per send.
    if (step_ == Step::Idle) return;
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->write("QUIT\r\n");
        socket_->flush();
    }
    // All socket connections to this client are dropped before abort(), so signals that abort()
    // emits cannot re-enter fail().
    socket_->disconnect(this);
    socket_->abort();
    finish(error);
}

void SmtpClient::finish(const QString& error) {
    timeout_.stop();
    step_ = Step::Idle;
    // The signal comes after step_ is Idle, so a handler can start another send().
    emit finished(error);
}

QString sendMail(const QString& server, quint16 port, const MailMessage& message, int timeoutMs) {
    SmtpClient client;
    client.setTimeout(timeoutMs);
    QString result;
    QEventLoop loop;
    QObject::connect(&client, &SmtpClient::finished, &loop, [&](const QString& error) {
        result = error;
        loop.quit();
    });
    client.send(server, port, message);
    // If send() has already finished, exec() is skipped; a quit() that came before exec() would
    // leave the loop running.
    if (client.isSending()) loop.exec();
    return result;
}

}  // namespace ortelan::reports
