// Every export is read back by another program: poppler's pdftotext, the workbook's own
// sheet XML, LibreOffice for the RTF document and the spreadsheet XML, ImageMagick and the
// image readers for pictures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QDate>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include "RecordingServices.h"
#include "ReportTesting.h"
#include "reports/ReportExport.h"
#include "reports/ReportPreview.h"

using namespace ortelan;
using test::AccountsWithMovements;

namespace {

// Tests the report exporters by writing one small account statement in each format and reading
// every result back, comparing texts, amounts, dates, page counts, page sizes and pixel sizes. The
// Exports fixture builds the statement from the test's accounts and their movements: a page
// header, a master band per account, a detail band per movement and a footer that sums the
// amounts. Its page element can be swapped for a 210 × 40 mm page, so the same data spans several
// pages. The helpers run a program and return its output, convert a file through LibreOffice, and
// read a file back, giving an empty result when it cannot be opened. Each test writes into a
// temporary folder of its own.
QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Failures are recorded with EXPECT rather than ASSERT, so the output read so far is still
    // returned and the caller's checks show what came back.
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// LibreOffice converts `file` into `outDir`; a profile of its own for each test, so that
// tests running side by side never share one. Returns the converted file's path.
QString convertWithOffice(const QString& file, const QString& to, const QString& outDir) {
    QProcess p;
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profil"),
             "--headless", "--norestore", "--convert-to", to, "--outdir", outDir, file});
    EXPECT_TRUE(p.waitForFinished(240000)) << "soffice " << to.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The output name is the input's complete base name, with the part of `to` before the first
    // colon as its suffix: ekstre.rtf with "txt:Text (encoded):UTF8" gives outDir/ekstre.txt.
    return outDir + u'/' + QFileInfo(file).completeBaseName() + u'.' + to.section(u':', 0, 0);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, which then fails the callers' contains
    // checks rather than stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString readText(const QString& path) { return QString::fromUtf8(readBytes(path)); }

class Exports : public AccountsWithMovements {
  protected:
    // Prepares the statement on the given page; the default is A4 with 10 mm margins. The template
    // is kept in the member `report` rather than in a local.
    reports::PreparedReport statement(
        const QString& page = QStringLiteral("<page paper=\"A4\" margins=\"10\"/>")) {
        report = test::templateOf(QStringLiteral(R"(
            <band kind="pageHeader" height="10"><rect x="0" w="190" h="8" fill="#1f3864" border=""/>
              <text x="0" w="120" h="8" font=",12,bold" color="#ffffff">EKSTRE</text>
              <text x="120" w="70" h="8" align="right">Sayfa [Page] / [Pages]</text></band>
            <band kind="masterData" dataset="Fr_Rapor_Ust" height="8">
              <text x="0" w="190" h="8" font=",10,bold">[Fr_Rapor_Ust."UNVANI"]</text></band>
            <band kind="detailData" dataset="Fr_Rapor_Alt" height="4">
              <text x="0" w="25" h="4" font=",7">[Fr_Rapor_Alt."TARIH"]</text>
              <text x="25" w="100" h="4" font=",7" wrap="true">[Fr_Rapor_Alt."ACIKLAMA"]</text>
              <text x="125" w="30" h="4" font=",7" align="right" format="#,##0.00">[Fr_Rapor_Alt."BORC_TUTAR"]</text></band>
            <band kind="detailFooter" height="6">
              <line x1="125" y1="0.5" x2="155" y2="0.5"/>
              <text x="125" w="30" h="6" align="right" format="#,##0.00" font=",9,bold">[SUM(Fr_Rapor_Alt."BORC_TUTAR")]</text></band>)"),
                                  page);
        reports::ReportEngine engine(report);
        // Each band's dataset attribute and each bracketed field reference names one of these two
        // sources.
        engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &accounts);
        engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &movements);
        return engine.prepare();
    }

    // The name may contain subfolders that do not exist, as the failure tests use.
    QString file(const QString& name) const { return dir.filePath(name); }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    reports::ReportTemplate report;
};

TEST_F(Exports, DocumentsReadBackWithTheirTurkishTextAndAmounts) {
    const reports::PreparedReport prepared = statement();
    // Writes one file per listed format, each named by its suffix; the checks below open the pdf,
    // txt, html, png, tif, jpg and bmp files.
    for (const auto& f : reports::exportFormats())
        reports::exportReport(prepared, f.format, file("ekstre." + f.suffix));

    const QString pdf =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {"-layout", file("ekstre.pdf"), "-"}));
    // "Sayfa 1 / 1" shows [Page] and [Pages] filled in for a statement that fits on one A4 page;
    // amounts use #,##0.00 with dot grouping and a decimal comma, so 1000 prints as 1.000,00.
    for (const char* expected :
         {"EKSTRE", "Sayfa 1 / 1", "YILDIZ İNŞAAT LTD. ŞTİ.", "ÇAĞLAR HAFRİYAT", "KAZI İŞÇİLİĞİ",
          "01.03.2024", "1.000,00", "1.250,50", "99,99"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                               << pdf.toStdString();

    const QString text = readText(file("ekstre.txt"));
    const QString html = readText(file("ekstre.html"));
    for (const QString& doc : {text, html})
        for (const char* expected : {"ŞANTİYE TESVİYESİ", "1.250,50", "02.03.2024"})
            EXPECT_TRUE(doc.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << doc.left(3000).toStdString();
    // A description and its amount must share one text line, with only spaces between them.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("KAZI İŞÇİLİĞİ +1\\.000,00"))))
        << text.toStdString();

    // 210 mm × 150 / 25.4 ≈ 1240.2 and 297 mm ≈ 1753.9, so 1241 × 1754 matches the page with the
    // fractions rounded up.
    QImageReader png(file("ekstre.png"));
    EXPECT_EQ(png.size(), QSize(1241, 1754));  // A4 at 150 dpi
    EXPECT_EQ(QImageReader(file("ekstre.tif")).size(), QSize(1241, 1754));
    // JPEG and BMP are only checked to decode.
    EXPECT_FALSE(QImage(file("ekstre.jpg")).isNull());
    EXPECT_FALSE(QImage(file("ekstre.bmp")).isNull());
}

TEST_F(Exports, SpreadsheetAndCsvCarryTypedNumbersAndDates) {
    // A movement without a description: its amount must stay under the amounts.
    test::exec(tr, "UPDATE CARI_HAREKET SET ACIKLAMA = NULL WHERE ID = 3");
    // The datasets are closed and reopened so the prepared report reads the changed row.
    movements.close();
    accounts.close();
    accounts.open();
    movements.open();
    const reports::PreparedReport prepared = statement();
    // An xlsx file is a zip archive; unzip -p prints one member to standard output: the first
    // sheet, the shared strings and the styles.
    reports::exportXlsx(prepared, file("ekstre.xlsx"));
    const QString sheet = QString::fromUtf8(
        run(QStringLiteral("unzip"), {"-p", file("ekstre.xlsx"), "xl/worksheets/sheet1.xml"}));
    const QString strings = QString::fromUtf8(
        run(QStringLiteral("unzip"), {"-p", file("ekstre.xlsx"), "xl/sharedStrings.xml"}));
    const QString styles = QString::fromUtf8(
        run(QStringLiteral("unzip"), {"-p", file("ekstre.xlsx"), "xl/styles.xml"}));
    // Every <v> value in the sheet is collected as a number, and a value counts as found when any
    // of them lies within 1e-9 of it.
    std::vector<double> numbers;
    for (const auto& m : QRegularExpression(QStringLiteral("<v>([^<]*)</v>")).globalMatch(sheet))
        numbers.push_back(m.captured(1).toDouble());
    auto has = [&](double v) {
        return std::any_of(numbers.begin(), numbers.end(),
                           [&](double n) { return std::abs(n - v) < 1e-9; });
    };
    EXPECT_TRUE(has(1250.5) && has(99.99) && has(1000)) << sheet.toStdString();
    EXPECT_TRUE(has(45352));  // 01.03.2024 as a date serial
    EXPECT_TRUE(strings.contains(QStringLiteral("KAZI İŞÇİLİĞİ")));
    EXPECT_FALSE(strings.contains(QStringLiteral("EKSTRE")));  // page headers stay out of the table
    // The styles carry the date and amount formats, so the typed cells still display as the report
    // prints them.
    EXPECT_TRUE(styles.contains(QStringLiteral("dd.mm.yyyy")));
    EXPECT_TRUE(styles.contains(QStringLiteral("#,##0.00")));

    reports::exportCsv(prepared, file("ekstre.csv"));
    QFile csv(file("ekstre.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The CSV starts with the UTF-8 byte order mark, which is cut off before the text is split
    // into CRLF lines.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Fields are separated by semicolons; texts are quoted, while dates and numbers are bare, with
    // a decimal comma and no grouping. An account row leaves both movement columns empty and a
    // footer holds only its sum. The 02.03.2024 row, whose description is now NULL, keeps 99,99 in
    // the third field. ÖZGÜR NAKLİYAT has neither movement rows nor a total line.
    EXPECT_EQ(
        lines,
        (QStringList{"\"YILDIZ İNŞAAT LTD. ŞTİ.\";;", "01.03.2024;\"KAZI İŞÇİLİĞİ\";1000,00",
                     "05.03.2024;\"DÖKÜM NAKLİYESİ\";250,50", ";;1250,50", "\"ÖZGÜR NAKLİYAT\";;",
                     "\"ÇAĞLAR HAFRİYAT\";;", "02.03.2024;;99,99", ";;99,99"}));
}

TEST_F(Exports, WordProcessorAndSpreadsheetReadRtfAndExcelXml) {
    const reports::PreparedReport prepared = statement();
    reports::exportRtf(prepared, file("ekstre.rtf"));
    // LibreOffice turns the RTF into UTF-8 text, which must hold the same texts as the PDF.
    const QString text = readText(
        convertWithOffice(file("ekstre.rtf"), "txt:Text (encoded):UTF8", dir.filePath("rtf")));
    for (const char* expected :
         {"EKSTRE", "Sayfa 1 / 1", "YILDIZ İNŞAAT LTD. ŞTİ.", "ÇAĞLAR HAFRİYAT", "KAZI İŞÇİLİĞİ",
          "ŞANTİYE TESVİYESİ", "01.03.2024", "1.000,00", "1.250,50", "99,99"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();

    // Laid out by the word processor, the rows stand where the report put them: the last
    // total no more than a millimetre away.
    reports::exportPdf(prepared, file("ekstre.pdf"));
    // Takes the top of the last "99,99" word reported by pdftotext -bbox, in points, and converts
    // it to millimetres: 283.46 pt × 25.4 / 72 ≈ 100 mm. The value stays -1 when no such word is
    // found.
    const auto lastTotal = [&](const QString& pdf) {
        const QString boxes = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
        const auto found = QRegularExpression("yMin=\"([0-9.]+)\"[^>]*>99,99<").globalMatch(boxes);
        double y = -1;
        for (const auto& m : found) y = m.captured(1).toDouble();
        return y * 25.4 / 72;
    };
    EXPECT_NEAR(lastTotal(convertWithOffice(file("ekstre.rtf"), "pdf", dir.filePath("rtf"))),
                lastTotal(file("ekstre.pdf")), 1.0);

    // The cells hold numbers and dates, not their printed texts: written out raw in the
    // reader's own (US) way, the numbers lose their grouping and the dates turn around.
    reports::exportExcelXml(prepared, file("ekstre.xml"));
    // The filter options after the format name set how LibreOffice writes the CSV; the rows below
    // are compared split on semicolons.
    const QString csv = readText(convertWithOffice(
        file("ekstre.xml"), "csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,false,true,false",
        dir.filePath("xml")));
    // Lines may end in CRLF or LF; empty lines are dropped.
    const QStringList rows = csv.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(rows.value(0), "YILDIZ İNŞAAT LTD. ŞTİ.;;") << csv.toStdString();
    // The date comes back month first, and the amounts lose their grouping and trailing zeros:
    // 1000 and 1250.5 rather than 1.000,00 and 1.250,50.
    EXPECT_TRUE(rows.contains("03/01/2024;KAZI İŞÇİLİĞİ;1000")) << csv.toStdString();
    EXPECT_TRUE(rows.contains(";;1250.5")) << csv.toStdString();
    EXPECT_TRUE(rows.contains("03/02/2024;ŞANTİYE TESVİYESİ;99.99")) << csv.toStdString();
}

TEST_F(Exports, RtfPagesStayPagesAndTiffHoldsThemAll) {
    // A 40 mm page with 5 mm margins leaves 30 mm for the bands, so the statement breaks over at
    // least three pages.
    const reports::PreparedReport prepared =
        statement(QStringLiteral("<page width=\"210\" height=\"40\" margins=\"5\"/>"));
    const int pages = int(prepared.pages.size());
    ASSERT_GE(pages, 3);
    reports::exportRtf(prepared, file("sayfalar.rtf"));
    const QString pdf = convertWithOffice(file("sayfalar.rtf"), "pdf", dir.filePath("rtf"));
    const QString info = QString::fromUtf8(run("pdfinfo", {pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(pages))))
        << info.toStdString();
    // 210 mm × 72 / 25.4 ≈ 595.28 pt and 40 mm ≈ 113.39 pt.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +595\\.\\d+ x 113\\.\\d+ pts")))
        << info.toStdString();  // 210 x 40 mm
    // The white title stands on its dark strip there too.
    run("pdftoppm",
        {"-r", "100", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, dir.filePath("sayfa1")});
    // k is pixels per millimetre at 100 dpi, so (150, 9) mm lands on pixel (590, 35). The 5 mm
    // margin plus the strip's 0–190 by 0–8 mm puts the strip at 5–195 by 5–13 mm on the page, and
    // that point lies inside it.
    const double k = 100 / 25.4;
    EXPECT_EQ(QImage(dir.filePath("sayfa1.png")).pixelColor(int(150 * k), int(9 * k)),
              QColor("#1f3864"));

    int done = 0;
    // The callback's first argument is a page number; the last number seen must equal the page
    // count.
    reports::exportTiff(prepared, file("sayfalar.tif"), 100, [&](int n, int) { done = n; });
    EXPECT_EQ(done, pages);
    // identify prints one line per TIFF frame, giving its format, its size and its horizontal
    // resolution.
    const QStringList read =
        QString::fromUtf8(run("identify", {"-format", "%m %wx%h %x\n", file("sayfalar.tif")}))
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(read.size(), pages);
    // At 100 dpi the page is 210 × 100 / 25.4 ≈ 826.8 by 40 × 100 / 25.4 ≈ 157.5 pixels, expected
    // as 827 × 158.
    for (const QString& page : read)
        EXPECT_TRUE(page.startsWith("TIFF 827x158 100")) << page.toStdString();
    // These go through the general exportReport, with the format picked from the file name, and
    // each page becomes a file of its own. 1241 × 237 equals the 210 × 40 mm page at 150 dpi (≈
    // 1240.2 × 236.2, rounded up).
    for (const auto& [suffix, kind] : {std::pair{"jpg", "JPEG"}, std::pair{"bmp", "BMP3"}}) {
        const QString name = file(QStringLiteral("sayfa.") + suffix);
        const QStringList files =
            reports::exportReport(prepared, *reports::exportFormatOf(name), name);
        ASSERT_EQ(files.size(), pages);
        EXPECT_EQ(run("identify", {"-format", "%m %wx%h", files.back()}),
                  QByteArray(kind) + " 1241x237");
    }
}

TEST_F(Exports, ImagesOfSeveralPagesAreNumberedAndAFailedWriteIsReported) {
    const reports::PreparedReport prepared =
        statement(QStringLiteral("<page width=\"210\" height=\"40\" margins=\"5\"/>"));
    ASSERT_GT(prepared.pages.size(), 1u);
    // Pages are written under the given name with _N before the suffix, N counting from 1, at 72
    // dpi here.
    const QStringList files = reports::exportImages(prepared, file("sayfa.png"), "PNG", 72);
    ASSERT_EQ(files.size(), int(prepared.pages.size()));
    EXPECT_EQ(files[1], file("sayfa_2.png"));
    EXPECT_FALSE(QImage(files.back()).isNull());
    // A folder that does not exist makes each exporter throw ExportError.
    EXPECT_THROW(reports::exportCsv(prepared, file("yok/klasor/rapor.csv")), reports::ExportError);
    EXPECT_THROW(reports::exportXlsx(prepared, file("yok/klasor/rapor.xlsx")),
                 reports::ExportError);

    // Only a file is ever replaced: a folder or a device of the name is refused as it is.
    ASSERT_TRUE(QDir(dir.path()).mkdir("klasor.pdf"));
    // A named pipe stands in the way as a device; mode 0600 gives only the owner read and write
    // access.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("boru.csv")).constData(), 0600), 0);
    for (const QString& taken : {file("klasor.pdf"), file("boru.csv")}) {
        EXPECT_THROW(reports::exportReport(prepared, *reports::exportFormatOf(taken), taken),
                     reports::ExportError);
        EXPECT_FALSE(QFileInfo(taken).isFile());
    }
    // A page that cannot be written leaves the pages of the last export as they were, and
    // nothing beside them.
    QFile::remove(files[0]);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sayfa_1.png"));
    const QByteArray lastPage = readBytes(files.back());
    // QDir::Files lists only files, so the folder named sayfa_1.png does not appear in the list.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_THROW(reports::exportImages(prepared, file("sayfa.png"), "PNG", 100),
                 reports::ExportError);
    EXPECT_EQ(readBytes(files.back()), lastPage);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

TEST_F(Exports, PreviewPagesFindsSavesAndOpens) {
    // Records the messages shown to the user and hands out the file name a save dialog would ask
    // for.
    test::RecordingMessages messages;
    reports::ReportPreview preview(
        statement(QStringLiteral("<page width=\"210\" height=\"40\" margins=\"5\"/>")));
    const int pages = preview.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(preview.zoom(), 1.0);
    EXPECT_EQ(preview.currentPage(), 0);
    // Navigation goes through the preview's QActions, found by their object names.
    preview.findChild<QAction*>(QStringLiteral("last"))->trigger();
    EXPECT_EQ(preview.currentPage(), pages - 1);
    preview.findChild<QAction*>(QStringLiteral("previous"))->trigger();
    EXPECT_EQ(preview.currentPage(), pages - 2);

    // Runs only when ORTELAN_RENDER_DIR is set: the preview is shown, a search is made and a
    // screenshot saved, and then page 0 is shown again.
    if (const QString to = qEnvironmentVariable("ORTELAN_RENDER_DIR");
        !to.isEmpty()) {  // to look at
        preview.resize(1100, 800);
        preview.show();
        preview.find(QStringLiteral("şantiye"));
        preview.grab().save(to + QStringLiteral("/preview.png"));
        preview.showPage(0);
    }
    // The lower-case search finds the upper-case ŞANTİYE TESVİYESİ, dotted İ included, and moves
    // the current page to the hit.
    EXPECT_TRUE(preview.find(QStringLiteral("şantiye")));
    const int found = preview.currentPage();
    EXPECT_TRUE(test::pageTexts(preview.report().pages[size_t(found)])
                    .contains(QStringLiteral("ŞANTİYE TESVİYESİ")));
    EXPECT_TRUE(
        preview.find(QStringLiteral("Sayfa")));  // the next hit, from where the last one was
    // A miss returns false and leaves a message that quotes the text searched for.
    EXPECT_FALSE(preview.find(QStringLiteral("böyle bir metin yok")));
    EXPECT_EQ(preview.message(), QStringLiteral("\"böyle bir metin yok\" bulunamadı."));

    // A successful export is reported in the preview's own message; a failed write reaches the
    // message service instead, as lastText shows.
    EXPECT_TRUE(preview.exportTo(reports::ExportFormat::Pdf, file("onizleme.pdf")));
    EXPECT_EQ(preview.message(), QStringLiteral("Dosya yazıldı: %1").arg(file("onizleme.pdf")));
    EXPECT_FALSE(preview.exportTo(reports::ExportFormat::Pdf, file("yok/onizleme.pdf")));
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Dosya yazılamadı")))
        << messages.lastText().toStdString();

    // The save action writes to the name the recording service hands out.
    messages.nextFileName = file("hazir.orp");
    preview.findChild<QAction*>(QStringLiteral("save"))->trigger();
    const QStringList before = test::reportTexts(preview.report());
    QFile::copy(file("hazir.orp"), file("kopya.orp"));
    reports::ReportPreview other(reports::PreparedReport{});
    // A copy of the saved file is opened in a preview that starts with an empty report, and it
    // must give back the same texts.
    EXPECT_TRUE(other.openPrepared(file("kopya.orp")));
    EXPECT_EQ(test::reportTexts(other.report()), before);

    QFile junk(file("bozuk.orp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("bir rapor değil");
    junk.close();
    // A file that is not a prepared report is refused with a message. The preview keeps the pages
    // it last opened, which are as many as the first preview had.
    EXPECT_FALSE(other.openPrepared(file("bozuk.orp")));
    EXPECT_TRUE(
        messages.lastText().startsWith(QStringLiteral("Dosya hazır rapor olarak açılamadı")))
        << messages.lastText().toStdString();
    EXPECT_EQ(other.pageCount(), pages);  // the pages shown stay
}

}  // namespace
