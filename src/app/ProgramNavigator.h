#pragma once

#include "reports/ReportAccess.h"
#include "ui/GridScreen.h"

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::app {

// The one place that knows which screen answers which request of another screen. The
// context it hands on carries itself, so a screen it opens can ask in turn.
class ProgramNavigator : public ui::Navigator {
public:
    ProgramNavigator(data::Frm_DataModule& dm, const ui::ScreenContext& context, reports::ReportAccess reports = {});

    const ui::ScreenContext& context() const { return context_; }

    bool offers(Request request) const override;
    void openLedger(QWidget* parent, const QVariant& accountId) override;
    void showAccountNotes(QWidget* parent, db::Dataset& accounts) override;
    void defineAccount(QWidget* parent) override;
    void openJobCards(QWidget* parent, const QVariant& accountId) override;
    // The report opens on all accounts, whichever the caller stood on.
    void openJobReport(QWidget* parent, const QVariant& accountId) override;

private:
    data::Frm_DataModule& dm_;
    ui::ScreenContext context_;
    reports::ReportAccess reports_;
};

}  // namespace ortelan::app
