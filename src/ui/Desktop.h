#pragma once

#include <QUrl>

namespace ortelan::ui {

// Hands documents, folders, web pages and mail links to the desktop's own programs.
// Replaceable so tests can see what would have been opened.
class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual bool open(const QUrl& url) = 0;
};

Desktop& desktop();
void setDesktop(Desktop* replacement);  // nullptr restores the real desktop

}  // namespace ortelan::ui
