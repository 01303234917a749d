/*
 * Listens for named database events through the Firebird client's asynchronous event API. start
 * builds an event block and queues a Callback. The engine calls back on its own thread, and the
 * Callback forwards the counts to the listener's thread by a queued call. deliver compares the new
 * counts with the old ones, emits a signal for each name whose count rose, and queues again with
 * the returned block as the new baseline. A generation number and detach() keep late callbacks
 * from a stopped or restarted listener from reaching the owner.
 */
#include "EventListener.h"

#include <QMutex>
#include <atomic>

#include "FbClient.h"
#include "Win1254.h"

namespace ortelan::db {

using namespace Firebird;

namespace {

QByteArray eventBlock(const QStringList& names) {
    // The block is a version byte, then for each name: a length byte, the name in Windows-1254,
    // and a four-byte count starting at zero.
    QByteArray block(1, char(1));  // EPB version 1
    for (const QString& name : names) {
        const QByteArray bytes = toWin1254(name);
        block.append(char(bytes.size()));
        block.append(bytes);
        block.append(4, '\0');
    }
    return block;
}

// The count that follows each name, in order.
std::vector<quint32> countsOf(const QByteArray& block) {
    std::vector<quint32> counts;
    // Starts at 1, past the version byte, and reads each count little-endian. Example: bytes 01 03
    // 'A' 'B' 'C' 05 00 00 00 give {5}. A truncated entry ends the walk.
    for (qsizetype i = 1; i < block.size();) {
        const auto len = static_cast<unsigned char>(block[i]);
        const qsizetype at = i + 1 + len;
        if (at + 4 > block.size()) break;
        const auto* p = reinterpret_cast<const unsigned char*>(block.constData() + at);
        counts.push_back(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 |
                         quint32(p[3]) << 24);
        i = at + 4;
    }
    return counts;
}

}  // namespace

class EventListener::Callback : public IEventCallbackImpl<Callback, ThrowStatusWrapper> {
  public:
    Callback(EventListener* owner, quint64 generation) : owner_(owner), generation_(generation) {}

    // The count starts at 1, for the listener's own reference, which stop() releases.
    void addRef() override { ++refs_; }
    int release() override {
        if (--refs_ == 0) {
            delete this;
            return 0;
        }
        return 1;
    }

    void eventCallbackFunction(unsigned length, const unsigned char* events) override {
        if (length == 0 || !events) return;  // cancel/release may call back empty
        const QByteArray counts(reinterpret_cast<const char*>(events), length);
        // Holding the mutex keeps detach() from clearing owner_ between the check and the posted
        // call.
        QMutexLocker lock(&mutex_);
        if (!owner_) return;
        // The owner is the context object: if it dies first, Qt drops the call.
        EventListener* owner = owner_;
        const quint64 generation = generation_;
        // The generation captured here lets deliver ignore calls posted before a restart.
        QMetaObject::invokeMethod(
            owner, [owner, counts, generation] { owner->deliver(counts, generation); },
            Qt::QueuedConnection);
    }

    void detach() {
        QMutexLocker lock(&mutex_);
        owner_ = nullptr;
    }

  private:
    std::atomic<int> refs_{1};
    QMutex mutex_;
    EventListener* owner_;
    quint64 generation_;
};

EventListener::EventListener(Database* database, const QStringList& names, QObject* parent)
    : QObject(parent), database_(database), names_(names) {
    database_->addUser(this);
}

EventListener::~EventListener() {
    stop();
    database_->removeUser(this);
}

void EventListener::start() {
    // Calling start while already listening does nothing.
    if (callback_) return;
    block_ = eventBlock(names_);
    // The first delivery only sets the baseline and fires nothing. Compared with the zeros of a
    // fresh block, it would report every name.
    baselineSeen_ = false;
    // The new generation makes calls still queued from an earlier callback be ignored.
    callback_ = new Callback(this, ++generation_);
    try {
        queue();
    } catch (...) {
        callback_->detach();
        callback_->release();
        callback_ = nullptr;
        throw;
    }
}

void EventListener::queue() {
    IAttachment* att = database_->handle();
    events_ = fb::call([&](ThrowStatusWrapper* st) {
        return att->queEvents(st, callback_, unsigned(block_.size()),
                              reinterpret_cast<const unsigned char*>(block_.constData()));
    });
}

void EventListener::stop() {
    if (!callback_) return;
    callback_->detach();
    // events_ is cleared before cancelling, so a later stop finds nothing to cancel again.
    if (IEvents* ev = std::exchange(events_, nullptr)) {
        try {
            fb::call([&](ThrowStatusWrapper* st) { ev->cancel(st); });
        } catch (const DbError&) {
            ev->release();  // the attachment is already gone
        }
    }
    // Drops the listener's own reference. The engine may still hold one, but detach has already
    // cut it off from the owner.
    callback_->release();
    callback_ = nullptr;
}

void EventListener::deliver(const QByteArray& counts, quint64 generation) {
    // Stale calls are dropped: the listener has stopped, or the call is from an older generation.
    if (!callback_ || generation != generation_) return;
    const std::vector<quint32> before = countsOf(block_);
    const std::vector<quint32> after = countsOf(counts);
    QStringList fired;
    if (baselineSeen_) {
        // Counts are compared position by position, and a name fires once however far its count
        // rose. Example: 3 to 5 fires once.
        for (size_t i = 0; i < after.size() && i < before.size() && i < size_t(names_.size()); ++i)
            if (after[i] > before[i]) fired << names_[qsizetype(i)];
    }
    baselineSeen_ = true;
    // The returned block becomes the next request, so the engine calls back only when counts move
    // past it.
    block_ = counts;
    if (events_) {
        events_->release();
        events_ = nullptr;
    }
    try {
        queue();
    } catch (const DbError& e) {
        stop();  // not listening any more, and saying so: start() can try again
        emit stopped(e);
    }
    // Signals are emitted after re-queueing, so events raised while slots run are still caught.
    // Names that fired are reported even when re-queueing failed.
    for (const QString& name : fired) emit eventReceived(name);
}

}  // namespace ortelan::db
