#pragma once

#include "db/DbError.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace ortelan::test {

// Runs `step` on the modal window that the next command opens; the window is closed
// afterwards whatever the step did, so a failing step cannot hang the test.
template <class Window>
void onModal(std::function<void(Window&)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<Window*>(modal);
        try {
            if (window) step(*window);
            else ADD_FAILURE() << "another window is modal";
        } catch (const db::DbError& e) {
            ADD_FAILURE() << qPrintable(e.message());
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->QDialog::done(QDialog::Rejected);
    });
}

}  // namespace ortelan::test
