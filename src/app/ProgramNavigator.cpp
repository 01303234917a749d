#include "ProgramNavigator.h"

#include "accounts/TFrm_Cari_Kart.h"
#include "data/Frm_DataModule.h"
#include "jobs/OpenJobCards.h"
#include "jobs/TFrm_Is_Karti_Rapor.h"
#include "movements/OpenLedger.h"
#include "movements/TFrm_Notlar.h"

namespace ortelan::app {

ProgramNavigator::ProgramNavigator(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                   reports::ReportAccess reports)
    : dm_(dm), context_(context), reports_(std::move(reports)) {
    context_.navigator = this;
}

bool ProgramNavigator::offers(Request request) const {
    switch (request) {
        case Request::Ledger:
        case Request::AccountNotes:
        case Request::DefineAccount:
        case Request::JobCards:
        case Request::JobReport: return true;
    }
    return false;
}

void ProgramNavigator::openLedger(QWidget* parent, const QVariant& accountId) {
    movements::openLedger(dm_, context_, reports_, accountId, parent);
}

void ProgramNavigator::showAccountNotes(QWidget* parent, db::Dataset& accounts) {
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

}  // namespace ortelan::app
