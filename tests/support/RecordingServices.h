#pragma once

#include <QList>
#include <QUrl>
#include <deque>
#include <functional>

#include "ui/Desktop.h"
#include "ui/MessageService.h"

namespace ortelan::test {

// Answers message boxes from a queue (default: Yes/Ok) and keeps every box shown.
class RecordingMessages : public ui::MessageService {
  public:
    RecordingMessages() { ui::setMessageService(this); }
    ~RecordingMessages() override { ui::setMessageService(nullptr); }

    QList<ui::Message> shown;
    std::deque<ui::Answer> answers;
    QList<std::optional<QString>> inputs;  // nullopt: the user cancels
    QString nextFileName;
    std::function<void(const ui::Message&)> onShow;  // what the screen looks like under a box

    ui::Answer show(QWidget*, const ui::Message& m) override {
        shown << m;
        if (onShow) onShow(m);
        if (!answers.empty()) {
            const ui::Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return m.buttons == ui::MessageButtons::YesNo ? ui::Answer::Yes : ui::Answer::Ok;
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&,
                                 const QString& value) override {
        return inputs.isEmpty() ? std::optional<QString>(value) : inputs.takeFirst();
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return nextFileName;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return nextFileName;
    }

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

// Keeps every URL the program asked the desktop to open.
class RecordingDesktop : public ui::Desktop {
  public:
    RecordingDesktop() { ui::setDesktop(this); }
    ~RecordingDesktop() override { ui::setDesktop(nullptr); }
    QList<QUrl> opened;
    bool open(const QUrl& url) override {
        opened << url;
        return true;
    }
};

}  // namespace ortelan::test
