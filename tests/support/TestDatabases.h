#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "db/Database.h"

namespace ortelan::test {

// Real databases for tests, built from the schema scripts. The company template and the
// registry are built once per test program and copied as files for every use, which is
// how the program itself makes a new company.
class TestDatabases {
  public:
    TestDatabases();

    QString folder() const { return dir_.path(); }
    // A fresh, empty company database (template content only) under a new file name.
    QString newCompany(const QString& name = QStringLiteral("TEST"));
    // A fresh registry with the DEMO company and user "1" (password "1234").
    QString newRegistry();
    // A fresh, empty company database at exactly `path`.
    static QString companyAt(const QString& path);

    // Builds the company template and the registry into `folder`, forced writes off.
    static void buildTemplates(const QString& folder);

    // A connected attachment to `path` (embedded, as the administrator).
    static std::unique_ptr<db::Database> connect(const QString& path);

  private:
    QTemporaryDir dir_;
    int counter_ = 0;
};

}  // namespace ortelan::test
