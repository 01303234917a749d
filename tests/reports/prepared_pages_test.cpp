// Prepared pages are kept compact; what goes in comes out the same, through the preview's
// save and open too.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>

#include "ReportTesting.h"

using namespace ortelan;
using reports::BandKind;
using reports::ObjectKind;
using reports::Primitive;

namespace {

// Builds a text primitive whose rectangle has long fractions (12.3456789 and 100/3), so a page
// store that rounded positions would fail the exact rect comparison in expectSame; every item made
// here shares the same font and size.
Primitive text(const QString& shown, const QVariant& value) {
    Primitive p;
    p.rect = QRectF(12.3456789, 100.0 / 3, 40.25, 4.1);
    p.text = shown;
    p.value = value;
    p.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    return p;
}

// One primitive of each kind the pages must hold, and values of each type: double, int, a 64-bit
// integer beyond the 32-bit range, date, date-time, a non-ASCII string, bool, and null values both
// with and without shown text.
std::vector<Primitive> variety() {
    std::vector<Primitive> all{
        text("1.234,50", 1234.5),
        text("7", 7),
        text("9.000.000.000", qlonglong(9'000'000'000)),
        text("05.03.2024", QDate(2024, 3, 5)),
        text("05.03.2024 10:30", QDateTime(QDate(2024, 3, 5), QTime(10, 30))),
        text("YILDIZ İNŞAAT", QStringLiteral("YILDIZ İNŞAAT")),
        text("Evet", true),
        text("[1 +] Hata: SyntaxError", QVariant()),
        text("", QVariant()),
    };
    // Every look field is moved away from its default here, so a field that the store dropped, or
    // took from a neighbouring item, shows up as a mismatch.
    Primitive framed = text("Toplam", QVariant());
    framed.font.setBold(true);
    framed.align = Qt::AlignRight | Qt::AlignTop;
    framed.wrap = true;
    framed.color = QColor("#b00020");
    framed.fill = QColor("#eef1f6");
    framed.borders = reports::BorderTop | reports::BorderBottom;
    framed.borderWidth = 0.4;
    framed.borderColor = Qt::blue;
    framed.band = BandKind::DataFooter;
    framed.bandInstance = 42;
    framed.repeated = true;
    all.push_back(framed);
    Primitive box = text("", QVariant());
    box.kind = ObjectKind::CheckBox;
    box.checked = true;
    all.push_back(box);
    Primitive rounded = text("", QVariant());
    rounded.kind = ObjectKind::Rect;
    rounded.radius = 1.5;
    all.push_back(rounded);
    Primitive picture = text("", QVariant());
    picture.kind = ObjectKind::Image;
    picture.image = QImage(8, 4, QImage::Format_RGB32);
    picture.image.fill(Qt::red);
    all.push_back(picture);
    Primitive code = text("A-1", QVariant());
    code.kind = ObjectKind::Barcode;
    code.bars = {QRectF(1, 2, 0.3, 10), QRectF(1.6, 2, 0.6, 10)};
    all.push_back(code);
    Primitive rich = text("Sayın YILDIZ", QVariant());
    rich.kind = ObjectKind::RichText;
    rich.markup = QStringLiteral("<b>Sayın</b> YILDIZ");
    all.push_back(rich);
    // Copies rounded, so it keeps kind Rect and radius 1.5, then adds a horizontal gradient from
    // white to the second colour.
    Primitive shaded = rounded;
    shaded.fill = Qt::white;
    shaded.fillTo = QColor("#000080");
    shaded.gradient = Qt::Horizontal;
    all.push_back(shaded);
    Primitive chart = text("Hareketler", QVariant());
    chart.kind = ObjectKind::Chart;
    chart.chart = {{"FATURA", 1500, "1.500,00"}, {"NAKİT", -250.5, "-250,50"}};
    all.push_back(chart);
    return all;
}

// Compares field by field so that a failure names the field; the type id is checked on its own
// because QVariant equality can count numbers of different types as equal, e.g. an int 7 and a
// qlonglong 7.
void expectSame(const Primitive& a, const Primitive& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.value.typeId(), b.value.typeId());
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.align, b.align);
    EXPECT_EQ(a.wrap, b.wrap);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.fillTo, b.fillTo);
    EXPECT_EQ(a.gradient, b.gradient);
    EXPECT_EQ(a.markup, b.markup);
    EXPECT_EQ(a.chart, b.chart);
    EXPECT_EQ(a.borders, b.borders);
    EXPECT_EQ(a.borderWidth, b.borderWidth);
    EXPECT_EQ(a.borderColor, b.borderColor);
    EXPECT_EQ(a.radius, b.radius);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.bars, b.bars);
    EXPECT_EQ(a.checked, b.checked);
    EXPECT_EQ(a.band, b.band);
    EXPECT_EQ(a.bandInstance, b.bandInstance);
    EXPECT_EQ(a.repeated, b.repeated);
}

// Both pages must hold every item in the order given; the trace adds the index because several
// items have the same empty text.
void expectPages(const reports::PreparedReport& report, const std::vector<Primitive>& items) {
    ASSERT_EQ(report.pages.size(), 2u);
    for (const reports::PreparedPage& page : report.pages) {
        ASSERT_EQ(page.itemCount(), int(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i].text.toStdString() + " " + std::to_string(i));
            expectSame(page.item(int(i)), items[i]);
        }
    }
}

}  // namespace

TEST(PreparedPages, PrimitivesComeBackAsTheyWentIn) {
    const std::vector<Primitive> items = variety();
    reports::PreparedReport paged;  // two pages of every primitive, sharing their looks
    paged.name = QStringLiteral("Deneme.fr3");
    for (int page = 0; page < 2; ++page) {
        // addPage returns a reference to the page it appends; the size is width 297 by height 210.
        reports::PreparedPage& onPage = paged.addPage({297, 210});
        for (const Primitive& p : items) onPage.add(p);
    }
    expectPages(paged, items);
    // The second page keeps the size it was added with.
    EXPECT_EQ(paged.pages[1].size, QSizeF(297, 210));

    // One buffer is opened for reading and writing, so the report is saved into it and then loaded
    // from it.
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    paged.save(file);
    // Without rewinding, load would start at the end of what save wrote and find nothing.
    file.seek(0);
    reports::PreparedReport read;
    ASSERT_TRUE(read.load(file));
    EXPECT_EQ(read.name, QStringLiteral("Deneme.fr3"));
    expectPages(read, items);
}

// fillPageCount writes the total into each item that carries kPageCountMark, in its shown text and
// in its value, and leaves items without the mark as they were.
TEST(PreparedPages, ThePageCountIsWrittenWhereTextsWaitForIt) {
    reports::PreparedReport report;
    reports::PreparedPage& page = report.addPage({210, 297});
    // The same string is used as text and value so that the test sees both being rewritten.
    const QString waiting = QStringLiteral("Sayfa 1 / ") + reports::kPageCountMark;
    page.add(text(waiting, waiting));
    page.add(text(QStringLiteral("BAŞLIK"), QVariant()));
    page.fillPageCount(12);
    EXPECT_EQ(page.item(0).text, QStringLiteral("Sayfa 1 / 12"));
    EXPECT_EQ(page.item(0).value, QStringLiteral("Sayfa 1 / 12"));
    EXPECT_EQ(page.item(1).text, QStringLiteral("BAŞLIK"));
    // page.text reads the same rewritten text through the page's own accessor.
    EXPECT_EQ(page.text(0), QStringLiteral("Sayfa 1 / 12"));
}
