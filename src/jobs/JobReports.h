#pragma once

#include <QDate>
#include <QString>

#include "reports/ReportAccess.h"

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::jobs {

inline const QString kJobCardsTemplate = QStringLiteral("Is_Karti.fr3");
inline const QString kJobReportTemplate = QStringLiteral("Is_Karti_Rapor.fr3");

// What the job report is asked for; an empty field asks nothing of its column.
struct JobReportFilter {
    QDate first{}, last{};
    QString account{}, plate{}, worksite{}, work{}, material{}, supplier{};
    QString code1{}, code2{}, code3{};
};

// The job report's statement: every job card with the names of its account, machine,
// work type, worksite, material and supplier (jobs without one of them are listed too),
// narrowed by the filled fields, ordered by account and date. What was typed travels as
// parameters only; a single date bounds the range on its own side.
struct JobReportQuery {
    QString sql;
    reports::Params params;
};
JobReportQuery jobReportQuery(const JobReportFilter& filter);

// Runs it into Tbl_Is_Karti_Rapor.
void runJobReport(data::Frm_DataModule& dm, const JobReportFilter& filter);

// "Yazdır" of the job cards: the account (Tbl_Is_Karti_Cari) over its jobs as the grid
// shows them (Tbl_Is_Karti, unsaved rows and the filter included).
void printJobCards(QWidget* parent, data::Frm_DataModule& dm, const reports::ReportAccess& access);
// "Yazdır" of the job report: the rows of its last run.
void printJobReport(QWidget* parent, data::Frm_DataModule& dm, const reports::ReportAccess& access);

}  // namespace ortelan::jobs
