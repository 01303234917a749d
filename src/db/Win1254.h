#pragma once

#include <QByteArray>
#include <QString>

namespace ortelan::db {

// The databases speak WIN1254 (Turkish); Qt speaks UTF-16. A fixed table keeps the
// conversion fast on the row-loading path and independent of the ICU build.
QString fromWin1254(const char* data, qsizetype size);
inline QString fromWin1254(const QByteArray& bytes) {
    return fromWin1254(bytes.constData(), bytes.size());
}

// Characters WIN1254 cannot hold become '?': for the program's own texts (statements,
// event names, list files), never for what a user typed.
QByteArray toWin1254(QStringView text);

// The message refusing the first character of `text` that WIN1254 cannot hold ("₺",
// "ə"), naming it; empty when every character fits.
QString win1254Refusal(QStringView text);
// Text bound for the database: a character it cannot hold throws DbError with that
// message rather than being stored as '?'.
QByteArray toWin1254Checked(QStringView text);

}  // namespace ortelan::db
