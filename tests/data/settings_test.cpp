/*
 * Checks how the configuration INI file is read and written, the file paths derived from a
 * database folder, and password hashing. The database folder is looked up by section and key,
 * ignoring letter case and blanks around '='. The value is decoded from the Turkish code page or
 * UTF-16 (with or without a byte-order mark), and one pair of matching quotes is stripped. Writing
 * one key replaces only that key and leaves other sections alone. Stored passwords are salted
 * hashes; older plain values still match but ask to be rehashed.
 */
#include "data/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "data/IniFile.h"
#include "data/PasswordHash.h"

using namespace ortelan::data;

namespace {
// The byte-order mark bytes are prepended unchanged; an empty mark yields UTF-16 with no mark.
QByteArray utf16(const QByteArray& mark, const QString& text, bool bigEndian) {
    return mark +
           QStringEncoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE)(text);
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    // ASSERT in a void helper only returns from the helper, so the caller continues even if the
    // file could not be opened.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}  // namespace

TEST(Settings, DatabaseFolderIsReadFromSectionAndKey) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Db_Ayar.ini");
    const struct {
        const char* name;
        QByteArray text;
        QString folder;
    } cases[] = {
        {"as written by the installer", "[DB_YOL]\r\nVeri Tabani Yol=/srv/ortelan\r\n",
         "/srv/ortelan"},
        {"letter case and blanks around '=' do not matter", "[db_yol]\nveri tabani yol = /srv/x \n",
         "/srv/x"},
        {"section and key swapped", "[Veri Tabani Yol]\nDB_YOL=/srv/ortelan\n", ""},
        {"key in another section", "[BASKA]\nVeri Tabani Yol=/srv/ortelan\n", ""},
        {"server path kept whole", "[DB_YOL]\nVeri Tabani Yol=sunucu:/var/lib/ortelan\n",
         "sunucu:/var/lib/ortelan"},
        {"an older file in the Turkish code page",
         "[DB_YOL]\nVeri Tabani Yol=/srv/\xDEirket \xDDnan\xE7\n", "/srv/Şirket İnanç"},
        {"double quotes around a path with blanks",
         "[DB_YOL]\nVeri Tabani Yol=\"/srv/Ortak Veri\"\n", "/srv/Ortak Veri"},
        {"single quotes", "[DB_YOL]\nVeri Tabani Yol= '/srv/x' \n", "/srv/x"},
        {"a lone quote is part of the value", "[DB_YOL]\nVeri Tabani Yol=\"/srv/x\n", "\"/srv/x"},
        {"UTF-16 with a byte-order mark (Notepad's Unicode)",
         utf16("\xFF\xFE", "[DB_YOL]\r\nVeri Tabani Yol=/srv/Şirket\r\n", false), "/srv/Şirket"},
        {"UTF-16 big-endian", utf16("\xFE\xFF", "[DB_YOL]\nVeri Tabani Yol=/srv/x\n", true),
         "/srv/x"},
        {"UTF-16 without a mark", utf16("", "[DB_YOL]\nVeri Tabani Yol=/srv/x\n", false), "/srv/x"},
    };
    // Each case overwrites the same file, so no earlier case's content can leak into the next.
    for (const auto& c : cases) {
        writeFile(ini, c.text);
        EXPECT_EQ(settings::databaseFolder(ini), c.folder) << c.name;
    }
    // A file that does not exist gives an empty folder instead of an error.
    EXPECT_EQ(settings::databaseFolder(dir.filePath("yok.ini")), "") << "missing file";
}

TEST(Settings, WritingKeepsTheRestOfTheFile) {
    QTemporaryDir dir;
    // The subfolder does not exist yet, so the first write must create it.
    const QString ini = dir.filePath("Ayarlar/Db_Ayar.ini");
    ASSERT_TRUE(IniFile::write(ini, "DB_YOL", "Veri Tabani Yol", "/a"));
    ASSERT_TRUE(IniFile::write(ini, "DIGER", "Anahtar", "Değer İçerik"));
    // Rewriting an existing key replaces /a with /b instead of adding a second line.
    ASSERT_TRUE(IniFile::write(ini, "DB_YOL", "Veri Tabani Yol", "/b"));
    ASSERT_TRUE(IniFile::write(ini, "DB_YOL", settings::kAdminPasswordKey, "gizli"));
    EXPECT_EQ(settings::databaseFolder(ini), "/b");
    EXPECT_EQ(IniFile::read(ini, "DIGER", "Anahtar"), "Değer İçerik");
    EXPECT_EQ(settings::adminPassword(ini), "gizli");
    // Without a file the built-in default password is returned.
    EXPECT_EQ(settings::adminPassword(dir.filePath("yok.ini")), "quillfern") << "built-in default";
}

TEST(Settings, FileNamesOfTheDatabaseFolder) {
    EXPECT_EQ(settings::registryPath("/srv/o"), "/srv/o/FIRMA.FDB");
    // An empty folder still gets the separator, giving a root-level path.
    EXPECT_EQ(settings::registryPath(""), "/FIRMA.FDB");
    EXPECT_EQ(settings::templatePath("/srv/o"), "/srv/o/Bos_Data/DATA.FDB");
    // Created, opened and deleted under one spelling, so one file on a case-sensitive disk.
    EXPECT_EQ(settings::companyPath("/srv/o", "2026_14_05_09"), "/srv/o/2026_14_05_09.FDB");
    // A server path is a host name, optionally followed by /port, then a colon before the file
    // path.
    EXPECT_TRUE(settings::isServerPath("localhost:/var/lib/o/FIRMA.FDB"));
    // A colon that comes after a slash is part of a local file name, not a server prefix.
    EXPECT_FALSE(settings::isServerPath("/home/a:b/FIRMA.FDB"));
    // A drive letter is a local path of an older installation, not a server named "C".
    EXPECT_FALSE(settings::isServerPath("C:\\Program Files\\Ortelan\\Veri"));
    EXPECT_FALSE(settings::isServerPath("d:/Veri/FIRMA.FDB"));
    // A host prefix is recognised even when the remote path itself starts with a drive letter.
    EXPECT_TRUE(settings::isServerPath("sunucu:C:\\Veri\\FIRMA.FDB"));
    EXPECT_TRUE(settings::isServerPath("localhost/3051:/var/lib/o/FIRMA.FDB"));
    EXPECT_FALSE(settings::isServerPath("/srv/a/b:c"));
    // Only the host prefix is removed; the server-side path stays whole.
    EXPECT_EQ(settings::localFilePath("localhost:/var/lib/o/X.FDB"), "/var/lib/o/X.FDB");
}

TEST(PasswordHash, HashesVerifyAndLegacyValuesAskForRehash) {
    const QString hash = hashPassword("Şifre-1234");
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains("1234"));
    // Two hashes of the same password differ, so each hash carries its own salt.
    EXPECT_NE(hash, hashPassword("Şifre-1234")) << "salted";
    const struct {
        QString stored, typed;
        bool matches, rehash;
    } cases[] = {
        {hash, "Şifre-1234", true, false},
        {hash, "şifre-1234", false, false},
        {"eski", "eski", true, true},
        {"eski", "ESKI", false, false},
        {"", "", true, true},
    };
    // Hashes compare case-sensitively and never ask for rehash. A legacy plain value matches only
    // exact text and then asks for a rehash; an empty stored value matches an empty entry the same
    // way.
    for (const auto& c : cases) {
        const PasswordCheck r = checkPassword(c.stored, c.typed);
        EXPECT_EQ(r.matches, c.matches) << qPrintable(c.stored + " / " + c.typed);
        EXPECT_EQ(r.needsRehash, c.rehash) << qPrintable(c.stored + " / " + c.typed);
    }
}
