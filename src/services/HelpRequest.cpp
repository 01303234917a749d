#include "HelpRequest.h"

#include <QRegularExpression>

#include "ui/Vendor.h"

namespace ortelan::services {

QString helpRequestBody(int rating, const QString& text) {
    QString body = QStringLiteral("Puanlama: ") + QString::number(rating);
    if (!text.isEmpty()) {
        // The text box separates lines with "\n"; pasted text may still carry CR LF or a lone CR.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        body += QStringLiteral("\r\n\r\nYardım İstenen Konu:\r\n") +
                text.split(lineBreak).join(QStringLiteral("\r\n"));
    }
    return body;
}

QString encodeHelpRequestBody(const QString& body) {
    QString encoded = body;
    // "%" goes through a marker first so the escapes added later are never searched again;
    // a "$prc$" the user typed ends up as "%25" too.
    encoded.replace(QStringLiteral("%"), QStringLiteral("$prc$"));
    encoded.replace(QStringLiteral("$prc$"), QStringLiteral("%25"));
    encoded.replace(QStringLiteral("\r\n"), QStringLiteral("%0D%0A"));
    encoded.replace(QStringLiteral("&"), QStringLiteral("%26"));
    encoded.replace(QStringLiteral(" "), QStringLiteral("%20"));
    return encoded;
}

QString helpRequestLink(int rating, const QString& text) {
    return QStringLiteral("mailto:") + ui::vendor::kSupportMail + QStringLiteral("?subject=") +
           ui::vendor::kHelpRequestSubject + QStringLiteral("&body=") +
           encodeHelpRequestBody(helpRequestBody(rating, text));
}

QUrl helpRequestUrl(int rating, const QString& text) {
    const QString link = helpRequestLink(rating, text);
    const qsizetype question = link.indexOf(QLatin1Char('?'));
    QUrl url(link.left(question));
    // Set as a query, a "#" the user typed stays in the body instead of cutting it off as a
    // fragment. Tolerant parsing keeps the escapes made above (every "%" of the body is
    // already a valid escape) and only escapes what a URL cannot carry raw: the subject's
    // blanks, a stray line feed and non-ASCII letters (as UTF-8).
    url.setQuery(link.mid(question + 1), QUrl::TolerantMode);
    return url;
}

}  // namespace ortelan::services
