// The program exactly as main() runs it, driven into one state, which it announces with a
// line "READY" on standard output. Then it waits for whatever the test sends it.
// ORTELAN_SCREENSHOT=file.png grabs the screen at that moment.
//   termination_driver PROGRAM_FOLDER login|logged-in|modal|startup-error

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/Commands.h"
#include "app/LoginPanel.h"
#include "app/Program.h"
#include "app/TFRMANAFORM.h"
#include "data/Frm_DataModule_Firma.h"
#include "ui/Application.h"

using namespace ortelan;

int main(int argc, char** argv) {
    ui::Application::blockTerminationSignals();
    if (argc < 3) return 2;
    const QString programFolder = QString::fromLocal8Bit(argv[1]);
    const QString state = QString::fromLatin1(argv[2]);
    return app::runProgram(argc, argv, programFolder, [state](app::TFRMANAFORM& window) {
        auto* poll = new QTimer(&window);
        QObject::connect(
            poll, &QTimer::timeout, &window,
            [&window, poll, state, loginSent = false, exitAsked = false]() mutable {
                const bool boxOpen = QApplication::activeModalWidget() != nullptr;
                bool ready = false;
                if (state == u"startup-error") {
                    ready = boxOpen;  // the box shown by the first-show work
                } else if (window.hasStarted() && !boxOpen) {
                    if (state == u"login") {
                        ready = window.registry()->IBDatabase.isConnected();
                    } else if (!window.isLoggedIn()) {
                        if (!loginSent) {
                            loginSent = true;
                            window.loginPanel()->companyBox()->setEditText(QStringLiteral("DEMO"));
                            window.loginPanel()->userBox()->setText(QStringLiteral("1"));
                            window.loginPanel()->passwordBox()->setText(QStringLiteral("1234"));
                            // The question about today's due items is answered No.
                            QTimer::singleShot(0, &window, [] {
                                if (auto* box = qobject_cast<QMessageBox*>(
                                        QApplication::activeModalWidget()))
                                    box->escapeButton()->click();
                            });
                            window.loginPanel()->okButton()->click();
                        }
                    } else if (state == u"logged-in") {
                        ready = true;
                    } else if (state == u"modal" && !exitAsked) {
                        exitAsked = true;
                        // "Programdan çıkmak istiyor musunuz ?" waits for an answer in its own
                        // loop.
                        QTimer::singleShot(0, &window, [&window] {
                            window.commands()->action(app::ProgramdanCikis)->trigger();
                        });
                    }
                } else if (state == u"modal" && boxOpen && window.isLoggedIn()) {
                    ready = true;
                }
                if (!ready) return;
                poll->stop();
                // Under Xvfb, a picture of the whole screen for a person to look at.
                if (const QString shot = qEnvironmentVariable("ORTELAN_SCREENSHOT");
                    !shot.isEmpty()) {
                    QApplication::processEvents();
                    QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
                    std::printf("window %dx%d+%d+%d, minimum %dx%d\n",
                                window.frameGeometry().width(), window.frameGeometry().height(),
                                window.x(), window.y(), window.minimumSizeHint().width(),
                                window.minimumSizeHint().height());
                }
                std::printf("READY\n");
                std::fflush(stdout);
            });
        poll->start(20);
    });
}
