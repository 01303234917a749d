#pragma once

#include <QByteArray>
#include <QString>

namespace ortelan::db {

// The databases speak WIN1254 (Turkish); Qt speaks UTF-16. A fixed table keeps the
// conversion fast on the row-loading path and independent of the ICU build.
QString fromWin1254(const char* data, qsizetype size);
inline QString fromWin1254(const QByteArray& bytes) { return fromWin1254(bytes.constData(), bytes.size()); }

// Characters WIN1254 cannot hold become '?'.
QByteArray toWin1254(QStringView text);

}  // namespace ortelan::db
