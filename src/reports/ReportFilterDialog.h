#pragma once

#include <QDate>
#include <QDialog>

#include "ReportAccess.h"
#include "ui/PropertyGrid.h"

class QPushButton;

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::reports {

// The frame the account report filters share: "Cari Hareket Filtre", a list of fields,
// "İ&ptal" and "&Raporla". Enter walks the fields; Enter or Down in the last one goes to
// "&Raporla". A report that fails leaves the window open with what was typed.
class ReportFilterDialog : public QDialog {
    Q_OBJECT
  public:
    ui::PropertyGrid* fields() const { return fields_; }
    QPushButton* reportButton() const { return report_; }
    QPushButton* cancelButton() const { return cancel_; }
    int kind() const { return kind_; }  // set by the menu item that opened the window

    // "&Raporla": builds the report datasets, previews, closes them and the window.
    void report();

  protected:
    ReportFilterDialog(data::Frm_DataModule& dm, const ReportAccess& access, int kind,
                       std::vector<ui::PropertyRow> rows, const QString& lastField,
                       QWidget* parent);

    // Fills the datasets and previews; false when a field stopped it (already said).
    virtual bool run() = 0;
    // Tells the report module whether this window answers the filter dates.
    virtual void markOpen(bool open) = 0;

    // A date field: invalid when blank; a date that does not exist is refused with a
    // warning and the focus goes to it.
    bool readDate(const QString& field, QDate& date);
    // The date a field holds for the report's variables: none when blank or not a date.
    QVariant dateValue(const QString& field) const;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    data::Frm_DataModule& dm_;
    ReportAccess access_;

  private:
    int kind_;
    ui::PropertyGrid* fields_ = nullptr;
    QPushButton* report_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// A date row of the filters: typed as dd.MM.yyyy, blank means no date.
ui::PropertyRow filterDateRow(const QString& caption, const QString& field);

}  // namespace ortelan::reports
