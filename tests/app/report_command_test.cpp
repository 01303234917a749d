// ortelan-report against a program folder of its own: a real registry and company, the
// shipped templates, and every output read back by another program or a CSV reader.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "Sql.h"
#include "TestDatabases.h"
#include "app/ReportCommand.h"
#include "data/IniFile.h"
#include "data/Settings.h"

using namespace ortelan;

namespace {

// Returns an empty array when the file cannot be opened, so a missing output shows up as a failed
// content check on empty text.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only standard output is kept, decoded as UTF-8; a run longer than 60 s is recorded as a
// non-fatal failure naming the program, and whatever output arrived is still returned.
QString output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A reader for what the export writes: ";" between cells, quoted texts with doubled quotes,
// CRLF between rows, UTF-8 after a byte-order mark.
std::vector<QStringList> readCsv(const QByteArray& bytes) {
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Starts with one open row; each CRLF closes the current row and opens the next.
    std::vector<QStringList> rows(1);
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, so "a""b" gives the cell
            // a"b; a single quote ends the quoted part, and the cell goes on until the next
            // separator.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                cell += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                cell += c;
        } else if (c == u'"') {
            // The opening quote itself adds nothing, so a quoted empty text and an unquoted empty
            // cell both read as "".
            quoted = true;
        } else if (c == u';') {
            // std::exchange moves the finished cell into the row and leaves cell empty for the
            // next one.
            rows.back() << std::exchange(cell, {});
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Only CR followed by LF ends a row; a lone CR or LF stays inside the cell. The index
            // skips the LF as well.
            rows.back() << std::exchange(cell, {});
            rows.emplace_back();
            ++i;
        } else {
            cell += c;
        }
    }
    // A text ending in CRLF leaves an empty row with no pending cell after the loop; it is dropped
    // so the row count matches the written rows.
    if (rows.back().isEmpty() && cell.isEmpty()) rows.pop_back();
    return rows;
}

// With two decimals and Turkish separators, 1234567.89 becomes "1.234.567,89" grouped or
// "1234567,89" ungrouped, the forms the printed documents and the CSV use respectively.
QString money(double v, bool grouped) {
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    if (!grouped) turkish.setNumberOptions(QLocale::OmitGroupSeparator);
    return turkish.toString(v, 'f', 2);
}

}  // namespace

// The DEMO company logged into as user "1": account 120.001 with movements (one of them
// 1.234.567,89, one without a description), 120.002 without any, both in one group.
class ReportCommandTest : public ::testing::Test {
  protected:
    // Its folder holds the registry and the DEMO company database, and that folder is written into
    // the program's config.
    test::TestDatabases dbs;
    // The folder handed to runReportCommand: its config file and its Rapor folder of templates.
    QTemporaryDir program;
    // The only place outputs go, so written() lists exactly what the runs produced.
    QTemporaryDir out;
    // Filled by the command's error stream and cleared at the start of every run.
    QString errors;

    void SetUp() override {
        dbs.newRegistry();
        const QString company =
            test::TestDatabases::companyAt(data::settings::companyPath(dbs.folder(), "DEMO"));
        // The command finds the database folder through this config entry.
        data::IniFile::write(data::settings::configFile(program.path()), "DB_YOL",
                             "Veri Tabani Yol", dbs.folder());
        QDir(program.path()).mkdir("Rapor");
        // The templates are copied rather than referenced, so a test can delete one (as the
        // refusal test does with Zarf) without touching the shipped set.
        for (const QString& name : QDir(ORTELAN_TEMPLATE_DIR).entryList({"*.fr3"}))
            QFile::copy(QDir(ORTELAN_TEMPLATE_DIR).filePath(name),
                        program.filePath("Rapor/" + name));
        auto database = test::TestDatabases::connect(company);
        db::Transaction tr(database.get());
        for (const char* sql : {
                 "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (50, -1, 'MÜŞTERİLER')",
                 "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (1, "
                 "'120.001', 'YILDIZ İNŞAAT LTD. ŞTİ.', 50)",
                 "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, "
                 "'120.002', 'ÖZGÜR NAKLİYAT', 50)",
                 "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, VADE_TARIHI, ACIKLAMA, "
                 "EVRAK_TIPI, BORC_ALACAK, TUTAR) "
                 "VALUES (1, 1, '01.03.2024', '15.03.2024', 'KAZI İŞÇİLİĞİ', 'FATURA', 'B', "
                 "1234567.89)",
                 "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                 "BORC_ALACAK, TUTAR) "
                 "VALUES (2, 1, '05.03.2024', NULL, 'NAKİT', 'A', 250.5)",
                 "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, VADE_TARIHI, ACIKLAMA, "
                 "EVRAK_TIPI, BORC_ALACAK, TUTAR) "
                 "VALUES (3, 1, '20.02.2024', '10.04.2024', 'ESKİ ÇEK', 'ÇEK', 'A', 1000)",
                 // jobs: one timed (2 h 15 min at 1,000 an hour), one by the trip, one of the other
                 // account
                 "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, EVRAK_NO, IS_BASLANGIC, IS_BITIS, "
                 "MOLA, BIRIM_FIYAT) "
                 "VALUES (1, 1, '05.03.2024', 'YIL-1', '05.03.2024 08:00', '05.03.2024 10:30', 15, "
                 "1000)",
                 "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, EVRAK_NO, MIKTAR, BIRIM, "
                 "BIRIM_FIYAT) "
                 "VALUES (2, 1, '20.02.2024', 'YIL-2', 3, 'SEFER', 500)",
                 "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, EVRAK_NO, MIKTAR, BIRIM_FIYAT) "
                 "VALUES (3, 2, '10.03.2024', 'ÖZG-9', 1, 800)",
             })
            test::exec(tr, QString::fromUtf8(sql));
        // BORC_TUTAR and ALACAK_TUTAR are not set by the inserts above; their sums are read back
        // so the expected totals are whatever the database holds for account 1.
        debit = test::scalar(tr, "SELECT SUM(BORC_TUTAR) FROM CARI_HAREKET WHERE CARI_KART_ID = 1")
                    .toDouble();
        credit =
            test::scalar(tr, "SELECT SUM(ALACAK_TUTAR) FROM CARI_HAREKET WHERE CARI_KART_ID = 1")
                .toDouble();
        // Committed before any run, because the command opens its own connection and must see
        // these rows.
        tr.commit();
        // The command takes the password from this variable; TearDown removes it so it does not
        // reach other tests.
        qputenv("ORTELAN_SIFRE", "1234");
    }
    void TearDown() override { qunsetenv("ORTELAN_SIFRE"); }

    // The command as main() runs it, in this process; the terminal is never asked.
    int run(const QStringList& arguments) {
        // Clearing first lets the startsWith checks see only this run's messages.
        errors.clear();
        QTextStream stream(&errors);
        // The callback gives no answer, so when ORTELAN_SIFRE is unset the run ends with the
        // "Şifre verilmedi" refusal instead of waiting for input.
        return app::runReportCommand(QStringList{"--company", "DEMO", "--user", "1"} + arguments,
                                     program.path(), stream, [] { return std::nullopt; });
    }
    QString file(const QString& name) const { return out.filePath(name); }
    // Hidden files count too, so a leftover temporary file from a write shows up as an extra
    // entry.
    QStringList written() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    double debit = 0, credit = 0;
};

// Runs the statement for account 120.001 once per output format, then reads each file back: PDF
// through pdftotext, the CSV through readCsv, the XLSX sheet through unzip, and the others as
// text.
TEST_F(ReportCommandTest, AStatementInEveryFormatCarriesTheDatabaseTotals) {
    for (const char* suffix : {"pdf", "csv", "xlsx", "xml", "rtf", "html", "txt", "png"}) {
        const QString path = file(QStringLiteral("ekstre.") + suffix);
        EXPECT_EQ(run({"--template", "Cari_Ekstre", "--account", "120.001", "--out", path}), 0)
            << suffix << errors.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    }
    // Exactly eight files for eight formats: no temporaries or partial files may remain.
    EXPECT_EQ(written().size(), 8) << written().join(' ').toStdString();

    // -layout keeps the columns of a row on one text line, which the TOPLAM pattern below depends
    // on.
    const QString pdf = output("pdftotext", {"-layout", file("ekstre.pdf"), "-"});
    for (const QString& expected :
         {QStringLiteral("YILDIZ İNŞAAT LTD. ŞTİ."), QStringLiteral("KAZI İŞÇİLİĞİ"),
          QStringLiteral("1.234.567,89"), money(debit, true), money(credit, true)})
        EXPECT_TRUE(pdf.contains(expected)) << expected.toStdString() << "\n" << pdf.toStdString();
    // The totals line must read TOPLAM, then the grouped debit total, then the grouped credit
    // total, separated by spaces only.
    EXPECT_TRUE(pdf.contains(
        QRegularExpression("TOPLAM +" + QRegularExpression::escape(money(debit, true)) + " +" +
                           QRegularExpression::escape(money(credit, true)))))
        << pdf.toStdString();

    // Every value under its heading, the empty description and the zero sides included.
    const std::vector<QStringList> rows = readCsv(readBytes(file("ekstre.csv")));
    // The heading row is found by its content, so title rows above it may vary; column positions
    // are then taken from the heading names.
    const auto heading = std::find_if(rows.begin(), rows.end(),
                                      [](const QStringList& r) { return r.contains("Borç"); });
    ASSERT_NE(heading, rows.end());
    const int date = int(heading->indexOf("Tarih")),
              description = int(heading->indexOf("Açıklama"));
    const int debitColumn = int(heading->indexOf("Borç")),
              creditColumn = int(heading->indexOf("Alacak"));
    const int balance = int(heading->indexOf("Bakiye"));
    // Every row, titles and totals included, must have as many cells as the heading, so empty
    // values still keep their cells.
    for (const QStringList& r : rows)
        EXPECT_EQ(r.size(), heading->size()) << r.join('|').toStdString();
    // The three rows after the heading are the movements in date order: the 20.02 cheque, the
    // 01.03 invoice, and the 05.03 cash payment.
    const std::vector<QStringList> movements(heading + 1, heading + 4);
    EXPECT_EQ(movements[0][date], "20.02.2024");
    EXPECT_EQ(movements[0][creditColumn], "1000,00");
    EXPECT_EQ(movements[0][debitColumn], "");
    EXPECT_EQ(movements[1][description], "KAZI İŞÇİLİĞİ");
    // CSV amounts carry no grouping and a comma before the decimals.
    EXPECT_EQ(movements[1][debitColumn], "1234567,89");
    EXPECT_EQ(movements[1][creditColumn], "");
    // The running balance starts at −1000 after the cheque credit; adding the 1234567.89 debit
    // gives 1233567,89.
    EXPECT_EQ(movements[1][balance], "1233567,89");
    EXPECT_EQ(movements[2][date], "05.03.2024");
    // The NULL description is written as an empty cell.
    EXPECT_EQ(movements[2][description], "");
    EXPECT_EQ(movements[2][creditColumn], "250,50");
    const auto total = std::find_if(rows.begin(), rows.end(),
                                    [](const QStringList& r) { return r.contains("TOPLAM"); });
    ASSERT_NE(total, rows.end());
    EXPECT_EQ((*total)[debitColumn], money(debit, false));
    EXPECT_EQ((*total)[creditColumn], money(credit, false));
    // The balance total is the debit total minus the credit total, in the same ungrouped form.
    EXPECT_EQ((*total)[balance], money(debit - credit, false));

    // unzip -p prints the first worksheet's XML. Every <v> value is parsed as a number, so the
    // checks only ask that each expected amount appears somewhere among them.
    const QString sheet = output("unzip", {"-p", file("ekstre.xlsx"), "xl/worksheets/sheet1.xml"});
    std::vector<double> numbers;
    for (const auto& m : QRegularExpression("<v>([^<]*)</v>").globalMatch(sheet))
        numbers.push_back(m.captured(1).toDouble());
    for (const double v : {1234567.89, debit, credit})
        EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [&](double n) {
            // A tolerance is used because the values pass through text and double parsing.
            return std::abs(n - v) < 1e-6;
        })) << v;
    // The XML spreadsheet stores the amount as a typed number with a dot, not as Turkish text.
    EXPECT_TRUE(QString::fromUtf8(readBytes(file("ekstre.xml")))
                    .contains("<Data ss:Type=\"Number\">1234567.89</Data>"));
    // The text-like formats show the same grouped Turkish amount as the PDF.
    for (const char* doc : {"ekstre.html", "ekstre.txt", "ekstre.rtf"})
        EXPECT_TRUE(QString::fromUtf8(readBytes(file(doc))).contains("1.234.567,89")) << doc;
    EXPECT_EQ(QImage(file("ekstre.png")).size(), QSize(1241, 1754));  // A4 at 150 dpi
}

// Worked numbers. YIL-1 runs 08:00 to 10:30 minus a 15-minute break, which is 135 min or 2:15, and
// 2.25 h × 1000 = 2250. YIL-2 is 3 trips × 500 = 1500, so account 120.001 totals 3.750,00. From
// 01.03 on, the job report counts YIL-1 at 2250 and ÖZG-9 at 800, giving 3.050,00. The carried
// 1.000,00 is the 20.02 cheque, the only movement before the period.
TEST_F(ReportCommandTest, EachKindOfReportIsFilledAsItsScreenFillsIt) {
    // Each case holds the arguments, the texts that must appear in the output, and the texts that
    // must not.
    const struct {
        QStringList arguments;
        std::vector<const char*> expected;
        std::vector<const char*> absent;
    } cases[] = {
        // period filter: carried balance before the start, the range's movements, the filter's
        // dates
        {{"--template", "Cari_Ekstre_Devirli", "--account", "120.001", "--from", "01.03.2024",
          "--to", "31.03.2024"},
         {"01.03.2024", "31.03.2024", "1.000,00", "KAZI İŞÇİLİĞİ"},
         {"ESKİ ÇEK"}},
        // the group's accounts, the group named, and a menu item by its caption
        {{"--template", "Bakiye_Listesi", "--group", "MÜŞTERİLER"},
         {"YILDIZ İNŞAAT", "ÖZGÜR NAKLİYAT", "Grup: MÜŞTERİLER"},
         {}},
        {{"--template", "Cari_Hareket_Icmali", "--group", "MÜŞTERİLER", "--from", "01.03.2024",
          "--to", "31.03.2024"},
         {"Grup: MÜŞTERİLER", "Dönem: 01.03.2024 – 31.03.2024"},
         {}},
        {{"--template", "Bakiye Listesi Borçlular (Tümü)"},
         {"YILDIZ İNŞAAT"},
         {"ÖZGÜR NAKLİYAT", "Grup:"}},
        // the ledger's cheque report: its cheques and notes only
        {{"--template", "Cek_Senet", "--account", "120.001"},
         {"20.02.2024", "TOPLAM (1 evrak)"},
         {"01.03.2024"}},
        // the due list over a due-date range
        {{"--template", "Vade_Listesi", "--from", "01.03.2024", "--to", "31.03.2024"},
         {"KAZI İŞÇİLİĞİ"},
         {"ESKİ ÇEK"}},
        // the job cards of one account, hours from the minutes; the job report from a first date on
        {{"--template", "Is_Karti", "--account", "120.001"},
         {"YIL-1", "YIL-2", "2:15", "3.750,00"},
         {"ÖZG-9"}},
        {{"--template", "Is_Karti_Rapor", "--from", "01.03.2024"},
         {"YIL-1", "ÖZG-9", "GENEL TOPLAM", "3.050,00"},
         {"YIL-2"}},
    };
    // Every case writes over the same rapor.txt. ASSERT ends the test at a failed run, since the
    // text checks would otherwise read an older file.
    for (const auto& c : cases) {
        const QString path = file("rapor.txt");
        ASSERT_EQ(run(c.arguments + QStringList{"--out", path}), 0)
            << c.arguments.join(' ').toStdString() << errors.toStdString();
        const QString text = QString::fromUtf8(readBytes(path));
        for (const char* e : c.expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(e)))
                << c.arguments.join(' ').toStdString() << ": " << e << "\n"
                << text.toStdString();
        for (const char* a : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(a)))
                << c.arguments.join(' ').toStdString() << ": " << a;
    }
}

// The refusal cases split into two exit codes: 1 for logins and data that cannot be found, 2 for
// arguments the command rejects.
TEST_F(ReportCommandTest, RefusalsSayWhyInTurkishAndLeaveNoFile) {
    // Deleting this template makes the Zarf case fail on its missing file rather than as an
    // unknown report.
    QFile::remove(program.filePath("Rapor/Zarf.fr3"));
    const QStringList statement{"--template", "Cari_Ekstre", "--account", "120.001"};
    const struct {
        QStringList arguments;
        const char* password;  // nullptr: none in the environment
        int exitCode;
        QString message;
    } cases[] = {
        {statement, "yanlis", 1, "Yanlış Şifre"},
        {{"--template", "Cari_Ekstre", "--account", "120.001", "--company", "YOK"},
         "1234",
         1,
         "Yanlış Firma Kodu"},
        {statement, nullptr, 1, "Şifre verilmedi"},
        {{"--template", "Cari_Ekstre", "--account", "999"}, "1234", 1, "Cari bulunamadı: 999"},
        {{"--template", "Cari_Ekstre", "--account", "120.002"},
         "1234",
         1,
         "Cari Hareket Bulunamadı."},
        {{"--template", "Zarf", "--account", "120.001"},
         "1234",
         1,
         "Rapor dosyası bulunamadı: " + program.filePath("Rapor/Zarf.fr3")},
        {{"--template", "Cari_Ekstre"},
         "1234",
         2,
         "\"Cari_Ekstre\" raporu --account CARI_KODU ile alınır."},
        {{"--template", "Bakiye_Listesi", "--account", "120.001"},
         "1234",
         2,
         "\"Bakiye_Listesi\" raporu --group GRUP_ADI ile ya da --account ve --group olmadan "
         "alınır."},
        {{"--template", "Cari_Ekstre_Devirli", "--account", "120.001"},
         "1234",
         2,
         "\"Cari_Ekstre_Devirli\" raporu için --from ve --to gerekli."},
        {{"--template", "Cari_Ekstre_Devirli", "--account", "120.001", "--from", "31.02.2024",
          "--to", "31.03.2024"},
         "1234",
         2,
         "Geçersiz tarih: --from 31.02.2024"},
        {{"--template", "Yok_Boyle"}, "1234", 2, "Bilinmeyen rapor: Yok_Boyle"},
        {{"--template", "Is_Karti"},
         "1234",
         2,
         "\"Is_Karti\" raporu --account CARI_KODU ile alınır."},
        {{"--template", "Is_Karti", "--account", "120.001", "--from", "01.03.2024"},
         "1234",
         2,
         "\"Is_Karti\" raporu tarih aralığı almaz."},
        {{"--template", "Is_Karti_Rapor", "--from", "01.01.2030"}, "1234", 1, "Kayıt bulunamadı."},
    };
    // Each case sets or clears the password before its run, so the password cases do not depend on
    // the order of the cases.
    for (const auto& c : cases) {
        if (c.password)
            qputenv("ORTELAN_SIFRE", c.password);
        else
            qunsetenv("ORTELAN_SIFRE");
        EXPECT_EQ(run(c.arguments + QStringList{"--out", file("rapor.pdf")}), c.exitCode)
            << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(errors.startsWith(c.message)) << c.message.toStdString() << "\n"
                                                  << errors.toStdString();
        // A refused run must leave no file at all, not even an empty or partial PDF.
        EXPECT_TRUE(written().isEmpty()) << written().join(' ').toStdString();
    }
    // The last case left the correct password set, so only the .odt suffix causes this refusal.
    EXPECT_EQ(run(statement + QStringList{"--out", file("rapor.odt")}), 2);
    EXPECT_TRUE(errors.startsWith("Bu dosya türüne yazılamaz: ")) << errors.toStdString();
}

// The program itself, from its own folder: the password from the environment, the exit code,
// and a disk too small for the document (a tmpfs mounted for this run alone).
TEST_F(ReportCommandTest, TheProgramKeepsTheOldFileWhenTheDiskIsFull) {
    // The copy sits beside the config and the Rapor folder, so the program finds them from its own
    // location.
    const QString binary = program.filePath("ortelan-report");
    ASSERT_TRUE(QFile::copy(ORTELAN_REPORT_PROGRAM, binary));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORTELAN_SIFRE", "1234");
    const QStringList statement{"--company",  "DEMO",        "--user",    "1",
                                "--template", "Cari_Ekstre", "--account", "120.001"};

    QProcess ok;
    ok.setProcessEnvironment(env);
    ok.start(binary, statement + QStringList{"--out", file("ekstre.pdf")});
    ASSERT_TRUE(ok.waitForFinished(60000));
    EXPECT_EQ(ok.exitCode(), 0) << ok.readAllStandardError().toStdString();
    EXPECT_TRUE(output("pdftotext", {file("ekstre.pdf"), "-"}).contains("1.234.567,89"));

    // The script mounts a 16 KiB tmpfs over the folder in $1 and exits with 99 if that fails.
    // shift leaves the binary and its arguments in $@. It writes "eski" as the old file, runs the
    // binary, then prints the exit code, the folder listing, a blank line and the file's content.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=16k ortelan-dolu \"$1\" || exit 99; shift; printf eski > \"$OUT\"; "
        "\"$@\"; echo \"cikis=$?\"; ls -A \"$(dirname \"$OUT\")\"; echo; cat \"$OUT\"");
    QProcess full;
    QTemporaryDir disk;
    // The engine's lock files of its own: inside the namespace, files other processes left
    // in the shared lock folder belong to accounts it cannot use.
    QTemporaryDir locks;
    env.insert("FIREBIRD_LOCK", locks.path());
    // The script reads the target path from OUT, which is the same path passed to --out.
    env.insert("OUT", disk.filePath("ekstre.pdf"));
    full.setProcessEnvironment(env);
    // unshare gives the shell a private mount namespace and maps the user to root there, so mount
    // works without real root. The "sh" after the script becomes $0 and the disk folder becomes
    // $1.
    full.start("unshare", QStringList{"--mount", "--map-root-user", "sh", "-c", script, "sh",
                                      disk.path(), binary} +
                              statement + QStringList{"--out", disk.filePath("ekstre.pdf")});
    ASSERT_TRUE(full.waitForFinished(60000));
    // Exit code 99 or an abnormal end means no tmpfs could be mounted here, so the test is skipped
    // rather than failed.
    if (full.exitCode() == 99 || full.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "no tmpfs can be mounted here: "
                     << full.readAllStandardError().toStdString();
    const QString report = QString::fromUtf8(full.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(full.readAllStandardError());
    // The expected output is exit code 1, a listing with ekstre.pdf alone (no temporary file left
    // beside it), the blank line, and then the old content unchanged.
    EXPECT_TRUE(report.startsWith("cikis=1\nekstre.pdf\n\neski"))
        << report.toStdString();  // the old file alone, as it was
    // The message names the file that could not be written.
    EXPECT_TRUE(stderrText.startsWith("Dosya yazılamadı: " + disk.filePath("ekstre.pdf")))
        << stderrText.toStdString();
}
