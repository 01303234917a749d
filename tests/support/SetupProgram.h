#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "data/Settings.h"

namespace ortelan::test {

// A program folder of its own, so the configuration the setup writes is the test's.
class SetupProgram {
  public:
    SetupProgram() {
        QFile::copy(ORTELAN_SETUP_PROGRAM, path());  // defined by the test target
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return folder_.filePath("ortelan-setup"); }
    QString config() const { return data::settings::configFile(folder_.path()); }

    struct Result {
        int exitCode;
        bool crashed;
        QString output;
    };
    Result run(const QStringList& arguments) const {
        QProcess p;
        p.start(path(), arguments);
        p.waitForFinished(300000);
        return {p.exitCode(), p.exitStatus() == QProcess::CrashExit,
                QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }

  private:
    QTemporaryDir folder_;
};

}  // namespace ortelan::test
