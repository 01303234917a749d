/*
 * Holds one Firebird attachment through the OO API. connect and create build a parameter block,
 * attach through the provider and keep the IAttachment; each engine call runs inside fb::call with
 * a throwing status wrapper. executeImmediate sends statement text converted to WIN1254, committed
 * or inside a caller's transaction. disconnect first signals, then asks every registered
 * AttachmentUser to release its handles, then detaches, because those handles die with the
 * attachment.
 */
#include "Database.h"

#include <ibase.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "FbClient.h"
#include "Transaction.h"
#include "Win1254.h"

namespace ortelan::db {

using namespace Firebird;

Database::Database(QObject* parent) : QObject(parent) {}

Database::~Database() {
    try {
        // disconnect can throw DbError; a destructor must not let it out.
        disconnect();
    } catch (const DbError&) {
        // Nothing sensible left to tell anyone at destruction time.
    }
}

void Database::setCredentials(const QString& user, const QString& password) {
    user_ = user;
    password_ = password;
}

QByteArray Database::buildDpb(bool forCreate) const {
    return fb::call([&](ThrowStatusWrapper* st) {
        fb::Owned<IXpbBuilder> dpb(fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
        // The path and these texts are UTF-8 whatever the locale says (a folder "Veri Ğüş"
        // under LANG=C would otherwise be read as ASCII and refused).
        dpb->insertTag(st, isc_dpb_utf8_filename);
        dpb->insertString(st, isc_dpb_user_name, user_.toUtf8().constData());
        dpb->insertString(st, isc_dpb_password, password_.toUtf8().constData());
        dpb->insertString(st, isc_dpb_lc_ctype, "WIN1254");
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        // Character set and page size are set only when the database is being created.
        if (forCreate) {
            dpb->insertString(st, isc_dpb_set_db_charset, "WIN1254");
            dpb->insertInt(st, isc_dpb_page_size, 8192);
        }
        return QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(st)),
                          dpb->getBufferLength(st));
    });
}

void Database::connect() {
    // Already attached: nothing happens and connected is not emitted again.
    if (attachment_) return;
    fb::prepareEmbeddedEngine();
    const QByteArray dpb = buildDpb(false);
    attachment_ = fb::call([&](ThrowStatusWrapper* st) {
        return fb::provider()->attachDatabase(st, QFile::encodeName(path_).constData(), dpb.size(),
                                              reinterpret_cast<const unsigned char*>(dpb.data()));
    });
    emit connected();
}

void Database::create() {
    if (attachment_) throw DbError(QStringLiteral("Veri tabanı zaten açık: %1").arg(path_));
    // A path holding a colon (a server path, or a drive-letter path) is not checked here; the
    // engine decides whether the file exists.
    if (!path_.contains(u':') && QFileInfo::exists(path_))
        throw DbError(QStringLiteral("Veri tabanı dosyası zaten var: %1").arg(path_));
    fb::prepareEmbeddedEngine();
    const QByteArray dpb = buildDpb(true);
    attachment_ = fb::call([&](ThrowStatusWrapper* st) {
        return fb::provider()->createDatabase(st, QFile::encodeName(path_).constData(), dpb.size(),
                                              reinterpret_cast<const unsigned char*>(dpb.data()));
    });
    // Turkish alphabetical order for ORDER BY; comparisons stay case-sensitive.
    executeImmediate(QStringLiteral("ALTER CHARACTER SET WIN1254 SET DEFAULT COLLATION PXW_TURK"));
    emit connected();
}

void Database::disconnect() {
    if (!attachment_) return;
    // Views hear of the disconnect while the attachment still works.
    emit aboutToDisconnect();
    // Copy: releasing may unregister users.
    const auto users = users_;
    for (AttachmentUser* u : users) u->releaseAttachment();
    // attachment_ is cleared before detaching, so isConnected() is false even when detach throws.
    fb::Owned<IAttachment> att(std::exchange(attachment_, nullptr));
    fb::call([&](ThrowStatusWrapper* st) { att->detach(st); });
    att.take();  // a detached attachment has released itself
}

IAttachment* Database::handle() {
    if (!attachment_) throw DbError(QStringLiteral("Veri tabanı bağlantısı açık değil."));
    return attachment_;
}

qint64 Database::oldestActiveTransaction() {
    IAttachment* att = handle();
    const unsigned char items[] = {isc_info_oldest_active, isc_info_end};
    unsigned char answer[32] = {};
    fb::call([&](ThrowStatusWrapper* st) {
        att->getInfo(st, sizeof items, items, sizeof answer, answer);
    });
    // The reply is the item byte, a two-byte little-endian length, then the value in little-endian
    // order; lengths of 1 to 8 bytes fit a qint64.
    const int length = answer[1] | answer[2] << 8;
    if (answer[0] != isc_info_oldest_active || length < 1 || length > 8)
        throw DbError(QStringLiteral("Veri tabanı en eski işlem numarasını vermedi."));
    qint64 value = 0;
    // Built from the highest byte down: bytes 0x39 0x30 with length 2 give 0x3039, that is 12345.
    for (int i = length - 1; i >= 0; --i) value = value << 8 | answer[3 + i];
    return value;
}

void Database::executeImmediate(const QString& sql) {
    IAttachment* att = handle();
    const QByteArray text = toWin1254(sql);
    fb::call([&](ThrowStatusWrapper* st) {
        // A transaction with no parameter block takes the engine's defaults; 3 is the SQL dialect.
        fb::Owned<ITransaction> tr(att->startTransaction(st, 0, nullptr));
        att->execute(st, tr.get(), text.size(), text.constData(), 3, nullptr, nullptr, nullptr,
                     nullptr);
        tr->commit(st);
        tr.take();  // a committed transaction has released itself
    });
}

void Database::executeImmediate(const QString& sql, Transaction& transaction) {
    IAttachment* att = handle();
    const QByteArray text = toWin1254(sql);
    // The caller's transaction is neither committed nor rolled back here.
    ITransaction* tr = transaction.handle();
    fb::call([&](ThrowStatusWrapper* st) {
        att->execute(st, tr, text.size(), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

void Database::addUser(AttachmentUser* user) { users_.push_back(user); }

void Database::removeUser(AttachmentUser* user) {
    // Erases every occurrence of the user; one that is not registered leaves the list unchanged.
    users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
}

void shutdownClient() {
    try {
        fb::call([](ThrowStatusWrapper* st) {
            // main calls this once, after run() has returned and every Database has been destroyed
            // along with it.
            fb::provider()->shutdown(st, 0, fb_shutrsn_app_stopped);
        });
    } catch (const DbError&) {
        // Too late to tell anyone.
    }
}

}  // namespace ortelan::db
