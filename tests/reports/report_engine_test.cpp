// The layout of reports over real rows: a company database built from the schema for
// master and detail, the report buffer for the rest.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QTemporaryDir>
#include <map>

#include "ReportTesting.h"
#include "db/MemoryTable.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/PageRenderer.h"
#include "reports/TextLayout.h"

using namespace ortelan;
using reports::BandKind;
using test::AccountsWithMovements;

namespace {

TEST_F(AccountsWithMovements, EachMasterRowGetsOnlyItsOwnDetailRows) {
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="8">
          <text x="0" w="100" h="8">HESAP [Fr_Rapor_Ust."CARI_KODU"]</text>
        </band>
        <band kind="detailData" dataset="Fr_Rapor_Alt" height="5">
          <text x="10" w="80" h="5">[Fr_Rapor_Alt."ACIKLAMA"]</text>
          <text x="100" w="30" h="5" align="right" format="#,##0.00">[Fr_Rapor_Alt."BORC_TUTAR"]</text>
        </band>
        <band kind="detailFooter" height="5">
          <text x="100" w="30" h="5" align="right" format="#,##0.00">[SUM(Fr_Rapor_Alt."BORC_TUTAR")]</text>
        </band>)"));
    // The engine lays the template out over the sources given by name; the first name is given in
    // capitals to show that case is ignored.
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("FR_RAPOR_UST"), &accounts);  // names in any case
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &movements);
    // The detail rows and their footer follow each master row and hold only that account's
    // movements; the footer's sum is 1.000,00 + 250,50 = 1.250,50, in the Turkish format of dot
    // thousands and comma decimals.
    EXPECT_EQ(test::reportTexts(engine.prepare()),
              (QStringList{"HESAP 120.001", "KAZI İŞÇİLİĞİ", "1.000,00", "DÖKÜM NAKLİYESİ",
                           "250,50", "1.250,50",
                           "HESAP 120.002",  // no movements: no rows and no footer
                           "HESAP 120.003", "ŞANTİYE TESVİYESİ", "99,99", "99,99"}));
}

// A band sorted by a text goes in the Turkish alphabet: Ç after C and Ö after O, not after Z.
TEST_F(AccountsWithMovements, ASortedBandFollowsTheTurkishAlphabet) {
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="8" sort='Fr_Rapor_Ust."UNVANI"'>
          <text x="0" w="100" h="8">[Fr_Rapor_Ust."UNVANI"]</text>
        </band>)"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &accounts);
    // With plain code-point order, letters such as Ç and Ö would sort after Z.
    EXPECT_EQ(test::reportTexts(engine.prepare()),
              (QStringList{"ÇAĞLAR HAFRİYAT", "ÖZGÜR NAKLİYAT", "YILDIZ İNŞAAT LTD. ŞTİ."}));
}

TEST_F(AccountsWithMovements, ScreenDatasetsStandWhereTheyStood) {
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="reportTitle" height="8"><text x="0" w="100" h="8">[Fr_Firma."CARI_KODU"]</text></band>
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="8"><text x="0" w="100" h="8">[Fr_Rapor_Ust."CARI_KODU"]</text></band>
        <band kind="detailData" dataset="Fr_Rapor_Alt" height="5"><text x="10" w="80" h="5">[Fr_Rapor_Alt."ACIKLAMA"]</text></band>)"));
    // A dataset from the database, set on its second row, given to the report as the company
    // source.
    db::Dataset company(QStringLiteral("Tbl_Firmalar"),
                        &tr);  // a dataset standing on its second row
    company.setSelectSql(QStringLiteral("select * from CARI_KART order by CARI_KODU"));
    company.open();
    company.setCurrentRow(1);
    accounts.setCurrentRow(0);
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Firma"), &company);
    engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &accounts);
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &movements);
    // The title reads the company set's current row, the second one, where a report from the first
    // row would print 120.001.
    EXPECT_EQ(test::reportTexts(engine.prepare()).value(0), QStringLiteral("120.002"));
    // After the report, the master set is back on its first row and the detail holds that row's
    // two movements.
    EXPECT_EQ(accounts.currentRow(), 0);  // the grid showing it did not move
    EXPECT_EQ(movements.rowCount(), 2);   // and its detail holds the first account's rows again
}

TEST_F(AccountsWithMovements, ProgramVariablesAndFaultyExpressions) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Deneme.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Lines of the file: two period variables (the second written twice, in different cases), the
    // invoice amount text, a broken expression, an unknown field, an IIF whose <> is XML-escaped,
    // and an unknown variable with a format call and a double bracket.
    file.write(R"(<report><page paper="A4" margins="10"/>
        <band kind="reportTitle" height="40">
          <text x="0" y="0" w="60" h="5">Başlangıç: [Baslangic_Tarihi]</text>
          <text x="0" y="5" w="60" h="5">Bitiş: [BİTİS_TARİHİ][bitis_tarihi]</text>
          <text x="0" y="10" w="190" h="5">[Fatura_Yazi]</text>
          <text x="0" y="15" w="60" h="5">[1 +]</text>
          <text x="0" y="20" w="60" h="5">[Fr_Rapor_Ust."YOK_BOYLE_ALAN"]</text>
          <text x="0" y="25" w="60" h="5">[IIF(Fr_Rapor_Ust."ID" = 1 and Fr_Rapor_Ust."CARI_KODU" &lt;&gt; '', UpperCase('ilk'), 'öteki')]</text>
          <text x="0" y="30" w="60" h="5">[Tanimsiz_Degisken]|[FormatFloat('#,##0.00', 1234.5)]|[[sabit]</text>
        </band></report>)");
    file.close();

    // A one-row invoice header with GENEL_TOPLAM 2000.05, from which Fatura_Yazi is built.
    db::Dataset invoice(QStringLiteral("Tbl_Fatura_Ust"), &tr);
    invoice.setSelectSql(
        QStringLiteral("select cast(2000.05 as double precision) GENEL_TOPLAM from rdb$database"));
    invoice.open();

    reports::Frm_DataModule_Rapor module;
    module.Fr_Rapor_Ust.attach(&accounts);
    module.setInvoiceHeader(&invoice);
    ASSERT_TRUE(module.loadTemplate(file.fileName()));
    QStringList texts = test::reportTexts(module.prepareReport());
    // One text for each of the seven objects.
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[0], QStringLiteral("Başlangıç: "));  // no filter open: no value
    EXPECT_EQ(texts[1], QStringLiteral("Bitiş: "));
    // The invoice total written out from the header's GENEL_TOPLAM, the two parts apart.
    EXPECT_EQ(texts[2], QStringLiteral("İKİBİN.YTL / BEŞ.YKr "));
    // A broken expression prints itself followed by an error text rather than stopping the report.
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("[1 +] Hata: "))) << texts[3].toStdString();
    EXPECT_TRUE(texts[4].startsWith(QStringLiteral("[Fr_Rapor_Ust.\"YOK_BOYLE_ALAN\"] Hata: ")))
        << texts[4].toStdString();
    EXPECT_EQ(texts[5], QStringLiteral("İLK"));
    // An unknown variable prints as nothing, and a double opening bracket prints a bracket
    // literally.
    EXPECT_EQ(texts[6], QStringLiteral("|1.234,50|[sabit]"));

    module.setPeriodFilter(
        [](int row) { return QVariant(row == 0 ? QDate(2024, 1, 1) : QDate(2024, 3, 31)); });
    invoice.close();  // a closed invoice reads as zero
    texts = test::reportTexts(module.prepareReport());
    EXPECT_EQ(texts[0], QStringLiteral("Başlangıç: 01.01.2024"));
    EXPECT_EQ(texts[1], QStringLiteral("Bitiş: 31.03.202431.03.2024"));
    // With the invoice set closed, both parts of the written amount are empty.
    EXPECT_EQ(texts[2], QStringLiteral(".YTL / .YKr "));
}

// A template is a file anyone can edit: neither loading it nor laying it out may hang the
// program. Without the time limit this test never ends.
TEST_F(AccountsWithMovements, ARunawayExpressionStopsTheReportNamingTemplateAndObject) {
    QTemporaryDir dir;
    // Wraps one band in a report with an A4 page and returns the file's path; EXPECT is used
    // because ASSERT cannot be used in a lambda that returns a value.
    const auto write = [&](const QString& name, const QString& band) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<report><page paper=\"A4\" margins=\"10\"/>%1</report>")
                       .arg(band)
                       .toUtf8());
        return file.fileName();
    };
    reports::Frm_DataModule_Rapor module;
    module.Fr_Rapor_Ust.attach(&accounts);

    // Text that closes the function early and calls a loop of its own: it only fails to parse.
    ASSERT_TRUE(module.loadTemplate(write(QStringLiteral("Kacak.fr3"), QStringLiteral(R"(
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="5">
          <text x="0" w="190" h="5">[1); })(), (function(){ while (true) {} })(), (function() { return (1]</text>
        </band>)"))));
    // One text for each of the three accounts, each a syntax error: the loop inside the text never
    // runs.
    const QStringList texts = test::reportTexts(module.prepareReport());
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Hata: SyntaxError"))) << texts[0].toStdString();

    // A loop that runs: the first row stops the whole report, saying where it stands.
    ASSERT_TRUE(module.loadTemplate(write(QStringLiteral("Dongu.fr3"), QStringLiteral(R"(
        <band kind="masterData" name="cari" dataset="Fr_Rapor_Ust" height="5">
          <text x="0" w="50" h="5">[Fr_Rapor_Ust."UNVANI"]</text>
          <text x="50" w="50" h="5">[(function() { while (true) {} })()]</text>
        </band>)"))));
    // The running loop ends the whole report with a TemplateError that names the template, the
    // band by number and name, the object by number and the one-second limit, and quotes the
    // expression.
    try {
        module.prepareReport();
        FAIL() << "the report must stop";
    } catch (const reports::TemplateError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral(
                "Rapor durduruldu: \"Dongu.fr3\" şablonunda 1. bandın (\"cari\") 2. nesnesindeki "
                "ifade bir saniyede bitmedi.\n[(function() { while (true) {} })()]"));
    }
    // The engine is free again for the next report.
    ASSERT_TRUE(module.loadTemplate(write(QStringLiteral("Liste.fr3"), QStringLiteral(R"(
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="5"><text x="0" w="50" h="5">[Fr_Rapor_Ust."CARI_KODU"]</text></band>)"))));
    EXPECT_EQ(test::reportTexts(module.prepareReport()),
              (QStringList{"120.001", "120.002", "120.003"}));
}

TEST(ReportModule, MissingTemplateGivesAnEmptyReport) {
    reports::Frm_DataModule_Rapor module;
    // loadTemplate is false for a file that is not there, yet prepareReport still gives one page,
    // and it is empty.
    EXPECT_FALSE(module.loadTemplate(QStringLiteral("/yok/boyle/bir/yer/Cari_Ekstre.fr3")));
    const reports::PreparedReport& prepared = module.prepareReport();
    ASSERT_EQ(prepared.pages.size(), 1u);
    EXPECT_TRUE(prepared.pages[0].isEmpty());
}

// A buffer of 70 amounts in three groups, on pages that hold about twenty rows.
class LongStatement : public ::testing::Test {
  protected:
    // Rows 0 to 24 are group G0, 25 to 49 G1 and 50 to 69 G2; row i holds 0.1·(i + 1) + 0.01,
    // which is 10·(i + 1) + 1 cents (0,11 for the first row), and each TARIH is one day after the
    // row before.
    void SetUp() override {
        for (int i = 0; i < 70; ++i) {
            const int row = buffer.append();
            buffer.setValue(row, QStringLiteral("ACIKLAMA"), QStringLiteral("G%1").arg(i / 25));
            buffer.setValue(row, QStringLiteral("TUTAR"), 0.1 * (i + 1) + 0.01);
            buffer.setValue(row, QStringLiteral("TARIH"), QDate(2024, 1, 1).addDays(i));
        }
    }

    db::MemoryTable buffer{QStringLiteral("Tbl_Hafiza"),
                           {{"ACIKLAMA", db::FieldType::Text, 20},
                            {"TUTAR", db::FieldType::Double},
                            {"TARIH", db::FieldType::Date}}};
};

// A heading printed only over a group's continued rows: not where the group opens, and on
// every further page above the repeated captions.
TEST_F(LongStatement, AGroupContinuedOnANewPageIsNamedAboveItsCaptions) {
    // The body is 110 mm; the group heading never prints where its group opens, only on each
    // further page, as printOnFirstPage is false.
    const auto report =
        test::templateOf(QStringLiteral(R"(
        <band kind="pageHeader" height="8"><text x="0" w="80" h="8">BAŞLIK</text></band>
        <band kind="detailHeader" of="rows" height="5" repeatOnEveryPage="true"><text x="0" w="40" h="5">TUTAR</text></band>
        <band kind="groupHeader" name="devam" condition='Fr_Rapor_Alt."ACIKLAMA"' height="5"
              repeatOnEveryPage="true" printOnFirstPage="false">
          <text x="0" w="80" h="5">[Fr_Rapor_Alt."ACIKLAMA"] (devamı)</text></band>
        <band kind="data" name="rows" dataset="Fr_Rapor_Alt" height="4">
          <text x="0" w="40" h="4">[Fr_Rapor_Alt."ACIKLAMA"]</text></band>)"),
                         QStringLiteral("<page width=\"100\" height=\"130\" margins=\"10\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &buffer);
    const reports::PreparedReport prepared = engine.prepare();
    ASSERT_GE(prepared.pages.size(), 3u);
    // The first page opens with the page heading, the captions and the first row, with no group
    // heading.
    EXPECT_EQ(test::pageTexts(prepared.pages[0]).mid(0, 3), (QStringList{"BAŞLIK", "TUTAR", "G0"}));
    for (size_t p = 1; p < prepared.pages.size(); ++p) {
        const QStringList texts = test::pageTexts(prepared.pages[p]);
        ASSERT_GE(texts.size(), 4);
        // Every later page has the page heading, then the heading of the group its first row
        // belongs to (texts[3]), then the captions.
        EXPECT_EQ(texts.mid(0, 3), (QStringList{"BAŞLIK", texts[3] + " (devamı)", "TUTAR"}))
            << "page " << p + 1;
    }
}

TEST_F(LongStatement, TotalsPageNumbersAndHeadersHoldAcrossPageBreaks) {
    const auto report =
        test::templateOf(QStringLiteral(R"(
        <band kind="pageHeader" height="8"><text x="0" w="80" h="8">BAŞLIK</text></band>
        <band kind="detailHeader" of="rows" height="5" repeatOnEveryPage="true"><text x="0" w="40" h="5">TUTAR</text></band>
        <band kind="groupHeader" name="grup" condition='Fr_Rapor_Alt."ACIKLAMA"' height="5" keepTogether="false">
          <text x="0" w="40" h="5">GRUP [Fr_Rapor_Alt."ACIKLAMA"]</text></band>
        <band kind="data" name="rows" dataset="Fr_Rapor_Alt" height="4">
          <text x="0" w="40" h="4" align="right" format="#,##0.00">[Fr_Rapor_Alt."TUTAR"]</text>
          <text x="40" w="40" h="4" align="right" format="#,##0.00">[RUNNING_SUM(Fr_Rapor_Alt."TUTAR")]</text></band>
        <band kind="groupFooter" of="grup" height="5"><text x="0" w="80" h="5" format="#,##0.00">[SUM(Fr_Rapor_Alt."TUTAR")]</text></band>
        <band kind="reportSummary" height="5"><text x="0" w="60" h="5" format="#,##0.00">TOPLAM [SUM(Fr_Rapor_Alt."TUTAR")]</text>
          <text x="60" w="20" h="5">[COUNT()] satır</text></band>
        <band kind="pageFooter" height="10">
          <text x="0" y="0" w="40" h="5">Sayfa [Page] / [Pages]</text>
          <text x="40" y="0" w="40" h="5" format="#,##0.00">[RUNNING_SUM(Fr_Rapor_Alt."TUTAR")]</text>
          <text x="0" y="5" w="40" h="5" format="#,##0.00">[SUM(Fr_Rapor_Alt."TUTAR")]</text>
        </band>)"),
                         QStringLiteral("<page width=\"100\" height=\"130\" margins=\"10\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &buffer);
    const reports::PreparedReport prepared = engine.prepare();
    const int pages = int(prepared.pages.size());
    ASSERT_GE(pages, 4);

    const QLocale tr(QLocale::Turkish);
    // Sums are kept in whole cents, so they add up exactly and are formatted only for comparison.
    auto money = [&](qint64 cents) { return tr.toString(cents / 100.0, 'f', 2); };
    auto centsOf = [](int i) { return qint64(10 * (i + 1) + 1); };
    std::map<QString, qint64> groupSums;
    qint64 total = 0;
    for (int i = 0; i < 70; ++i)
        groupSums[QStringLiteral("G%1").arg(i / 25)] += centsOf(i), total += centsOf(i);

    qint64 carried = 0;
    QStringList groupFooters;
    for (int p = 0; p < pages; ++p) {
        const auto& page = prepared.pages[size_t(p)];
        qint64 onPage = 0;
        int headers = 0, rows = 0;
        QStringList footer;
        for (const auto& item : page.items()) {
            // Only the amount column at x 0 counts; the running sum stands at x 40. Amounts are
            // rounded to cents before they are added.
            if (item.band == BandKind::Data && item.rect.left() < 20)
                onPage += qRound64(item.value.toDouble() * 100), ++rows;
            if (item.band == BandKind::DataHeader) ++headers;
            if (item.band == BandKind::GroupFooter) groupFooters << item.text;
            if (item.band == BandKind::PageFooter) footer << item.text;
        }
        carried += onPage;
        SCOPED_TRACE(p);
        // Each page footer shows the page of the total, the running sum up to that page's end and
        // the sum of that page's own rows.
        EXPECT_EQ(footer, (QStringList{QStringLiteral("Sayfa %1 / %2").arg(p + 1).arg(pages),
                                       money(carried), money(onPage)}));
        if (rows > 0) {
            // The captions print once on every page that has rows.
            EXPECT_EQ(headers, 1);  // the column caption again on every page with rows
        }
        EXPECT_EQ(test::pageTexts(page).value(0), QStringLiteral("BAŞLIK"));
    }
    EXPECT_EQ(carried, total);
    // One group footer for each group, in order, with that group's sum.
    EXPECT_EQ(groupFooters, (QStringList{money(groupSums["G0"]), money(groupSums["G1"]),
                                         money(groupSums["G2"])}));
    const QStringList last = test::pageTexts(prepared.pages.back());
    EXPECT_TRUE(last.contains(QStringLiteral("TOPLAM %1").arg(money(total))))
        << last.join(u'|').toStdString();
    // COUNT() counts all 70 rows.
    EXPECT_TRUE(last.contains(QStringLiteral("70 satır")));
}

TEST_F(LongStatement, GroupHeaderNeverStandsAloneAtThePageFoot) {
    const auto report =
        test::templateOf(QStringLiteral(R"(
        <band kind="groupHeader" condition='Fr_Rapor_Alt."ACIKLAMA"' height="6" keepTogether="true">
          <text x="0" w="40" h="6">[Fr_Rapor_Alt."ACIKLAMA"]</text></band>
        <band kind="data" dataset="Fr_Rapor_Alt" height="4"><text x="0" w="40" h="4">[Line]</text></band>)"),
                         QStringLiteral("<page width=\"100\" height=\"150\" margins=\"10\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &buffer);
    const auto prepared = engine.prepare();
    // 25 rows of 4 mm and a 6 mm header fit a 130 mm page: every group starts a page
    ASSERT_EQ(prepared.pages.size(), 3u);
    for (size_t p = 0; p < 3; ++p) {
        const QStringList texts = test::pageTexts(prepared.pages[p]);
        EXPECT_EQ(texts.value(0), QStringLiteral("G%1").arg(p));
        // Line keeps counting across the groups, so page p starts at row 25p + 1.
        EXPECT_EQ(texts.value(1), QString::number(25 * p + 1));  // Line counts the band's rows
    }
}

TEST_F(LongStatement, FootersNeverStartAPageAlone) {
    // Twenty-five rows of 4 mm fill a 100 mm body exactly: the group's total takes its last
    // row along to the next page, and that page's total counts it there.
    const auto report =
        test::templateOf(QStringLiteral(R"(
        <band kind="groupHeader" name="g" condition='Fr_Rapor_Alt."ACIKLAMA"' height="0"/>
        <band kind="data" dataset="Fr_Rapor_Alt" height="4"><text x="0" w="40" h="4">[Line]</text></band>
        <band kind="groupFooter" of="g" height="6"><text x="0" w="80" h="6">ARA TOPLAM</text></band>
        <band kind="pageFooter" height="10"><text x="0" w="80" h="10" format="#,##0.00">[SUM(Fr_Rapor_Alt."TUTAR")]</text></band>)"),
                         QStringLiteral("<page width=\"100\" height=\"130\" margins=\"10\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &buffer);
    const auto prepared = engine.prepare();
    ASSERT_GE(prepared.pages.size(), 2u);
    const QStringList first = test::pageTexts(prepared.pages[0]),
                      second = test::pageTexts(prepared.pages[1]);
    // The first page ends with row 24 and then its page footer, whose sum covers those 24 rows
    // only.
    EXPECT_EQ(first.value(first.size() - 2), QStringLiteral("24"));
    EXPECT_EQ(second.mid(0, 2), (QStringList{"25", "ARA TOPLAM"}));
    qint64 firstPage = 0;
    // Rows 0 to 23 in cents, by the fixture's formula.
    for (int i = 0; i < 24; ++i) firstPage += 10 * (i + 1) + 1;
    EXPECT_EQ(first.last(), QLocale(QLocale::Turkish).toString(firstPage / 100.0, 'f', 2));
}

TEST_F(LongStatement, TheCarriedTotalPrintsOnlyWhereAnotherPageFollows) {
    const auto report =
        test::templateOf(QStringLiteral(R"(
        <band kind="data" dataset="Fr_Rapor_Alt" height="4"><text x="0" w="40" h="4">[Line]</text></band>
        <band kind="pageFooter" height="5">
          <text x="0" w="20" h="5">[Page]</text>
          <text x="20" w="60" h="5" printIf="not IsLastPage">Nakli yekün: [FormatFloat('#,##0.00', RUNNING_SUM(Fr_Rapor_Alt."TUTAR"))]</text>
        </band>)"),
                         QStringLiteral("<page width=\"100\" height=\"130\" margins=\"10\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &buffer);
    const auto prepared = engine.prepare();
    ASSERT_GE(prepared.pages.size(), 3u);
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        SCOPED_TRACE(p);
        const QStringList texts = test::pageTexts(prepared.pages[p]);
        const bool carried = std::any_of(texts.begin(), texts.end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("Nakli yekün: "));
        });
        // The carried total prints on each page but the last; the page number prints on every
        // page.
        EXPECT_EQ(carried, p + 1 < prepared.pages.size());
        EXPECT_TRUE(
            texts.contains(QString::number(p + 1)));  // the rest of the footer prints on every page
    }
}

TEST_F(LongStatement, LabelsFillThreeColumnsOfEightRows) {
    const auto report = test::templateOf(
        QStringLiteral(R"(<band kind="masterData" dataset="Fr_Rapor_Ust" height="37.125">
            <text x="2" y="2" w="60" h="6">[Fr_Rapor_Ust."TUTAR"]</text></band>)"),
        QStringLiteral("<page paper=\"A4\" margins=\"0\" columns=\"3\" columnGap=\"0\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &buffer);
    const auto prepared = engine.prepare();
    // 210 mm over three columns gives 70 mm each, and 297 / 37.125 gives eight rows: 24 labels a
    // page.
    ASSERT_EQ(prepared.pages.size(), 3u);  // 24 labels a page: 24 + 24 + 22
    EXPECT_EQ(prepared.pages[0].itemCount(), 24);
    EXPECT_EQ(prepared.pages[2].itemCount(), 22);
    // Labels fill across a row before the next row: item 2 is the third column, at 2 + 2 · 70 =
    // 142, and item 3 starts the second row.
    const QRectF fourth = prepared.pages[0].item(3).rect;  // first column of the second row
    EXPECT_NEAR(fourth.left(), 2, 1e-6);
    EXPECT_NEAR(fourth.top(), 37.125 + 2, 1e-6);
    EXPECT_NEAR(prepared.pages[0].item(2).rect.left(), 2 + 140, 1e-6);
}

TEST_F(LongStatement, StartNewPagePutsEachRowOnItsOwnPage) {
    // Three rows, each on a page of its own.
    buffer.clear();
    for (int i = 0; i < 3; ++i)
        buffer.setValue(buffer.append(), QStringLiteral("ACIKLAMA"), QStringLiteral("Z%1").arg(i));
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="20" startNewPage="true">
          <text x="100" y="50" w="100" h="8">[Fr_Rapor_Ust."ACIKLAMA"]</text></band>)"),
                                         QStringLiteral("<page paper=\"DL\" margins=\"0\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &buffer);
    const auto prepared = engine.prepare();
    ASSERT_EQ(prepared.pages.size(), 3u);
    // The DL page is 220 by 110 mm.
    EXPECT_EQ(prepared.pages[1].size, QSizeF(220, 110));
    EXPECT_EQ(test::pageTexts(prepared.pages[2]), QStringList{QStringLiteral("Z2")});
}

TEST_F(LongStatement, ABandWithoutRowsPrintsOnlyTheHeaderAndFooterThatAskForIt) {
    // No rows at all, so neither group band prints in any case; only the header and footer whose
    // printIfEmpty is true show up.
    buffer.clear();
    const struct {
        const char *header, *footer;
        QStringList texts;
    } cases[] = {
        {"false", "false", {}},
        {"false", "true", {"SON"}},
        {"true", "true", {"BAŞLIK", "SON"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.join(u' ').toStdString());
        const auto report = test::templateOf(
            QStringLiteral(R"(
            <band kind="detailHeader" of="rows" height="5" printIfEmpty="%1"><text x="0" w="40" h="5">BAŞLIK</text></band>
            <band kind="groupHeader" name="g" condition='Fr_Rapor_Alt."ACIKLAMA"' height="5"><text x="0" w="40" h="5">GRUP</text></band>
            <band kind="data" name="rows" dataset="Fr_Rapor_Alt" height="4"><text x="0" w="40" h="4">[Line]</text></band>
            <band kind="groupFooter" of="g" height="5"><text x="0" w="40" h="5">toplamı [SUM(Fr_Rapor_Alt."TUTAR")]</text></band>
            <band kind="detailFooter" of="rows" height="5" printIfEmpty="%2"><text x="0" w="40" h="5">SON</text></band>)")
                .arg(QString::fromLatin1(c.header), QString::fromLatin1(c.footer)));
        reports::ReportEngine engine(report);
        engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &buffer);
        EXPECT_EQ(test::reportTexts(engine.prepare()), c.texts);
    }
}

TEST(ReportLayout, AShrinkingTextTakesASmallerFontOnlyWhenItDoesNotFit) {
    db::MemoryTable rows(QStringLiteral("Tbl_Hafiza"), {{"YETKILI", db::FieldType::Text, 100}});
    for (const char* name : {"Ali Veli", "Abdülkadir Karamehmetoğlu, Satın Alma Sorumlusu"})
        rows.setValue(rows.append(), QStringLiteral("YETKILI"), QString::fromUtf8(name));
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="data" dataset="Fr_Rapor" height="20">
          <text x="0" y="0" w="60" h="4" font=",8" shrink="true">[Fr_Rapor."YETKILI"]</text>
          <text x="0" y="5" w="60" h="7" font=",8" wrap="true" shrink="true">[Fr_Rapor."YETKILI"]</text>
        </band>)"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor"), &rows);
    // Items go row by row: the one-line and two-line texts of the short name, then those of the
    // long one.
    const auto items = engine.prepare().pages.at(0).items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].font.pointSizeF(), 8);
    EXPECT_EQ(items[1].font.pointSizeF(), 8);
    // The one-line text of the long name takes a smaller font, still within the width less an
    // inset on each side; one 0.25 pt step up would no longer fit.
    EXPECT_LT(items[2].font.pointSizeF(), 8);  // one line holds it only smaller
    EXPECT_LE(reports::textWidth(items[2].font, items[2].text), 60 - 2 * reports::kTextInset);
    QFont larger = items[2].font;  // and no smaller than it must
    larger.setPointSizeF(larger.pointSizeF() + 0.25);
    EXPECT_GT(reports::textWidth(larger, items[2].text), 60 - 2 * reports::kTextInset);
    // The wrapping box, two lines at 8 pt, holds the long name at its own size.
    EXPECT_EQ(items[3].font.pointSizeF(), 8);  // two lines hold it as it is
}

// Every line of a printed text within its box's width, and its lines within its height.
void expectWhole(const reports::Primitive& p) {
    // The room is the box's width less the inset on both sides, with a small tolerance for
    // rounding.
    const double room = p.rect.width() - 2 * reports::kTextInset + 1e-6;
    if (!p.wrap) {
        EXPECT_LE(reports::textWidth(p.font, p.text), room) << p.text.toStdString();
        return;
    }
    // A wrapped text is split as the layout splits it, at the box's width, and then each line and
    // the total height are checked.
    const reports::WrappedText lines(p.font, p.rect.width(), p.text);
    for (int i = 0; i < lines.lineCount(); ++i)
        EXPECT_LE(reports::textWidth(p.font, lines.line(i)), room) << p.text.toStdString();
    EXPECT_LE(lines.height(), p.rect.height() + 1e-6) << p.text.toStdString();
}

TEST(ReportLayout, NothingOfATextWiderThanItsBoxIsLost) {
    const QString description = QStringLiteral(
        "Kuzey şantiyesi kazı, dolgu ve sıkıştırma işleri; hafriyatın döküm alanına taşınması");
    const QString amount = QStringLiteral("-12.345.678,90");
    const struct {
        const char* name;
        const char* attributes;  // of a text 20 x 5 mm, 8 pt, in a stretching band
        QVariant value;
        QString printed;
        bool smaller, wraps, taller;
    } cases[] = {
        {"a number that fits", R"(align="right" format="#,##0.00")", 125000.0, "125.000,00", false,
         false, false},
        {"a number shrinks on its line", R"(align="right" format="#,##0.00")", -12345678.9, amount,
         true, false, false},
        {"even where it may wrap and grow", R"(format="#,##0.00" wrap="true" stretch="true")",
         -12345678.9, amount, true, false, false},
        {"a text that may not wrap shrinks", "", "ŞANTİYE TESVİYESİ", "ŞANTİYE TESVİYESİ", true,
         false, false},
        {"a text that may grow wraps", R"(stretch="true")", description, description, false, true,
         true},
        {"lines too many for a fixed box shrink", R"(wrap="true")", "ŞANTİYE TESVİYESİ VE DÖKÜM",
         "ŞANTİYE TESVİYESİ VE DÖKÜM", true, true, false},
        {"a document number is not broken", R"(wrap="true" stretch="true")", "FTR-2024000001234567",
         "FTR-2024000001234567", true, true, false},
        {"a box too narrow even at the smallest size", R"(w="4" align="right" format="#,##0.00")",
         -12345678.9, amount, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A double value gets a Double field and formatted printing; any other value gets a text
        // field.
        const bool number = c.value.typeId() == QMetaType::Double;
        db::MemoryTable rows(
            QStringLiteral("Tbl_Hafiza"),
            {{"DEGER", number ? db::FieldType::Double : db::FieldType::Text, 200}});
        rows.setValue(rows.append(), QStringLiteral("DEGER"), c.value);
        QString attributes = QString::fromUtf8(c.attributes);
        // Each case is 20 mm wide unless it sets its own width.
        if (!attributes.contains(QStringLiteral("w="))) attributes += QStringLiteral(R"( w="20")");
        const auto report = test::templateOf(QStringLiteral(R"(
            <band kind="data" dataset="Fr_Rapor" height="20" stretch="true">
              <text x="0" y="0" h="5" font=",8" %1>[Fr_Rapor."DEGER"]</text>
            </band>)")
                                                 .arg(attributes));
        reports::ReportEngine engine(report);
        engine.setSource(QStringLiteral("Fr_Rapor"), &rows);
        const auto items = engine.prepare().pages.at(0).items();
        ASSERT_EQ(items.size(), 1u);
        const reports::Primitive& p = items[0];
        EXPECT_EQ(p.text, c.printed);
        expectWhole(p);
        EXPECT_EQ(p.font.pointSizeF() < 8, c.smaller);
        // However far a text shrinks, it stays at or above the smallest point size.
        EXPECT_GE(p.font.pointSizeF(), reports::kSmallestPointSize);
        EXPECT_EQ(p.wrap, c.wraps);
        // Only the text that may grow and the 4 mm box end up taller than 5 mm.
        EXPECT_EQ(p.rect.height() > 5, c.taller);
    }
}

TEST(ReportLayout, ATextTallerThanAPageGoesOnBetweenItsLines) {
    QStringList words;
    for (int i = 0; i < 400; ++i) words << QStringLiteral("kelime%1").arg(i);
    db::MemoryTable notes(QStringLiteral("Tbl_Hafiza"), {{"ACIKLAMA", db::FieldType::Memo}});
    notes.setValue(notes.append(), QStringLiteral("ACIKLAMA"), words.join(u' '));
    // Page of 100 mm with 10 mm margins and a 10 mm footer: the data may run from 10 to 80 mm.
    const auto report =
        test::templateOf(QStringLiteral(R"(
        <band kind="data" dataset="Fr_Rapor_Alt" height="6" stretch="true">
          <text x="0" y="0" w="80" h="6" wrap="true" stretch="true" valign="top" border="lrtb">[Fr_Rapor_Alt."ACIKLAMA"]</text></band>
        <band kind="pageFooter" height="10"><text x="0" w="80" h="10">[Page]</text></band>)"),
                         QStringLiteral("<page width=\"100\" height=\"100\" margins=\"10\"/>"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &notes);
    const auto prepared = engine.prepare();
    ASSERT_GE(prepared.pages.size(), 3u);
    QStringList printed;
    for (const auto& page : prepared.pages)
        for (const auto& item : page.items())
            if (item.band == BandKind::Data) {
                // Each piece of the text stays within the body, above the footer.
                EXPECT_GE(item.rect.top(), 10 - 1e-6);
                EXPECT_LE(item.rect.bottom(), 80 + 1e-6);  // above the footer
                // every line fits its piece: measured as the layout measures
                EXPECT_LE(reports::measureTextHeight(item.font, item.rect.width(), item.text),
                          item.rect.height() + 0.7);
                printed << item.text.split(u' ', Qt::SkipEmptyParts);
            }
    // The pieces put together give every word once, in order: none is lost or printed twice.
    EXPECT_EQ(printed, words);
}

// Where a page image is not white, in millimetres.
QRectF inkBox(const QImage& image, double dpi) {
    // Unites all pixels darker than grey 200 into one rectangle and converts it to millimetres at
    // 25.4 / dpi per pixel; a blank page gives an empty rectangle.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(row[x]) < 200) ink |= QRect(x, y, 1, 1);
    }
    const double mm = 25.4 / dpi;
    return QRectF(ink.x() * mm, ink.y() * mm, ink.width() * mm, ink.height() * mm);
}

TEST(ReportLayout, AWrappedTextPrintsWithinItsBoxOnEveryDevice) {
    // A screen, an image export and a printer each lay a font out a little differently; none
    // may print a line more than the row was stretched for, and a word wider than the column
    // breaks inside it rather than running into the next one.
    const char* const texts[] = {
        "Kazı işçiliği ve döküm nakliyesi; şantiye tesviyesi, hafriyat taşıma",  // 68
        "IBAN: TR3300061005197864578413260000"};
    for (const char* text : texts)
        for (const char* font : {"DejaVu Sans,7.5", "DejaVu Sans,7.5,bold"})
            for (int tenths = 200; tenths <= 400; tenths += 3) {
                const double width = tenths / 10.0;
                db::MemoryTable rows(QStringLiteral("Tbl_Hafiza"),
                                     {{"ACIKLAMA", db::FieldType::Text, 100}});
                rows.setValue(rows.append(), QStringLiteral("ACIKLAMA"), QString::fromUtf8(text));
                const auto report = test::templateOf(
                    QStringLiteral(R"(
                    <band kind="data" dataset="Fr_Rapor" height="5" stretch="true">
                      <text x="0" y="0" w="%1" h="5" font="%2" wrap="true" stretch="true">[Fr_Rapor."ACIKLAMA"]</text>
                    </band>)")
                        .arg(width)
                        .arg(QString::fromLatin1(font)),
                    QStringLiteral("<page width=\"60\" height=\"70\" margins=\"10\"/>"));
                reports::ReportEngine engine(report);
                engine.setSource(QStringLiteral("Fr_Rapor"), &rows);
                const reports::PreparedPage page = engine.prepare().pages.at(0);
                ASSERT_EQ(page.itemCount(), 1);
                for (double dpi : {48.0, 96.0, 150.0, 300.0}) {
                    SCOPED_TRACE(QStringLiteral("%1 / %2 / %3 mm at %4 dpi")
                                     .arg(QString::fromUtf8(text), QString::fromLatin1(font))
                                     .arg(width)
                                     .arg(dpi)
                                     .toStdString());
                    const double pixel = 25.4 / dpi;  // ink comes in whole pixels
                    // The box is widened by one pixel on each side, as ink is measured in whole
                    // pixels.
                    const QRectF box = page.item(0).rect.adjusted(-pixel, -pixel, pixel, pixel);
                    const QRectF ink = inkBox(reports::renderPage(page, dpi), dpi);
                    EXPECT_TRUE(box.contains(ink))
                        << "ink " << ink.top() << ".." << ink.bottom() << " x " << ink.left()
                        << ".." << ink.right() << " in " << box.top() << ".." << box.bottom()
                        << " x " << box.left() << ".." << box.right();
                }
            }
}

TEST(ReportLayout, ShadingAndFramesGrowWithAStretchedRow) {
    db::MemoryTable rows(QStringLiteral("Tbl_Hafiza"), {{"ACIKLAMA", db::FieldType::Text, 100}});
    rows.setValue(rows.append(), QStringLiteral("ACIKLAMA"),
                  QStringLiteral("ŞANTİYE TESVİYESİ VE HAFRİYAT TAŞIMASI, ÜÇ GÜN"));
    rows.setValue(rows.append(), QStringLiteral("ACIKLAMA"), QStringLiteral("KAZI"));
    // Each row prints five items: the shading, the bordered line number, the description, the line
    // and the short text.
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="data" dataset="Fr_Rapor" height="5" stretch="true">
          <rect x="0" y="0" w="80" h="5" fill="#eef1f6" border=""/>
          <text x="0" y="0" w="10" h="5" border="all">[Line]</text>
          <text x="10" y="0" w="25" h="5" wrap="true" stretch="true">[Fr_Rapor."ACIKLAMA"]</text>
          <line x1="80" y1="0" x2="80" y2="5"/>
          <text x="40" y="0" w="20" h="3">ÜST</text>
        </band>)"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor"), &rows);
    const auto items = engine.prepare().pages.at(0).items();
    ASSERT_EQ(items.size(), 10u);
    const double rowBottom = items[2].rect.bottom();
    // The first row's description stretched it past 16 mm, its 10 mm top plus the band's 5 mm and
    // more.
    ASSERT_GT(rowBottom, 10 + 5 + 1);                   // the description took more than one line
    EXPECT_NEAR(items[5].rect.top(), rowBottom, 1e-6);  // the second row starts below it
    for (int shape : {0, 1, 3}) {
        SCOPED_TRACE(shape);
        // The shading, the bordered number and the line all run from the row's top to its
        // stretched foot.
        EXPECT_NEAR(items[size_t(shape)].rect.top(), 10, 1e-6);
        EXPECT_NEAR(items[size_t(shape)].rect.bottom(), rowBottom, 1e-6);
    }
    EXPECT_NEAR(items[4].rect.height(), 3,
                1e-6);  // a plain text above the row's foot stays as drawn
    EXPECT_NEAR(items[5].rect.height(), 5, 1e-6);  // a row that did not stretch keeps its shapes
}

TEST(ReportExpressions, EmptyValuesPrintNothingAndStillCount) {
    db::MemoryTable rows(QStringLiteral("Tbl_Hafiza"), {{"ADRES_1", db::FieldType::Text, 40},
                                                        {"ADRES_2", db::FieldType::Text, 40},
                                                        {"TUTAR", db::FieldType::Double},
                                                        {"VADE", db::FieldType::Date}});
    // Fields left unset are NULL; the first row has an address and an amount, the second a second
    // address and a due date.
    int row = rows.append();  // the empty fields are left unset: NULL
    rows.setValue(row, QStringLiteral("ADRES_1"), QStringLiteral("Sanayi Cad. 5"));
    rows.setValue(row, QStringLiteral("TUTAR"), 10.0);
    row = rows.append();
    rows.setValue(row, QStringLiteral("ADRES_2"), QStringLiteral("Kat 2"));
    rows.setValue(row, QStringLiteral("VADE"), QDate(2024, 3, 1));
    const struct {
        const char* expression;
        const char* first;  // over the first row, then the second
        const char* second;
    } cases[] = {
        {R"(Trim(Fr_Rapor."ADRES_1" + ' ' + Fr_Rapor."ADRES_2"))", "Sanayi Cad. 5", "Kat 2"},
        {R"(Fr_Rapor."ADRES_2" + '|' + Fr_Rapor."ADRES_1")", "|Sanayi Cad. 5", "Kat 2|"},
        {R"(Fr_Firma."UNVANI" + Fr_Firma."ADRES_1")", "", ""},  // no company row attached
        {R"(Fr_Rapor."TUTAR" + 5)", "15", "5"},
        {R"(IIF(Fr_Rapor."TUTAR" > 0, 'borçlu', 'yok'))", "borçlu", "yok"},
        {R"(IIF(Fr_Rapor."VADE" == null, 'vadesiz', 'vadeli'))", "vadesiz", "vadeli"},
        {R"(FormatFloat('#,##0.00', Fr_Rapor."TUTAR"))", "10,00", ""},
        {R"(Fr_Rapor."TUTAR")", "10", ""},
    };
    QString objects;
    // One object per expression, 5 mm apart, escaped for the XML.
    for (size_t i = 0; i < std::size(cases); ++i)
        objects += QStringLiteral(R"(<text x="0" y="%1" w="90" h="5">[%2]</text>)")
                       .arg(5 * i)
                       .arg(QString::fromUtf8(cases[i].expression).toHtmlEscaped());
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="data" dataset="Fr_Rapor" height="40">%1</band>
        <band kind="reportSummary" height="5"><text x="0" w="90" h="5">[SUM(Fr_Rapor."TUTAR")]|[COUNT(Fr_Rapor."TUTAR")]|[SUM(Fr_Rapor."TUTAR" * 2)]</text></band>)")
                                             .arg(objects));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor"), &rows);
    const auto items = engine.prepare().pages.at(0).items();
    // Each object once for each row, then the summary.
    ASSERT_EQ(items.size(), 2 * std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].expression);
        // items[i] is the first row's value and items[n + i] the second's, n being the number of
        // cases.
        EXPECT_EQ(items[i].text, QString::fromUtf8(cases[i].first));
        EXPECT_EQ(items[std::size(cases) + i].text, QString::fromUtf8(cases[i].second));
    }
    EXPECT_EQ(items.back().text,
              QStringLiteral("10|1|20"));  // an empty amount adds nothing and is not counted
}

// Amounts stored before they were kept in cents (1,005 is held as 1,00499…): each prints
// rounded as the database rounds money, and the total is the sum of what was printed. A
// total printed with four decimals is a quantity's and keeps them.
TEST(ReportExpressions, TotalsAreTheSumOfThePrintedAmounts) {
    db::MemoryTable rows(QStringLiteral("Tbl_Hafiza"),
                         {{"TUTAR", db::FieldType::Double}, {"MIKTAR", db::FieldType::Double}});
    // The amounts halfway between cents, held in binary just below the half.
    for (const auto& [amount, quantity] :
         {std::pair{1.005, 1.2345}, {0.285, 2.0001}, {12.345, 0.0004}}) {
        const int row = rows.append();
        rows.setValue(row, QStringLiteral("TUTAR"), amount);
        rows.setValue(row, QStringLiteral("MIKTAR"), quantity);
    }
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="data" dataset="Fr_Rapor" height="5"><text x="0" w="40" h="5" format="#,##0.00">[Fr_Rapor."TUTAR"]</text></band>
        <band kind="reportSummary" height="15">
          <text x="0" y="0" w="40" h="5" format="#,##0.00">[SUM(Fr_Rapor."TUTAR")]</text>
          <text x="0" y="5" w="40" h="5">[FormatFloat('#,##0.00', SUM(Fr_Rapor."TUTAR") / COUNT())]</text>
          <text x="0" y="10" w="40" h="5" format="#,##0.0000">[SUM(Fr_Rapor."MIKTAR")]</text></band>)"));
    reports::ReportEngine engine(report);
    engine.setSource(QStringLiteral("Fr_Rapor"), &rows);
    // Printed 1,01 + 0,29 + 12,35 = 13,65, the sum of the printed amounts, not of the stored
    // values; the average is 13,65 / 3 = 4,55; the quantities keep four decimals: 3,2350.
    EXPECT_EQ(test::reportTexts(engine.prepare()),
              (QStringList{"1,01", "0,29", "12,35", "13,65", "4,55", "3,2350"}));
}

// An unknown band kind, a data band with no dataset, the wrong root element and a report never
// closed are all refused with a TemplateError.
TEST(ReportTemplate, BrokenFilesAreRefusedWithTheirLine) {
    EXPECT_THROW(reports::parseTemplate("<report><band kind=\"yok\"/></report>"),
                 reports::TemplateError);
    EXPECT_THROW(reports::parseTemplate("<report><band kind=\"data\"/></report>"),
                 reports::TemplateError);
    EXPECT_THROW(reports::parseTemplate("<rapor/>"), reports::TemplateError);
    EXPECT_THROW(reports::parseTemplate("<report><page/>"), reports::TemplateError);
}

}  // namespace

namespace {

TEST(ReportObjects, BarcodesCheckBoxesAndHiddenObjects) {
    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="reportTitle" height="60">
          <barcode x="0" y="0" w="60" h="15" type="code128">120.001</barcode>
          <barcode x="0" y="20" w="20" h="20" type="qr">YILDIZ İNŞAAT</barcode>
          <barcode x="30" y="20" w="40" h="15" type="ean13">ABC</barcode>
          <checkbox x="80" y="0" w="4" h="4">1 = 1</checkbox>
          <checkbox x="90" y="0" w="4" h="4">[Tanimsiz]</checkbox>
          <text x="100" y="0" w="40" h="5" printIf="Page = 2">görünmez</text>
        </band>)"));
    // No sources are set: every object here is a constant or an unknown name.
    const auto items = reports::ReportEngine(report).prepare().pages.at(0).items();
    ASSERT_EQ(items.size(), 6u);  // code, its caption, QR, the EAN's fault, two boxes
    EXPECT_EQ(items[0].kind, reports::ObjectKind::Barcode);
    EXPECT_GT(items[0].bars.size(), 10u);
    for (const QRectF& bar : items[0].bars)
        EXPECT_TRUE(QRectF(10, 10, 60, 11.5).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(bar));
    EXPECT_EQ(items[1].text, QStringLiteral("120.001"));
    EXPECT_EQ(items[2].kind, reports::ObjectKind::Barcode);
    QRectF qr;
    for (const QRectF& bar : items[2].bars) qr |= bar;
    // The QR code is square and no wider than its 20 mm box.
    EXPECT_NEAR(qr.width(), qr.height(), 1e-6);  // square, inside its box
    EXPECT_LE(qr.width(), 20 + 1e-6);
    EXPECT_EQ(items[3].kind, reports::ObjectKind::Text);
    // An EAN-13 cannot carry letters, so an error text takes the place of the code.
    EXPECT_TRUE(items[3].text.startsWith(QStringLiteral("[ABC] Hata: ")));
    // A true expression checks the box; an unknown name leaves it unchecked. The text with printIf
    // is left out on page 1.
    EXPECT_TRUE(items[4].checked);
    EXPECT_FALSE(items[5].checked);
}

TEST(ReportObjects, ImagesFromBesideTheTemplateAndFromAField) {
    QTemporaryDir folder;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder.filePath(QStringLiteral("logo.png"))));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The image's pixels are left unset; only its size is compared.
    QImage(10, 30, QImage::Format_RGB32).save(&buffer, "PNG");
    db::MemoryTable pictures(QStringLiteral("Tbl_Resim"), {{"RESIM", db::FieldType::Memo}});
    pictures.setValue(pictures.append(), QStringLiteral("RESIM"), png);

    const auto report = test::templateOf(QStringLiteral(R"(
        <band kind="reportTitle" height="40">
          <image x="0" y="0" w="40" h="20" file="logo.png"/>
          <image x="50" y="0" w="20" h="30" field='Fr_Rapor."RESIM"'/>
          <image x="80" y="0" w="20" h="30" file="yok.png"/>
        </band>)"));
    // The folder given to the engine is where file names in the template are looked up.
    reports::ReportEngine engine(report, folder.path());
    engine.setSource(QStringLiteral("Fr_Rapor"), &pictures);
    const auto items = engine.prepare().pages.at(0).items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].image.size(), QSize(40, 20));
    EXPECT_EQ(items[1].image.size(), QSize(10, 30));
    // The missing file still gives an item, with a null image.
    EXPECT_TRUE(items[2].image.isNull());  // a missing picture leaves its place empty
}

}  // namespace
