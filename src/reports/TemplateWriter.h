#pragma once

#include <QByteArray>
#include <QString>

#include "ReportTemplate.h"

namespace ortelan::reports {

// The XML of a template, in the form loadTemplate() reads back into the same model.
// Attributes that hold their default are left out, and an object's font only where it
// differs from the page's.
QByteArray templateXml(const ReportTemplate& report);

// Writes a template over `path` whole or not at all: until the new file is complete the old
// one stands, and then it is kept as `path`.bak (one copy, the previous one replaced).
// Throws TemplateError ("Dosya yazılamadı: ...") and leaves the old file as it was.
void saveTemplate(const ReportTemplate& report, const QString& path);

// Where saveTemplate() keeps the file it replaced.
QString backupPath(const QString& path);

}  // namespace ortelan::reports
