#pragma once

#include <QHash>
#include <QVariant>
#include <functional>

#include "PreparedReport.h"
#include "ReportTemplate.h"

namespace ortelan::db {
class RowSource;
}

namespace ortelan::reports {

// Answers a variable the template does not define, by its name as written; an invalid
// QVariant when the program has no value for it.
using VariableProvider = std::function<QVariant(const QString& name)>;

// Lays a template out over the attached row sources into prepared pages. It shows nothing
// and keeps nothing between runs; a faulty expression prints its text and the error in
// place of its value.
class ReportEngine {
  public:
    ReportEngine(const ReportTemplate& report, QString templateFolder = {});

    // Names are compared without regard to letter case; an unattached name has no rows.
    void setSource(const QString& name, db::RowSource* source);
    void setVariables(VariableProvider provider) { variables_ = std::move(provider); }

    PreparedReport prepare();

  private:
    const ReportTemplate& report_;
    QString folder_;
    QHash<QString, db::RowSource*> sources_;
    VariableProvider variables_;
};

// How tall a wrapped text of this font is in a box `width` millimetres wide.
double measureTextHeight(const QFont& font, double width, const QString& text);

}  // namespace ortelan::reports
