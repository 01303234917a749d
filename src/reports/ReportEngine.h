#pragma once

#include <QHash>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>

#include "PreparedReport.h"
#include "ReportTemplate.h"
#include "TextLayout.h"

namespace ortelan::db {
class RowSource;
}

namespace ortelan::reports {

// Answers a variable the template does not define, by its name as written; an invalid
// QVariant when the program has no value for it.
using VariableProvider = std::function<QVariant(const QString& name)>;

class Layout;

// A report being laid out a slice at a time, so that a preview shows the first page while
// the rest are made and the program keeps answering. Everything runs on the caller's
// thread, between turns of its event loop. The sources are held meanwhile: a re-read
// asked for while the report walks them waits until the run is done or dropped.
// Dropping a run stops it and puts the sources' current rows back.
class ReportRun {
  public:
    ~ReportRun();

    // Lays out pages until the report is done or `slice` has passed (looked at between
    // rows); true when done. Throws TemplateError when an expression runs away.
    bool layOut(std::chrono::milliseconds slice);
    bool isDone() const;
    // How far through the rows of the outermost bands, from 0 to 1.
    double progress() const;
    // Pages that take no more bands; their page count is written once the run is done.
    int finishedPages() const;
    const PreparedReport& report() const;
    PreparedReport takeReport();

  private:
    friend class ReportEngine;
    explicit ReportRun(std::unique_ptr<Layout> layout);
    std::unique_ptr<Layout> layout_;
};

// Lays a template out over the attached row sources into prepared pages. It shows nothing;
// a faulty expression prints its text and the error in place of its value.
class ReportEngine {
  public:
    ReportEngine(const ReportTemplate& report, QString templateFolder = {});

    // Names are compared without regard to letter case; an unattached name has no rows.
    void setSource(const QString& name, db::RowSource* source);
    void setVariables(VariableProvider provider) { variables_ = std::move(provider); }

    PreparedReport prepare();
    // A run of its own over a copy of the template, the sources and the variables.
    std::unique_ptr<ReportRun> start() const;

  private:
    const ReportTemplate& report_;
    QString folder_;
    QHash<QString, db::RowSource*> sources_;
    VariableProvider variables_;
};

}  // namespace ortelan::reports
