#pragma once

#include <QObject>
#include <QString>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace ortelan::db {

class Transaction;

// Something holding client handles that die with the attachment (statements,
// transactions): told before the attachment goes away.
class AttachmentUser {
  public:
    virtual ~AttachmentUser() = default;
    virtual void releaseAttachment() = 0;
};

// One attachment. A plain path opens the file through the embedded engine;
// "host:path" goes through a Firebird server. Always dialect 3, WIN1254.
class Database : public QObject {
    Q_OBJECT
  public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setPath(const QString& path) { path_ = path; }
    const QString& path() const { return path_; }
    void setCredentials(const QString& user, const QString& password);

    void connect();
    void disconnect();
    bool isConnected() const { return attachment_ != nullptr; }

    // Creates the database file (WIN1254, Turkish collation, 8 KB pages) and stays
    // connected to it. Refuses to touch an existing file.
    void create();

    // Runs one statement that returns no rows in a transaction of its own, committed.
    void executeImmediate(const QString& sql);
    // The same inside `transaction`, which stays open (parameters are not parsed: the
    // text may hold procedure bodies with :variables).
    void executeImmediate(const QString& sql, Transaction& transaction);

    Firebird::IAttachment* handle();
    // The oldest transaction still running on the database, from its header: anything
    // committed from now on carries this number or a higher one.
    qint64 oldestActiveTransaction();

    void addUser(AttachmentUser* user);
    void removeUser(AttachmentUser* user);

  signals:
    void connected();
    void aboutToDisconnect();

  private:
    QByteArray buildDpb(bool forCreate) const;

    QString path_;
    QString user_ = QStringLiteral("SYSDBA");
    QString password_;
    Firebird::IAttachment* attachment_ = nullptr;
    std::vector<AttachmentUser*> users_;
};

// Ends the client library's threads in order, once every attachment is closed; the last
// thing a program does with the database.
void shutdownClient();

}  // namespace ortelan::db
