#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "admin/RegistryScreen.h"
#include "data/Frm_DataModule_Firma.h"
#include "data/IniFile.h"
#include "data/Settings.h"

namespace ortelan::test {

// A database folder with the registry (company DEMO, user "1" with password "1234"), a
// program folder whose configuration names it, and the registry module open on it.
class AdminTest : public ::testing::Test {
  protected:
    TestDatabases dbs;
    QTemporaryDir program;
    RecordingMessages messages;
    data::Frm_DataModule_Firma registry;

    void SetUp() override {
        dbs.newRegistry();
        configure(dbs.folder());
        registry.openRegistry(dbs.folder(), QStringLiteral("masterkey"));
    }

    QString config() const { return data::settings::configFile(program.path()); }
    void configure(const QString& databaseFolder) {
        data::IniFile::write(config(), data::settings::kSection, data::settings::kFolderKey,
                             databaseFolder);
    }

    // What another workstation sees: committed rows only.
    QVariant committed(const QString& sql) const {
        auto other = TestDatabases::connect(data::settings::registryPath(dbs.folder()));
        db::Transaction tr(other.get());
        return scalar(tr, sql);
    }
    void registrySql(const QString& sql) const {
        auto other = TestDatabases::connect(data::settings::registryPath(dbs.folder()));
        db::Transaction tr(other.get());
        exec(tr, sql);
        tr.commit();
    }

    // Types into a row of the property list and confirms with Enter, as a user does.
    static void type(admin::RegistryScreen& screen, const QString& field, const QString& text) {
        QWidget* editor = screen.properties()->editor(field);
        ASSERT_NE(editor, nullptr) << qPrintable(field);
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr) << qPrintable(field);
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    static void run(admin::RegistryScreen& screen, admin::RegistryScreen::Command id) {
        QAction* command = screen.command(id);
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
    }
};

}  // namespace ortelan::test
