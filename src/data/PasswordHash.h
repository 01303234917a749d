#pragma once

#include <QString>

namespace ortelan::data {

// User passwords are kept as Argon2id hash strings. A stored value that is not such a
// string comes from an older registry: it is compared as typed, and the caller replaces
// it with its hash after that successful login.
struct PasswordCheck {
    bool matches = false;
    bool needsRehash = false;
};

QString hashPassword(const QString& password);
bool isPasswordHash(const QString& stored);
PasswordCheck checkPassword(const QString& stored, const QString& typed);

}  // namespace ortelan::data
