#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include "Database.h"
#include "DbError.h"

namespace Firebird {
class IEvents;
}

namespace ortelan::db {

// Listens for named database events. The client calls back on its own thread; the
// counts are handed to the thread this object lives on (the GUI thread), compared there,
// and the registration is queued again after each delivery. Events arrive only after
// the posting transaction commits.
class EventListener : public QObject, public AttachmentUser {
    Q_OBJECT
  public:
    EventListener(Database* database, const QStringList& names, QObject* parent = nullptr);
    ~EventListener() override;

    void start();
    void stop();
    bool isActive() const { return callback_ != nullptr; }
    // The first callback has set the baseline counts: commits from now on are heard.
    bool isListening() const { return callback_ && baselineSeen_; }

    void releaseAttachment() override { stop(); }

  signals:
    void eventReceived(const QString& name);
    // Listening ended by itself (the connection broke while queueing again); start()
    // may try again. Nothing is thrown from a delivery: it runs from the event loop.
    void stopped(const ortelan::db::DbError& error);

  private:
    class Callback;

    void deliver(const QByteArray& counts, quint64 generation);
    void queue();

    Database* database_;
    QStringList names_;
    QByteArray block_;  // the event parameter block with the last counts seen
    Callback* callback_ = nullptr;
    Firebird::IEvents* events_ = nullptr;
    bool baselineSeen_ = false;
    quint64 generation_ = 0;
};

}  // namespace ortelan::db
