#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "RecordingServices.h"
#include "TestDatabases.h"
#include "app/ProgramNavigator.h"
#include "data/Frm_DataModule.h"
#include "ui/GridScreen.h"

namespace ortelan::test {

// A company database of its own, a program folder and recorded messages, for the
// screens of one company; the test fills the database before it connects `dm`.
class CompanyScreenTest : public ::testing::Test {
  protected:
    TestDatabases dbs;
    QString path = dbs.newCompany();
    QTemporaryDir program;
    RecordingMessages messages;
    data::Frm_DataModule dm;
    app::ProgramNavigator navigator{dm,
                                    {QStringLiteral("DEMO"), QStringLiteral("1"), program.path()}};
    const ui::ScreenContext& context = navigator.context();
};

}  // namespace ortelan::test
