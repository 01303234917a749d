// Rich text, gradient fills and bar charts: read from the template, laid out from the data,
// drawn, and carried into the exports that can show them.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ReportTesting.h"
#include "reports/PageRenderer.h"
#include "reports/ReportExport.h"

using namespace ortelan;
using reports::ChartBar;
using reports::ObjectKind;
using reports::Primitive;

namespace {

class Objects : public test::AccountsWithMovements {
  protected:
    reports::PreparedReport letters() {
        // Gives one movement the label NAKİT, so the first account's chart has a second bar beside
        // FATURA.
        test::exec(tr, "UPDATE CARI_HAREKET SET EVRAK_TIPI = 'NAKİT' WHERE ID = 2");
        // Adds a credit ('A') of 500 under FATURA for account 1. The chart's value is BORC_TUTAR
        // minus ALACAK_TUTAR, so this row lowers that label's sum rather than adding a new bar.
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                   "BORC_ALACAK, TUTAR, ISLEM_YERI, EDIT_RECORD) VALUES (4, 1, '09.03.2024', "
                   "'İADE', 'FATURA', 'A', 500, 'CH', 'P')");
        // Both datasets are closed before either reopens, so the master and its detail reread the
        // rows just written.
        accounts.close();
        movements.close();
        accounts.open();
        movements.open();
        // A value's own markup prints as text; the template's markup formats.
        report = test::templateOf(QStringLiteral(R"(
            <band kind="masterData" dataset="Fr_Rapor_Ust" height="62">
              <richtext x="0" y="0" w="120" h="6" stretch="true"><b>Sayın</b> [Fr_Rapor_Ust."UNVANI" + ' &lt;i&gt;'],<br/><font color="#c00000">[IIF(1 &lt; 2, 'bakiyeniz', 'yok')]</font> aşağıdadır.</richtext>
              <rect x="130" y="0" w="60" h="10" fill="#ffffff" fillTo="#000080" border=""/>
              <chart x="0" y="14" w="120" h="45" dataset="Fr_Rapor_Alt" label='Fr_Rapor_Alt."EVRAK_TIPI"'
                     value='Fr_Rapor_Alt."BORC_TUTAR" - Fr_Rapor_Alt."ALACAK_TUTAR"' format="#,##0.00">Hareketler</chart>
            </band>)"));
        // The engine binds its datasets by the names the template uses: Fr_Rapor_Ust drives the
        // band and Fr_Rapor_Alt feeds the chart.
        reports::ReportEngine engine(report);
        engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &accounts);
        engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &movements);
        return engine.prepare();
    }

    // Keeps the page's primitives of one kind in page order. The tests index the result by master
    // row, so they rely on that order.
    static std::vector<Primitive> ofKind(const reports::PreparedPage& page, ObjectKind kind) {
        std::vector<Primitive> found;
        for (const Primitive& p : page.items())
            if (p.kind == kind) found.push_back(p);
        return found;
    }

    // Kept in the fixture rather than in letters(), so the template outlives the engine built from
    // it.
    reports::ReportTemplate report;
    // A temporary folder for the exports, removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(Objects, RichTextAndChartsAreMadeFromEachRow) {
    const reports::PreparedReport prepared = letters();
    // All three accounts fit on one page.
    ASSERT_EQ(prepared.pages.size(), 1u);
    const auto texts = ofKind(prepared.pages[0], ObjectKind::RichText);
    // One rich text per master row, three accounts in all.
    ASSERT_EQ(texts.size(), 3u);
    // In the plain text, <br/> becomes a newline and the value's own "<i>" stays as literal
    // characters.
    EXPECT_EQ(texts[0].text, "Sayın YILDIZ İNŞAAT LTD. ŞTİ. <i>,\nbakiyeniz aşağıdadır.");
    // The markup keeps the template's <b> and escapes the value's "<i>", so only the template's
    // tags format.
    EXPECT_TRUE(texts[0].markup.startsWith("<b>Sayın</b> YILDIZ İNŞAAT LTD. ŞTİ. &lt;i&gt;,<br>"))
        << texts[0].markup.toStdString();
    // stretch="true" lets the box grow past its h of 6 mm once the break gives two lines.
    EXPECT_GT(texts[0].rect.height(), 6);  // two lines stretched it

    // Rows of one label add up; a credit goes below the line; no rows, no bars.
    const auto charts = ofKind(prepared.pages[0], ObjectKind::Chart);
    // Every master row gets a chart, even one without movements.
    ASSERT_EQ(charts.size(), 3u);
    EXPECT_EQ(charts[0].text, "Hareketler");
    EXPECT_EQ(charts[0].chart,
              (std::vector<ChartBar>{{"FATURA", 500, "500,00"}, {"NAKİT", 250.5, "250,50"}}));
    EXPECT_TRUE(charts[1].chart.empty());
    EXPECT_EQ(charts[2].chart, (std::vector<ChartBar>{{"FATURA", 99.99, "99,99"}}));

    // Bar heights are proportional to the values: 500 / 250.5 ≈ 1.996.
    const reports::ChartLayout layout = reports::chartLayout(charts[0]);
    EXPECT_NEAR(layout.bars[0].rect.height() / layout.bars[1].rect.height(), 500 / 250.5, 1e-6);
    // The foot of each bar lies on the axis line.
    EXPECT_NEAR(layout.bars[0].rect.bottom(), layout.axis.y1(), 1e-9);

    // Drawn: the bar in its colour, the gradient from white at the top to navy at the foot.
    const double dpi = 100, k = dpi / 25.4;
    const QImage page = reports::renderPage(prepared.pages[0], dpi);
    const QPointF bar = layout.bars[0].rect.center() * k;
    // The test expects the first bar's centre pixel to be exactly this blue.
    EXPECT_EQ(QColor(page.pixel(bar.toPoint())), QColor(0x44, 0x72, 0xc4));
    // x = 170 mm lies inside the rect's 130–190 mm span; the two y values probe near its top and
    // near its foot on the page.
    const QColor top(page.pixel(QPointF(170 * k, 10.3 * k).toPoint()));
    const QColor foot(page.pixel(QPointF(170 * k, 18.5 * k).toPoint()));
    // Near white at the top, while the foot is dark with blue well above red, which is the navy
    // end.
    EXPECT_GT(top.lightness(), 240);
    EXPECT_LT(foot.red(), 60);
    EXPECT_GT(foot.blue() - foot.red(), 80);

    // Markup reads the same as elements, as escaped text (how a writer of the model writes
    // it) and in CDATA.
    for (const char* content :
         {"<b>A</b><br/>[B]", "&lt;b&gt;A&lt;/b&gt;&lt;br&gt;[B]", "<![CDATA[<b>A</b><br>[B]]]>"})
        EXPECT_EQ(test::templateOf(QStringLiteral("<band kind=\"reportTitle\" height=\"5\">"
                                                  "<richtext w=\"9\" h=\"9\">%1</richtext></band>")
                                       .arg(content))
                      .bands[0]
                      .objects[0]
                      .text,
                  "<b>A</b><br>[B]")
            << content;
    // A chart that gives only a value, without a dataset or label, is rejected when the template
    // is read.
    EXPECT_THROW(test::templateOf("<band kind=\"reportTitle\" height=\"5\"><chart w=\"9\" "
                                  "h=\"9\" value=\"1\"/></band>"),
                 reports::TemplateError);
}

TEST_F(Objects, ExportsShowWhatTheyCan) {
    const reports::PreparedReport prepared = letters();
    // Returns an empty string when the file cannot be opened, so the contains checks then fail
    // instead of crashing.
    const auto read = [&](const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    reports::exportHtml(prepared, dir.filePath("mektup.html"));
    const QString html = read("mektup.html");
    // The HTML keeps the template's bold and escapes the value's markup, as in the prepared
    // markup.
    EXPECT_TRUE(html.contains("<b>Sayın</b> YILDIZ İNŞAAT LTD. ŞTİ. &lt;i&gt;"));
    // The gradient travels as an SVG linearGradient, and the chart's labels and formatted values
    // as text elements.
    EXPECT_TRUE(html.contains("<linearGradient"));
    EXPECT_TRUE(html.contains(">NAKİT</text>") && html.contains(">250,50</text>"));

    // Only when the variable is set are PDF, RTF and HTML copies written for manual viewing. The
    // format is looked up from the file name and dereferenced without a check.
    if (const QString to = qEnvironmentVariable("ORTELAN_RENDER_DIR"); !to.isEmpty())
        for (const char* name : {"/mektup.pdf", "/mektup.rtf", "/mektup.html"})  // to look at
            reports::exportReport(prepared, *reports::exportFormatOf(name), to + name);
    reports::exportText(prepared, dir.filePath("mektup.txt"));
    // Plain text drops the template's tags but prints the value's "<i>" literally.
    EXPECT_TRUE(read("mektup.txt").contains("Sayın ÇAĞLAR HAFRİYAT <i>,"));
    reports::exportCsv(prepared, dir.filePath("mektup.csv"));
    // The CSV field holds a newline, so it is quoted as a whole.
    EXPECT_TRUE(
        read("mektup.csv").contains("\"Sayın ÖZGÜR NAKLİYAT <i>,\nbakiyeniz aşağıdadır.\""));
}

}  // namespace
