#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

class QTextStream;

namespace ortelan::app {

// What `ortelan-report` is asked for: a printed document written to a file without a window.
struct ReportRequest {
    QString company, user, templateName, account, group, invoice, out;
    QDate from, to;
    bool help = false;
};

// Reads the arguments (the program's name left out); the Turkish reason when they are wrong.
std::variant<ReportRequest, QString> parseReportArguments(const QStringList& arguments);
QString reportUsage();

// Asks for the password when ORTELAN_SIFRE holds none; nothing when there is no one to ask.
using PasswordPrompt = std::function<std::optional<QString>()>;
// On the controlling terminal, without echo.
std::optional<QString> askPasswordOnTerminal();

// The whole command against a program folder (its Ayarlar/Db_Ayar.ini and Rapor/): logs in
// as the program does, fills the datasets the account list, the report filters, the ledger
// or the due list fill for the template, prints through the same engine into the file the
// extension of --out names. Messages go to `errors`. Returns the exit code: 0 when the file
// is written; otherwise no file is left (an older one stays as it was).
int runReportCommand(const QStringList& arguments, const QString& programFolder,
                     QTextStream& errors, const PasswordPrompt& askPassword);

}  // namespace ortelan::app
