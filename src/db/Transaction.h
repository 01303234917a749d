#pragma once

#include "Database.h"

namespace Firebird {
class ITransaction;
}

namespace ortelan::db {

// A read-committed, record-version, nowait, read-write transaction, started on first
// use. The "retaining" calls end the transaction and let the next use start a fresh
// one: datasets hold their rows in memory, so nothing depends on the retained context,
// and a transaction kept open for days would hold back the server's garbage collection.
class Transaction : public AttachmentUser {
  public:
    explicit Transaction(Database* database);
    ~Transaction() override;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database* database() const { return database_; }
    bool isActive() const { return handle_ != nullptr; }
    Firebird::ITransaction* handle();  // starts the transaction if needed

    void commit();
    void rollback();
    void commitRetaining() { commit(); }
    void rollbackRetaining() { rollback(); }
    // How often work of this transaction was undone (a rollback, a savepoint given up):
    // rows read since may have gone back to versions older than they were read in.
    quint64 undoCount() const { return undos_; }

    void releaseAttachment() override;

  private:
    friend class Savepoint;

    Database* database_;
    Firebird::ITransaction* handle_ = nullptr;
    quint64 undos_ = 0;
};

// A savepoint in a transaction, undone as a whole unless released: a write of many rows
// (a plan, the locking of saved rows) leaves nothing of itself behind when it fails half
// way, and the rest of the transaction's pending work stays as it was.
class Savepoint {
  public:
    explicit Savepoint(Transaction& transaction);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

  private:
    void run(const QString& sql);

    Transaction& transaction_;
    QString name_;
    bool open_ = true;
};

}  // namespace ortelan::db
