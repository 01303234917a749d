#pragma once

#include <QPointer>

#include "invoicing/TFrm_Fatura.h"
#include "reports/ReportAccess.h"
#include "ui/GridScreen.h"

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::app {

// The one place that knows which screen answers which request of another screen. The
// context it hands on carries itself, so a screen it opens can ask in turn. It lives as
// long as the login: the invoice window it opened stays open beside the other screens.
class ProgramNavigator : public ui::Navigator {
  public:
    ProgramNavigator(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                     reports::ReportAccess reports = {});
    ~ProgramNavigator() override;

    const ui::ScreenContext& context() const { return context_; }

    bool offers(Request request) const override;
    void openLedger(QWidget* parent, const QVariant& accountId) override;
    void showAccountNotes(QWidget* parent, db::Dataset& accounts) override;
    void defineAccount(QWidget* parent) override;
    void openJobCards(QWidget* parent, const QVariant& accountId) override;
    // The report opens on all accounts, whichever the caller stood on.
    void openJobReport(QWidget* parent, const QVariant& accountId) override;
    void openInvoice(QWidget* parent) override;
    QStringList suggestionList(const QString& file) override;
    void saveSuggestionList(const QString& file, const QStringList& entries) override;
    QStringList editSuggestionList(QWidget* parent, const QString& file) override;
    // The template report launcher is not part of this version: never offered.
    void openTemplateReports(QWidget*) override {}

    invoicing::TFrm_Fatura* invoiceWindow() const { return invoice_; }
    // Before the company changes or the program ends: the invoice window closes, asking
    // about unsaved work. False when it stays open (its save failed).
    bool closeInvoice();

  private:
    data::Frm_DataModule& dm_;
    ui::ScreenContext context_;
    reports::ReportAccess reports_;
    QPointer<invoicing::TFrm_Fatura> invoice_;
};

}  // namespace ortelan::app
