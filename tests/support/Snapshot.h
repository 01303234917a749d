#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace ortelan::test {

// With ORTELAN_SCREENSHOTS set to a folder, saves what a widget shows as NAME.png there,
// so the screens a test drives can be looked at afterwards.
inline void snapshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("ORTELAN_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QCoreApplication::sendPostedEvents();  // pending layouts first
    QCoreApplication::processEvents();
    widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

}  // namespace ortelan::test
