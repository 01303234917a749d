// A template written out reads back into the same model: every shipped one, and the
// attributes whose defaults or spellings a writer easily gets wrong.

#include <gtest/gtest.h>

#include <QDir>

#include "ReportTesting.h"
#include "reports/TemplateWriter.h"

using namespace ortelan;
using reports::ReportTemplate;

namespace {

// Writes the model out as XML and parses that text back under the same name, so a test can compare
// the round trip against the model it started from.
ReportTemplate readBack(const ReportTemplate& report) {
    return reports::parseTemplate(reports::templateXml(report), report.name);
}

}  // namespace

TEST(TemplateWriter, EveryShippedTemplateReadsBackTheSame) {
    const QDir folder(QStringLiteral(ORTELAN_TEMPLATE_DIR));
    const QStringList files = folder.entryList({QStringLiteral("*.fr3")});
    // Stops the test when the folder holds 20 or fewer .fr3 files, so a wrong template path or an
    // empty glob fails instead of passing with nothing checked.
    ASSERT_GT(files.size(), 20);
    for (const QString& file : files) {
        // Failures inside the loop then name the template file they came from.
        SCOPED_TRACE(file.toStdString());
        const ReportTemplate report = reports::loadTemplate(folder.filePath(file));
        const ReportTemplate again = readBack(report);
        // Model equality alone could hide a writer that drifts each pass, so the next check also
        // requires writing the parsed copy to give the same XML text.
        EXPECT_TRUE(again == report);
        EXPECT_EQ(reports::templateXml(again), reports::templateXml(report));
    }
}

TEST(TemplateWriter, DefaultsSpellingsAndEscapesReadBackTheSame) {
    // Each case pairs a trace name with a page element and band markup; raw literals keep entities
    // such as &lt; and &amp;amp; exactly as the parser must see them.
    const struct {
        const char* name;
        const char* page;
        const char* bands;
    } cases[] = {
        {"landscape page, bold page font, an object plain again",
         R"(<page paper="A4" orientation="landscape" margins="5 6 7 8" font="Arial,10,bold"/>)",
         R"(<band kind="pageHeader" height="10" printOnFirstPage="false">
              <text x="0" y="0" w="50" h="5" font=",,">plain</text>
              <text x="50" y="0" w="50" h="5" font="DejaVu Serif,7.25,italic underline"
                    align="right" valign="bottom">serif</text></band>)"},
        {"a paper of its own size, label columns",
         R"(<page width="101.6" height="38.1" margins="0" columns="3" columnGap="2.5"/>)",
         R"(<band kind="masterData" dataset="Fr_Rapor_Ust" height="38.1"
                  printIfDetailEmpty="false" sort='Fr_Rapor_Ust."UNVANI"'/>)"},
        {"frames: a rectangle without borders, a text with two sides, a coloured line",
         R"(<page paper="DL"/>)",
         R"(<band kind="detailData" dataset="Fr_Rapor_Alt" height="5" stretch="true">
              <rect x="0" y="0" w="10" h="5" border="" fill="#80ff0000" radius="1"/>
              <text x="0" y="0" w="10" h="5" border="lt" borderWidth="0.4" borderColor="#123456"
                    wrap="true" stretch="true" shrink="true" hideZeros="true" format="#,##0.00"/>
              <line x1="0" y1="4.9" x2="190" y2="4.9" width="0.5" color="#1f3b63"/>
              <checkbox x="0" y="0" w="4" h="4">Fr_Rapor_Alt."ODENDI" = 'E'</checkbox>
              <barcode x="0" y="0" w="20" h="20" type="qr" showText="false">X</barcode></band>)"},
        {"rich text, chart and gradient fills", R"(<page paper="A5"/>)",
         R"(<band kind="reportSummary" height="60">
              <richtext x="0" y="0" w="80" h="10" stretch="true"><b>[Fr_Rapor."UNVANI"]</b> a &amp;lt; b<br/></richtext>
              <chart x="0" y="10" w="120" h="50" dataset="Fr_Rapor_Alt" value='Fr_Rapor_Alt."TUTAR"'
                     label='Fr_Rapor_Alt."AY"' format="#,##0" fillTo="#000080" gradient="horizontal">Aylar</chart>
              <rect x="0" y="0" w="10" h="5" fill="#ffffff" fillTo="#c0c0c0"/></band>)"},
        {"texts with markup, quotes, blanks and lines of their own", R"(<page/>)",
         R"(<band kind="groupHeader" condition='Fr_Rapor_Alt."AY"' keepTogether="true"
                  repeatOnEveryPage="true" startNewPage="true" printIf="Page &gt; 1">
              <text x="0" y="0" w="10" h="5" printIf="a &lt; b &amp;&amp; c">  [[x] &lt;b&gt; "q"
ikinci satır  </text></band>
            <band kind="detailFooter" of="hareket" height="6" printIfEmpty="true"/>)"},
    };
    // The cases cover a page font, an object font of ",,", an empty border, two border sides,
    // label columns, gradient fills, a chart, escaped printIf conditions, and text with leading
    // and trailing blanks and an embedded newline.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fromUtf8 keeps non-ASCII band text such as "satır" intact before it is built into a
        // template.
        const ReportTemplate report =
            test::templateOf(QString::fromUtf8(c.bands), QString::fromUtf8(c.page));
        const ReportTemplate again = readBack(report);
        // On a mismatch the written XML is printed, showing which attribute the writer changed or
        // dropped.
        EXPECT_TRUE(again == report) << reports::templateXml(report).toStdString();
    }
}
