#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace ortelan::admin {

// The file name (DATA_YOL) of a company added at `now`: the year, then hours, minutes and
// seconds, joined by "_" (2009_14_05_09). A name already `taken` gets "_2", "_3", ...
QString newDatabaseName(const QDateTime& now, const std::function<bool(const QString&)>& taken);

// Whether a database of that name may not be made in the folder: its file, or one being
// built under it, is there.
bool fileTaken(const QString& databaseFolder, const QString& dataYol);

// Why this workstation cannot make a new company's database in `databaseFolder` (a Turkish
// sentence naming what to fix), or nothing: no folder configured, no template, or, with a
// server, a template this workstation cannot reach under the server's path.
std::optional<QString> templateProblem(const QString& databaseFolder, const QString& configFile);

}  // namespace ortelan::admin
