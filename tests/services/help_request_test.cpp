/*
 * Tests how a help request becomes a mailto link, and the FrmOnlineYardim form that sends it.
 * helpRequestBody builds the text from a rating and an optional topic, encodeHelpRequestBody
 * escapes that text for the link, helpRequestLink joins the support address, the subject and the
 * encoded body, and helpRequestUrl gives the same request as a QUrl whose decoded query must read
 * back the body. The form tests swap the ui::Desktop for recording or failing ones and check that
 * Send opens exactly one link, restores the cursor and closes the form.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <stdexcept>

#include "Printing.h"
#include "RecordingServices.h"
#include "services/FrmOnlineYardim.h"
#include "services/HelpRequest.h"
#include "ui/Vendor.h"

using namespace ortelan;
using services::encodeHelpRequestBody;
using services::helpRequestBody;
using services::helpRequestLink;
using services::helpRequestUrl;

namespace {

// The encoded heading between the rating line and the topic: two CR LF pairs, the label with its
// blanks as %20, then one more CR LF.
const QString kTopic = QStringLiteral("%0D%0A%0D%0AYardım%20İstenen%20Konu:%0D%0A");

// The body after the rating part, as it stands in the link.
TEST(HelpRequestEncoding, BodyInTheLink) {
    struct Case {
        const char* what;
        int rating;
        QString text;
        QString encoded;
    };
    // Worked example: rating 1 with "50% & more" gives the rating line, kTopic, then
    // 50%25%20%26%20more, with the percent, the ampersand and both blanks escaped.
    const Case cases[] = {
        {"rating only", 4, {}, QStringLiteral("Puanlama:%204")},
        {"percent, ampersand, blanks", 1, QStringLiteral("50% & more"),
         QStringLiteral("Puanlama:%201") + kTopic + QStringLiteral("50%25%20%26%20more")},
        {"two lines", 5, QStringLiteral("birinci\nikinci"),
         QStringLiteral("Puanlama:%205") + kTopic + QStringLiteral("birinci%0D%0Aikinci")},
        {"typed marker", 2, QStringLiteral("$prc$"),
         QStringLiteral("Puanlama:%202") + kTopic + QStringLiteral("%25")},
        {"marker next to a percent", 2, QStringLiteral("$%"),
         QStringLiteral("Puanlama:%202") + kTopic + QStringLiteral("$%25")},
        {"typed escape is escaped once", 3, QStringLiteral("%25 %41"),
         QStringLiteral("Puanlama:%203") + kTopic + QStringLiteral("%2525%20%2541")},
        {"Turkish letters pass", 3, QStringLiteral("çğıİöşü ÇĞÖŞÜ"),
         QStringLiteral("Puanlama:%203") + kTopic + QStringLiteral("çğıİöşü%20ÇĞÖŞÜ")},
        {"other punctuation passes", 3, QStringLiteral("a=b?c#d+e/f;g"),
         QStringLiteral("Puanlama:%203") + kTopic + QStringLiteral("a=b?c#d+e/f;g")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeHelpRequestBody(helpRequestBody(c.rating, c.text)), c.encoded);
        // The link joins the support address, the subject as it stands and the encoded body,
        // adding no escaping of its own.
        EXPECT_EQ(helpRequestLink(c.rating, c.text),
                  QStringLiteral("mailto:") + ui::vendor::kSupportMail +
                      QStringLiteral("?subject=") + ui::vendor::kHelpRequestSubject +
                      QStringLiteral("&body=") + c.encoded);
    }
}

// Line breaks other than CR LF are not the encoder's business.
TEST(HelpRequestEncoding, OnlyCrLfIsALineBreak) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\rb"), QStringLiteral("a\rb")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a%0D%0Ab")},
        {QStringLiteral("\r\r\n\n"), QStringLiteral("\r%0D%0A\n")},
    };
    // Only a CR directly followed by an LF becomes %0D%0A; in \r\r\n\n the first CR and the last
    // LF pass unchanged.
    for (const auto& [body, encoded] : cases)
        EXPECT_EQ(encodeHelpRequestBody(body), encoded) << body.toStdString();
}

TEST(HelpRequestBody, TopicLinesJoinedWithCrLf) {
    // Every nonempty topic follows this heading when the rating is 3.
    const QString heading = QStringLiteral("Puanlama: 3\r\n\r\nYardım İstenen Konu:\r\n");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("tek satır"), QStringLiteral("tek satır")},
        {QStringLiteral("a\nb\nc"), QStringLiteral("a\r\nb\r\nc")},
        {QStringLiteral("a\n\nb"), QStringLiteral("a\r\n\r\nb")},
        {QStringLiteral("a\n"), QStringLiteral("a\r\n")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},  // pasted with CR LF: not doubled
        {QStringLiteral(" "), QStringLiteral(" ")},            // a blank is not an empty box
    };
    for (const auto& [text, topic] : cases)
        EXPECT_EQ(helpRequestBody(3, text), heading + topic) << text.toStdString();
    // Empty text gives only the rating line, with no heading.
    EXPECT_EQ(helpRequestBody(3, {}), QStringLiteral("Puanlama: 3"));
}

// What the mail program decodes from the URL must be the body and subject we built.
TEST(HelpRequestUrl, MailProgramReadsBackTheBody) {
    // The texts include an invalid escape (%zz), a # and a +, which a URL could take for the start
    // of a fragment or an encoded blank.
    const QString texts[] = {
        {},
        QStringLiteral("50% & more"),
        QStringLiteral("%25 %41 %zz 100%"),
        QStringLiteral("fatura #12 nerede? a=b+c"),
        QStringLiteral("Çok güzel\nİkinci satır; ĞÜŞİÖÇ"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QUrl url = helpRequestUrl(4, text);
        ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), ui::vendor::kSupportMail);
        // A typed # must not start a fragment and cut the body short.
        EXPECT_FALSE(url.hasFragment());
        const QUrlQuery query(url);
        // FullyDecoded gives the text a mail program would show.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                  ui::vendor::kHelpRequestSubject);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                  helpRequestBody(4, text));
    }
}

TEST(HelpRequestUrl, KeepsItsOwnEscapes) {
    const QByteArray encoded = helpRequestUrl(4, QStringLiteral("50% & more\nçok #1")).toEncoded();
    // The encoded URL keeps the escapes the link built, and ç comes out as its UTF-8 bytes %C3%A7.
    EXPECT_TRUE(encoded.contains("&body=Puanlama:%204%0D%0A%0D%0A")) << encoded.constData();
    EXPECT_TRUE(encoded.contains("Konu:%0D%0A50%25%20%26%20more%0D%0A%C3%A7ok%20%231"))
        << encoded.constData();
    // No %2525 means QUrl did not escape the percent signs of those escapes a second time.
    EXPECT_FALSE(encoded.contains("%2525")) << encoded.constData();
    // toString with FullyEncoded and toEncoded must give the same text.
    EXPECT_EQ(helpRequestUrl(4, {}).toString(QUrl::FullyEncoded),
              QString::fromLatin1(helpRequestUrl(4, {}).toEncoded()));
}

// --- the form ---

QRadioButton* ratingButton(const QWidget& form, int value) {
    // The rating buttons are named rating1 to rating5.
    return form.findChild<QRadioButton*>(QStringLiteral("rating%1").arg(value));
}
QPushButton* sendButton(const QWidget& form) {
    return form.findChild<QPushButton*>(QStringLiteral("sendButton"));
}

TEST(FrmOnlineYardim, WindowAndStartState) {
    services::FrmOnlineYardim form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Online Yardım İsteme"));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Only the close button may show in the title bar.
    EXPECT_FALSE(flags & (Qt::WindowContextHelpButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint));
    const QPoint screenCenter = form.screen()->availableGeometry().center();
    // The form opens centred on the screen's available area, within 2 pixels.
    EXPECT_LE((form.frameGeometry().center() - screenCenter).manhattanLength(), 2);

    for (int value = 1; value <= 5; ++value) {
        ASSERT_NE(ratingButton(form, value), nullptr) << value;
        EXPECT_FALSE(ratingButton(form, value)->isChecked()) << value;
    }
    ASSERT_NE(sendButton(form), nullptr);
    EXPECT_EQ(sendButton(form)->text(), QStringLiteral("Gönder..."));
    // Send stays disabled until a rating is chosen.
    EXPECT_FALSE(sendButton(form)->isEnabled());
}

TEST(FrmOnlineYardim, SendOpensOneMailLinkAndCloses) {
    struct Case {
        int rating;
        QString typed;
    };
    const Case cases[] = {
        {1, {}},
        {5, QStringLiteral("Birinci satır\nİkinci satır & 50%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        // The recorder collects every URL opened while it lives, so each case starts with an empty
        // list.
        test::RecordingDesktop desktop;
        services::FrmOnlineYardim form;
        form.show();
        QTest::mouseClick(ratingButton(form, c.rating), Qt::LeftButton);
        ASSERT_TRUE(sendButton(form)->isEnabled());
        form.findChild<QPlainTextEdit*>(QStringLiteral("topicEdit"))->setPlainText(c.typed);
        QTest::mouseClick(sendButton(form), Qt::LeftButton);

        // Exactly one link is opened per Send.
        ASSERT_EQ(desktop.opened.size(), 1);
        EXPECT_EQ(desktop.opened.first(), helpRequestUrl(c.rating, c.typed));
        const QUrlQuery query(desktop.opened.first());
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                  helpRequestBody(c.rating, c.typed));
        EXPECT_FALSE(form.isVisible());
        // A sent form ends Accepted and leaves no override cursor behind.
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(FrmOnlineYardim, LastRatingChosenCounts) {
    test::RecordingDesktop desktop;
    services::FrmOnlineYardim form;
    form.show();
    QTest::mouseClick(ratingButton(form, 2), Qt::LeftButton);
    // The rating buttons act as one group, so the second click replaces the first.
    QTest::mouseClick(ratingButton(form, 4), Qt::LeftButton);
    QTest::mouseClick(sendButton(form), Qt::LeftButton);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.first(), helpRequestUrl(4, {}));
}

TEST(FrmOnlineYardim, CloseBoxSendsNothing) {
    test::RecordingDesktop desktop;
    services::FrmOnlineYardim form;
    form.show();
    QTest::mouseClick(ratingButton(form, 3), Qt::LeftButton);
    form.findChild<QPlainTextEdit*>(QStringLiteral("topicEdit"))
        ->setPlainText(QStringLiteral("yardım"));
    form.close();
    EXPECT_TRUE(desktop.opened.isEmpty());
    // Closing through the close box opens no link and ends the dialog as Rejected.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// A desktop that cannot open the link, by answering false or by throwing.
class FailingDesktop : public ui::Desktop {
  public:
    // Installs itself as the desktop for its lifetime and resets it to null on destruction, so
    // each loop iteration works with a new one.
    explicit FailingDesktop(bool throws) : throws_(throws) { ui::setDesktop(this); }
    ~FailingDesktop() override { ui::setDesktop(nullptr); }
    int calls = 0;
    bool open(const QUrl&) override {
        ++calls;
        // throws_ chooses the failure: an exception or a false result.
        if (throws_) throw std::runtime_error("posta programı yok");
        return false;
    }

  private:
    bool throws_;
};

TEST(FrmOnlineYardim, FailedOpenStillRestoresCursorAndCloses) {
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "returns false");
        test::RecordingMessages messages;
        FailingDesktop desktop(throws);
        services::FrmOnlineYardim form;
        form.show();
        QTest::mouseClick(ratingButton(form, 3), Qt::LeftButton);
        // Clicked through the application, which shows what escaped as an error box.
        QTest::mouseClick(sendButton(form), Qt::LeftButton);
        // The open is tried exactly once, with no retry, for either failure.
        EXPECT_EQ(desktop.calls, 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(form.isVisible());
        // Only the exception reaches an error box; a false result shows nothing.
        EXPECT_EQ(messages.shown.size(), throws ? 1 : 0);
    }
}

TEST(FrmOnlineYardim, ShowModalReturnsAndFreesTheForm) {
    test::RecordingDesktop desktop;
    // The timer fires inside the modal loop of showModal; an ASSERT failing there returns only
    // from the lambda.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<services::FrmOnlineYardim*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->close();
    });
    services::FrmOnlineYardim::showModal(nullptr);
    // showModal must leave no form behind and, closed without sending, must have opened no link.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<services::FrmOnlineYardim*>(w), nullptr);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
