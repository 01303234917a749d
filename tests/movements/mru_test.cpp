// Suggestion list files and their editor.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "movements/MruList.h"
#include "movements/TFrm_Mru.h"

using namespace ortelan::movements;

namespace {

// Returns the file's bytes, or a marker text when it cannot be opened, so a missing file never
// matches an expected empty array such as the ones checked after loading or closing.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes raw bytes so a test controls the exact encoding and line ends. The ASSERT_TRUE only
// leaves this helper on failure, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets its own temporary folder, so the list files of one test never reach another.
class MruTest : public ::testing::Test {
  protected:
    QTemporaryDir folder;
    QString file(int list) const { return QDir(folder.path()).filePath(mruFileName(list)); }
    // The remembered position is static and outlives every editor, so a value left by an earlier
    // test would change which entry changeEntry replaces.
    void SetUp() override { TFrm_Mru::setRememberedPosition(0); }
};

// Each entry, the last one and the empty one included, is followed by CR LF. Duplicates keep their
// place, and loading gives back the same four entries in order.
TEST_F(MruTest, FilesAreCodePage1254WithCrLfAndRoundTrip) {
    const QStringList entries{"ŞİŞLİ ŞUBESİ", "", "Çağdaş Ğıda",
                              "ŞİŞLİ ŞUBESİ"};  // blanks and repeats stay
    ASSERT_TRUE(saveMruFile(file(4), entries));
    const QByteArray sisli = QByteArray::fromHex("DEDDDE4CDD20DE55424553DD");  // ŞİŞLİ ŞUBESİ
    const QByteArray gida = QByteArray::fromHex("C761F06461FE20D0FD6461");     // Çağdaş Ğıda
    EXPECT_EQ(bytesOf(file(4)), sisli + "\r\n\r\n" + gida + "\r\n" + sisli + "\r\n");
    EXPECT_EQ(loadMruFile(file(4)), entries);

    writeBytes(file(1), "KAZI\nNAKL\xDDYE");  // bare LF and no end on the last line are read too
    EXPECT_EQ(loadMruFile(file(1)), QStringList({"KAZI", "NAKLİYE"}));
    // A zero-byte file loads as an empty list, not as one empty entry.
    writeBytes(file(1), "");
    EXPECT_TRUE(loadMruFile(file(1)).isEmpty());
}

// Loading a missing file yields no entries and leaves a zero-byte file behind.
TEST_F(MruTest, AnUnreadableFileBecomesAnEmptyOne) {
    const QString missing = file(3);
    ASSERT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(loadMruFile(missing).isEmpty());
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(bytesOf(missing), QByteArray());
}

// List numbers outside 1..11 have no file name. An editor opened on one shows nothing, and adding
// and closing writes no file, so the folder stays empty.
TEST_F(MruTest, ListNumbersNameTheElevenFilesAndNothingElse) {
    EXPECT_EQ(mruFileName(1), "Mru.ini");
    EXPECT_EQ(mruFileName(5), "Mru_Hesap_Sahibi.ini");
    EXPECT_EQ(mruFileName(11), "Ozel_Alan.ini");
    for (int outside : {0, 12, -1}) {
        EXPECT_TRUE(mruFileName(outside).isEmpty()) << outside;
        TFrm_Mru editor(folder.path(), outside);
        EXPECT_EQ(editor.entries()->count(), 0);
        editor.textBox()->setText("X");
        editor.addEntry();
        editor.button("Kapat")->click();
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << "nothing saved";
}

// The editor's commands, step by step on list 2; each row is what the list holds afterwards.
TEST_F(MruTest, EditorCommandsAddCorrectAndDeleteInPlace) {
    ASSERT_TRUE(saveMruFile(file(2), {"ADET", "SAAT", "TON", "M3"}));
    // The editor reads list 2 from the folder when it is constructed.
    TFrm_Mru editor(folder.path(), 2);
    editor.show();
    // Steps share one editor, so each step starts from the rows the previous one left.
    struct Step {
        const char* name;
        std::function<void()> run;
        QStringList expected;
    } steps[] = {
        {"add with an empty box does nothing",
         [&] {
             editor.textBox()->clear();
             editor.addEntry();
         },
         {"ADET", "SAAT", "TON", "M3"}},
        {"change right after opening replaces the remembered (first) entry",
         [&] {
             // Nothing is picked yet, so the remembered position, 0 from SetUp, chooses the row to
             // replace.
             editor.textBox()->setText("ADET.");
             editor.changeEntry();
         },
         {"ADET.", "SAAT", "TON", "M3"}},
        {"correct the third entry in place",
         [&] {
             // pickEntry copies the selected row into the box. changeEntry writes the box back at
             // that row and clears the box.
             editor.entries()->setCurrentRow(2);
             editor.pickEntry();
             EXPECT_EQ(editor.textBox()->text(), "TON");
             editor.textBox()->setText("TONAJ");
             editor.changeEntry();
             EXPECT_TRUE(editor.textBox()->text().isEmpty());
         },
         {"ADET.", "SAAT", "TONAJ", "M3"}},
        {"add appends and empties the box",
         [&] {
             editor.textBox()->setText("KG");
             editor.addEntry();
             EXPECT_TRUE(editor.textBox()->text().isEmpty());
         },
         {"ADET.", "SAAT", "TONAJ", "M3", "KG"}},
        {"delete takes the selected entry without a question",
         [&] {
             editor.entries()->setCurrentRow(1);
             editor.deleteEntry();
         },
         {"ADET.", "TONAJ", "M3", "KG"}},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(editor.values(), step.expected) << step.name;
    }
    // Closing saves the rows to the file and keeps the last position, row 1 after the delete, for
    // the next editor.
    editor.button("Kapat")->click();
    EXPECT_EQ(loadMruFile(file(2)), steps[4].expected);
    EXPECT_EQ(TFrm_Mru::rememberedPosition(), 1);

    // The remembered position carries over to the next opening, of any list.
    ASSERT_TRUE(saveMruFile(file(3), {"ZİRAAT", "HALK", "VAKIF"}));
    // This editor has no selection of its own, so changeEntry replaces row 1, "HALK", using the
    // position carried over from list 2.
    TFrm_Mru banks(folder.path(), 3);
    banks.textBox()->setText("HALKBANK");
    banks.changeEntry();
    EXPECT_EQ(banks.values(), QStringList({"ZİRAAT", "HALKBANK", "VAKIF"}));
}

TEST_F(MruTest, DeletingEverythingAndClosingLeavesAnEmptyFile) {
    ASSERT_TRUE(saveMruFile(file(5), {"AHMET YILMAZ", "AYŞE KAYA"}));
    TFrm_Mru editor(folder.path(), 5);
    editor.show();
    // Row 0 is selected on each pass, since deleting only takes the selected entry.
    while (editor.entries()->count() > 0) {
        editor.entries()->setCurrentRow(0);
        editor.deleteEntry();
    }
    editor.deleteEntry();  // nothing left: nothing happens
    editor.reject();       // any closing writes the file
    // The file exists and is zero bytes long, not missing.
    EXPECT_EQ(bytesOf(file(5)), QByteArray());
    EXPECT_TRUE(loadMruFile(file(5)).isEmpty());
}

}  // namespace
