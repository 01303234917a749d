/*
 * Gives the program one Desktop. It is a process-wide object that passes each URL to
 * QDesktopServices, unless a replacement set through setDesktop is in place.
 */
#include "Desktop.h"

#include <QDesktopServices>

namespace ortelan::ui {

namespace {
class SystemDesktop : public Desktop {
  public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};
// Not owned here: whoever sets a replacement keeps it alive until it is replaced or reset.
Desktop* current = nullptr;
}  // namespace

Desktop& desktop() {
    static SystemDesktop system;
    return current ? *current : system;
}

void setDesktop(Desktop* replacement) { current = replacement; }

}  // namespace ortelan::ui
