/*
 * Answers the navigation requests of screens by opening the accounting, job, invoice and list
 * screens on the shared data module, with a copy of the screen context and the report access. The
 * constructor puts itself into its own copy of the context, and that copy is what the opened
 * screens receive. Most screens run modally and end inside the call. The invoice is a single
 * modeless window that deletes itself on close; `closeInvoice` and the destructor remove it before
 * the data module goes.
 */
#include "ProgramNavigator.h"

#include "accounts/TFrm_Cari_Kart.h"
#include "data/Frm_DataModule.h"
#include "invoicing/TFrm_Fatura.h"
#include "jobs/OpenJobCards.h"
#include "jobs/TFrm_Is_Karti_Rapor.h"
#include "movements/MruList.h"
#include "movements/OpenLedger.h"
#include "movements/TFrm_Mru.h"
#include "movements/TFrm_Notlar.h"

namespace ortelan::app {

namespace {

// The list editor knows its lists by number.
int listNumber(const QString& file) {
    // Lists are numbered from 1 to `kMruListCount`; a file that matches none gives 0.
    for (int list = 1; list <= movements::kMruListCount; ++list)
        if (movements::mruFileName(list) == file) return list;
    return 0;
}

}  // namespace

ProgramNavigator::ProgramNavigator(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                   reports::ReportAccess reports)
    : dm_(dm), context_(context), reports_(std::move(reports)) {
    context_.navigator = this;
}

// The window works on the data module and asks this navigator: it must not outlive either.
ProgramNavigator::~ProgramNavigator() { delete invoice_.data(); }

// The final return covers values outside the enumeration. `TemplateReports` is the only request
// this navigator refuses.
bool ProgramNavigator::offers(Request request) const {
    switch (request) {
        case Request::Ledger:
        case Request::AccountNotes:
        case Request::DefineAccount:
        case Request::Invoice:
        case Request::SuggestionLists:
        case Request::JobCards:
        case Request::JobReport:
            return true;
        case Request::TemplateReports:
            return false;
    }
    return false;
}

void ProgramNavigator::openLedger(QWidget* parent, const QVariant& accountId) {
    movements::openLedger(dm_, context_, reports_, accountId, parent);
}

void ProgramNavigator::showAccountNotes(QWidget* parent, db::Dataset& accounts) {
    // The notes window is titled by the current account's `UNVANI` field and runs modally.
    movements::TFrm_Notlar notes(dm_, movements::TFrm_Notlar::Mode::Account, accounts,
                                 accounts.value(QStringLiteral("UNVANI")).toString(), parent);
    notes.exec();
}

void ProgramNavigator::defineAccount(QWidget* parent) { accounts::defineNewAccount(parent, dm_); }

void ProgramNavigator::openJobCards(QWidget* parent, const QVariant& accountId) {
    jobs::openJobCards(dm_, context_, reports_, accountId, parent);
}

void ProgramNavigator::openJobReport(QWidget* parent, const QVariant&) {
    jobs::TFrm_Is_Karti_Rapor report(dm_, context_, reports_, parent);
    report.exec();
}

// A later call raises the invoice window that is already open instead of opening a second one.
void ProgramNavigator::openInvoice(QWidget* parent) {
    if (!invoice_) {
        invoice_ = new invoicing::TFrm_Fatura(dm_, context_, reports_, parent);
        invoice_->setAttribute(Qt::WA_DeleteOnClose);
        invoice_->show();
    }
    invoice_->raise();
    invoice_->activateWindow();
}

bool ProgramNavigator::closeInvoice() {
    if (!invoice_) return true;
    // When `leave()` refuses, the invoice stays open and the caller is told not to go on.
    if (!invoice_->leave()) return false;
    delete invoice_.data();  // now, not later: the data module may go next
    return true;
}

QStringList ProgramNavigator::suggestionList(const QString& file) {
    return movements::loadMruFile(context_.settingsFile(file));
}

void ProgramNavigator::saveSuggestionList(const QString& file, const QStringList& entries) {
    movements::saveMruFile(context_.settingsFile(file), entries);
}

QStringList ProgramNavigator::editSuggestionList(QWidget* parent, const QString& file) {
    {
        movements::TFrm_Mru editor(context_.programFolder + QStringLiteral("/Ayarlar"),
                                   listNumber(file), parent);
        editor.exec();
    }
    return suggestionList(file);
}

}  // namespace ortelan::app
