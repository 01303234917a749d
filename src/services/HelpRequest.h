#pragma once

#include <QString>
#include <QUrl>

// The help request is a mail the user's own mail program starts, filled from a
// "mailto:" link: the rating and the wanted help go into its body.
namespace ortelan::services {

// "Puanlama: <rating>", then the topic under its heading when one was typed. The
// topic's lines are joined with CR LF whatever line breaks it came with.
QString helpRequestBody(int rating, const QString& text);

// Makes the body safe for the link by plain replacement: "%", CR LF, "&" and blanks
// only. Every other character passes unchanged.
QString encodeHelpRequestBody(const QString& body);

// "mailto:<support mail>?subject=<subject>&body=<encoded body>"; the subject is not encoded.
QString helpRequestLink(int rating, const QString& text);

// The link as a URL for the desktop, its escapes kept as they are.
QUrl helpRequestUrl(int rating, const QString& text);

}  // namespace ortelan::services
