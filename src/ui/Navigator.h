#pragma once

#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace ortelan::db {
class Dataset;
}

namespace ortelan::ui {

// What one screen asks of another without knowing which screen answers: the program
// (src/app) decides, so the screen folders include nothing of each other. A request whose
// screen is not part of this version is not offered, and the command that would make it
// is shown disabled. Every request returns when the screen it opened has closed, but for
// the invoice window, which stays open beside the others.
class Navigator {
  public:
    enum class Request {
        Ledger,
        AccountNotes,
        DefineAccount,
        JobCards,
        JobReport,
        Invoice,
        SuggestionLists,
        TemplateReports
    };

    virtual ~Navigator() = default;
    virtual bool offers(Request request) const = 0;

    // The ledger of one account; an account that is not there is refused with a message.
    virtual void openLedger(QWidget* parent, const QVariant& accountId) = 0;
    // The notes of the current row of a list of accounts (its ID and UNVANI).
    virtual void showAccountNotes(QWidget* parent, db::Dataset& accounts) = 0;
    // A new account through its card.
    virtual void defineAccount(QWidget* parent) = 0;
    virtual void openJobCards(QWidget* parent, const QVariant& accountId) = 0;
    virtual void openJobReport(QWidget* parent, const QVariant& accountId) = 0;
    // The sales invoice window, shown beside the others; asked again, the open one comes to
    // the front.
    virtual void openInvoice(QWidget* parent) = 0;
    // The suggestion list kept in Ayarlar/`file`: its entries, written back, and edited in
    // the list editor (the entries the file holds afterwards).
    virtual QStringList suggestionList(const QString& file) = 0;
    virtual void saveSuggestionList(const QString& file, const QStringList& entries) = 0;
    virtual QStringList editSuggestionList(QWidget* parent, const QString& file) = 0;
    // The template report launcher.
    virtual void openTemplateReports(QWidget* parent) = 0;
};

// Runs `open` (a screen that may change what `list` shows) and reads the list again
// afterwards, keeping its filter, on the same row number (the last row when fewer remain).
void rereadKeepingRow(db::Dataset& list, const std::function<void()>& open);

}  // namespace ortelan::ui
