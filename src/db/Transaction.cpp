/*
 * Transaction starts a Firebird transaction on its Database's attachment when first used, and
 * stays registered with the database as a user for as long as it exists. commit and rollback end
 * the current transaction and clear the handle, so the next call to handle starts a new one.
 * Savepoint sets a uniquely named savepoint inside a transaction when constructed and, unless
 * release succeeded, rolls back to it when destroyed; both kinds of rollback are counted in the
 * transaction's undos_.
 */
#include "Transaction.h"

#include <ibase.h>

#include <QDebug>

#include "FbClient.h"
#include "Query.h"

namespace ortelan::db {

using namespace Firebird;

Transaction::Transaction(Database* database) : database_(database) { database_->addUser(this); }

Transaction::~Transaction() {
    releaseAttachment();
    database_->removeUser(this);
}

// Started only on first use: writable, read committed with record versions, and failing at once
// instead of waiting on a lock.
ITransaction* Transaction::handle() {
    if (handle_) return handle_;
    IAttachment* att = database_->handle();
    handle_ = fb::call([&](ThrowStatusWrapper* st) {
        fb::Owned<IXpbBuilder> tpb(fb::util()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(st, isc_tpb_write);
        tpb->insertTag(st, isc_tpb_nowait);
        tpb->insertTag(st, isc_tpb_read_committed);
        tpb->insertTag(st, isc_tpb_rec_version);
        return att->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
    });
    return handle_;
}

void Transaction::commit() {
    // Without a started transaction there is nothing to commit.
    if (!handle_) return;
    fb::call([&](ThrowStatusWrapper* st) { handle_->commit(st); });
    handle_ = nullptr;  // a successful commit releases the interface
}

void Transaction::rollback() {
    if (!handle_) return;
    // undos_ is increased before the call, so a rollback that fails is counted as well.
    ++undos_;
    fb::call([&](ThrowStatusWrapper* st) { handle_->rollback(st); });
    handle_ = nullptr;
}

void Transaction::releaseAttachment() {
    // Work not committed before a disconnect is given up, never saved behind the user's back.
    try {
        rollback();
    } catch (const DbError&) {
        // When rollback throws, the handle is still set, so the interface is released here and
        // cleared.
        if (handle_) handle_->release();
        handle_ = nullptr;
    }
}

Savepoint::Savepoint(Transaction& transaction) : transaction_(transaction) {
    // A counter shared by every savepoint keeps the names distinct, including those of nested
    // savepoints.
    static int counter = 0;
    name_ = QStringLiteral("ORTELAN_SP_%1").arg(++counter);
    run(QStringLiteral("SAVEPOINT ") + name_);
}

Savepoint::~Savepoint() {
    if (!open_) return;
    ++transaction_.undos_;
    try {
        run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
    } catch (const DbError& e) {
        // The transaction itself is gone then; what it held is undone with it.
        qWarning().noquote() << "savepoint" << name_ << e.message();
    }
}

void Savepoint::release() {
    run(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    // open_ becomes false only after a successful release; if run throws, the destructor still
    // rolls back.
    open_ = false;
}

void Savepoint::run(const QString& sql) {
    Query q(&transaction_);
    q.setSql(sql);
    q.execute();
}

}  // namespace ortelan::db
