#pragma once

// Starts the program (the termination driver) in one state, sends it a signal and
// reports how it ended. Shared by the embedded and the server tests.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <csignal>

namespace ortelan::test {

struct TerminationOutcome {
    bool ready = false;   // reached the state
    bool exited = false;  // ended on its own after the signal
    bool crashed = false;
    int exitCode = -1;
    qint64 pid = 0;
    qint64 millisecondsToExit = -1;
    QString output;
};

inline QString stateName(const char* state, int signal) {
    return QString("%1 / %2").arg(state, signal == SIGTERM ? "SIGTERM" : "SIGINT");
}

// Generous limits: the machine may be busy with other builds; the program itself needs
// well under a second.
inline TerminationOutcome runAndSignal(const QString& driver, const QString& programFolder,
                                       const char* state, int signal, int secondsToExit = 10) {
    TerminationOutcome out;
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(driver, {programFolder, QString::fromLatin1(state)});
    if (!program.waitForStarted(60000)) return out;
    out.pid = program.processId();
    QElapsedTimer waited;
    waited.start();
    QByteArray stdoutText;
    while (!stdoutText.contains("READY") && program.state() == QProcess::Running &&
           waited.elapsed() < 120000) {
        program.waitForReadyRead(500);
        stdoutText += program.readAllStandardOutput();
    }
    out.ready = stdoutText.contains("READY");
    if (out.ready) {
        QElapsedTimer exiting;
        exiting.start();
        ::kill(pid_t(out.pid), signal);
        out.exited = program.waitForFinished(secondsToExit * 1000);
        out.millisecondsToExit = exiting.elapsed();
    }
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(30000);
        out.exited = false;
    }
    out.crashed = program.exitStatus() == QProcess::CrashExit;
    out.exitCode = program.exitCode();
    out.output = QString::fromLocal8Bit(stdoutText + program.readAllStandardOutput() +
                                        program.readAllStandardError());
    return out;
}

// Runs the program into `state`, signals it and checks that it ended by itself, promptly
// and without crashing. Returns its process id, 0 when it never reached the state.
inline qint64 expectSignalEndsIt(const QString& driver, const QString& programFolder,
                                 const char* state, int signal) {
    const TerminationOutcome out = runAndSignal(driver, programFolder, state, signal);
    EXPECT_TRUE(out.ready) << "never reached the state\n" << qPrintable(out.output);
    if (!out.ready) return 0;
    EXPECT_TRUE(out.exited) << "still running after the signal\n" << qPrintable(out.output);
    EXPECT_FALSE(out.crashed) << qPrintable(out.output);
    EXPECT_EQ(out.exitCode, 0) << qPrintable(out.output);
    return out.pid;
}

}  // namespace ortelan::test
