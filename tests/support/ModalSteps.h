#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "db/DbError.h"

namespace ortelan::test {

// Runs `step` on the modal window that the next command opens; the window is closed
// afterwards whatever the step did, so a failing step cannot hang the test.
template <class Window>
void onModal(std::function<void(Window&)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<Window*>(modal);
        try {
            if (window)
                step(*window);
            else
                ADD_FAILURE() << "another window is modal";
        } catch (const db::DbError& e) {
            ADD_FAILURE() << qPrintable(e.message());
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->QDialog::done(QDialog::Rejected);
    });
}

// The same for a window only its own commands may close: `close` ends it when the step
// leaves it open. The window is made the active one first, as a user's click would.
template <class Window>
void onModal(std::function<void(Window&)> step, std::function<void(Window&)> close) {
    QTimer::singleShot(0, [step, close] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "another window is modal";
            return;
        }
        QApplication::setActiveWindow(window);
        try {
            step(*window);
        } catch (const db::DbError& e) {
            ADD_FAILURE() << qPrintable(e.message());
        }
        if (window->isVisible()) close(*window);
    });
}

}  // namespace ortelan::test
