#pragma once

#include <QString>
#include <QStringList>

namespace ortelan::movements {

// The suggestion lists of the text fields, one file each in Ayarlar/: one entry per line,
// CRLF line ends, Turkish code page 1254. Shared by every company and user.
constexpr int kMruListCount = 11;

// The file of list 1..11 ("Mru.ini", "Mru_Birim.ini", ...); empty for any other number.
QString mruFileName(int listNumber);

// The entries of a list file. A file that cannot be read is replaced by an empty one and
// gives an empty list.
QStringList loadMruFile(const QString& path);
// Overwrites the file with the entries; false when it cannot be written.
bool saveMruFile(const QString& path, const QStringList& entries);

}  // namespace ortelan::movements
