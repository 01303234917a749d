/*
 * Hashes and checks user passwords in libsodium's string format, which carries its own salt and
 * limits, so checking needs only the stored string. checkPassword verifies values with the
 * Argon2id prefix and compares any other stored value as plain text, marking a match for
 * rehashing. Both hashing and checking initialise libsodium once first.
 */
#include "PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace ortelan::data {

namespace {
void initSodium() {
    // Initialised once per process; if initialisation fails, ready stays false and every later
    // call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

QString hashPassword(const QString& password) {
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string is plain ASCII, so Latin-1 keeps it unchanged.
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(QStringLiteral("$argon2id$"));
}

PasswordCheck checkPassword(const QString& stored, const QString& typed) {
    // Plain-text values: needsRehash is set only on a match, so the caller rehashes just after a
    // successful login.
    if (!isPasswordHash(stored)) return {stored == typed, stored == typed};
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    const bool ok =
        crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    return {ok, false};
}

}  // namespace ortelan::data
