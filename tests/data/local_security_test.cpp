// What other users of the machine must not get: the administrator's password in the
// configuration file, and the engine's lock folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/Settings.h"
#include "db/FbClient.h"

using namespace ortelan;

namespace {
// Uses lstat, so for a symbolic link this reports the link itself and not its target. The mask
// keeps the permission bits plus setuid, setgid and sticky.
mode_t modeOf(const QString& path) {
    struct stat info {};
    // On failure the expectation is recorded and `info` stays zeroed, so the returned mode is 0.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777;
}
}  // namespace

TEST(LocalSecurity, ConfigurationFileIsReadableByItsOwnerOnly) {
    QTemporaryDir program;
    const QString config = data::settings::configFile(program.path());
    ASSERT_TRUE(data::settings::writeSetting(config, data::settings::kFolderKey, "/srv/ortelan"));
    // The first write creates the file with owner read and write only.
    EXPECT_EQ(modeOf(config), 0600u);

    // A file an editor left open to everyone is closed again by the next write.
    ASSERT_TRUE(
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // Writing a different key must reset the mode that was widened just above to 0600, while
    // keeping the earlier folder key.
    ASSERT_TRUE(data::settings::writeSetting(config, data::settings::kAdminPasswordKey, "gizli"));
    EXPECT_EQ(modeOf(config), 0600u);
    EXPECT_EQ(data::settings::adminPassword(config), "gizli");
    EXPECT_EQ(data::settings::databaseFolder(config), "/srv/ortelan");
}

TEST(LocalSecurity, PrivateLockFolderIsRefusedUnlessItIsOursAndClosed) {
    QTemporaryDir dir;
    const unsigned me = ::getuid();
    // Any uid different from the current one; it only needs to differ from `me`.
    const unsigned someoneElse = me == 65534 ? 65533 : 65534;
    const QString fresh = dir.filePath("yeni");
    // An empty string means the folder is usable; a missing folder is created.
    EXPECT_EQ(db::fb::usePrivateFolder(fresh, me), "");
    EXPECT_EQ(modeOf(fresh), 0700u) << "created owner-only";
    EXPECT_EQ(db::fb::usePrivateFolder(fresh, me), "") << "and used again on the next start";

    const QString open = dir.filePath("acik");
    QDir().mkdir(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    const QString foreign = dir.filePath("baskasinin");
    QDir().mkdir(foreign);
    ::chmod(QFile::encodeName(foreign).constData(), 0700);
    // chown to another user normally succeeds only for root. Otherwise the foreign-owner case
    // below is skipped.
    const bool canGiveAway =
        ::chown(QFile::encodeName(foreign).constData(), someoneElse, someoneElse) == 0;
    const QString link = dir.filePath("baglanti");
    QFile::link(fresh, link);
    const QString plainFile = dir.filePath("dosya");
    QFile(plainFile).open(QIODevice::WriteOnly);

    // A world-writable folder, a symbolic link (even one pointing to a good folder), and a regular
    // file are each refused. The message starts with the fixed prefix followed by the path.
    for (const QString& refused : {open, link, plainFile}) {
        const QString problem = db::fb::usePrivateFolder(refused, me);
        EXPECT_TRUE(problem.startsWith("Veri tabanı kilit klasörü kullanılamıyor: " + refused))
            << qPrintable(problem);
    }
    if (canGiveAway) {
        EXPECT_FALSE(db::fb::usePrivateFolder(foreign, me).isEmpty()) << "belongs to another user";
        // The same 0700 folder is accepted when the expected owner is the one who holds it.
        EXPECT_EQ(db::fb::usePrivateFolder(foreign, someoneElse), "");
    }
}
