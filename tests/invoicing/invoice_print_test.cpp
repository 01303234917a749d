// The invoice's print menu over the DEMO invoice: the seven shipped documents, the total
// in words, and always the one invoice on screen, whatever the list's filter.

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "GridTyping.h"
#include "InvoiceScreenTest.h"

using namespace ortelan;
using invoicing::TFrm_Fatura;

namespace {

// True when at least one printed text holds part as a substring. A value split across two texts
// therefore never matches, and an empty list gives false.
bool anyContains(const QStringList& texts, const QString& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString& t) { return t.contains(part); });
}

}  // namespace

// Adds nothing of its own. The window from open(), the data module dm, the printed record and the
// recorded messages all come from InvoiceScreenTest.
class InvoicePrintTest : public test::InvoiceScreenTest {};

// Every document names the company and invoice 125; the invoices and offers carry the
// totals and the total in words, the dispatch notes and the purchase request no price.
TEST_F(InvoicePrintTest, TheSevenDocumentsPrintTheDemoInvoice) {
    auto window = open();
    // Each row pairs a print menu caption with the title its document must show, and says whether
    // it carries prices. priced is compared both ways below, so a dispatch note that shows a total
    // fails just as an invoice without one does.
    const struct {
        const char* caption;
        const char* title;
        bool priced;
    } documents[] = {{"Fatura (Nokta Vuruşlu Yazıcı)", "FATURA", true},
                     {"Fatura (Grafik)", "FATURA", true},
                     {"Proforma Fatura", "PROFORMA FATURA", true},
                     {"İrsaliye (Nokta Vuruşlu Yazıcı)", "SEVK İRSALİYESİ", false},
                     {"İrsaliye (Grafik)", "SEVK İRSALİYESİ", false},
                     {"Satış Teklifi", "SATIŞ TEKLİFİ", true},
                     {"Satınalma İsteği", "SATINALMA İSTEĞİ", false}};
    const double total = dm.Tbl_Fatura_Ust.value("GENEL_TOPLAM").toDouble();
    // The documents print amounts in Turkish form, so the header's total is formatted the same way
    // before it is searched for. For example, 1234.5 becomes "1.234,50".
    const QString totalText = QLocale(QLocale::Turkish).toString(total, 'f', 2);
    const QString lineAmount = QStringLiteral("14.400,00");  // 8 hours at 1.800,00
    for (const auto& d : documents) {
        SCOPED_TRACE(d.caption);
        // Cleared on each round, so the size check below proves that this one command printed
        // exactly one document.
        printed.clear();
        window->printCommand(QString::fromUtf8(d.caption))->trigger();
        ASSERT_EQ(printed.size(), 1u);
        const QStringList& texts = printed.back().texts;
        for (const QString& t : texts) {
            // No printed text may carry an error marker or a script placeholder such as null,
            // undefined or NaN.
            EXPECT_FALSE(t.contains(QStringLiteral("Hata:"))) << t.toStdString();
            EXPECT_FALSE(
                t.contains(QRegularExpression(QStringLiteral("\\b(null|undefined|NaN)\\b"))))
                << t.toStdString();
        }
        EXPECT_TRUE(anyContains(texts, QStringLiteral("DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ.")));
        EXPECT_TRUE(anyContains(texts, QString::fromUtf8(d.title)));
        EXPECT_TRUE(anyContains(texts, QStringLiteral("GÜNEŞ KONUT YAPI KOOPERATİFİ")));
        EXPECT_TRUE(anyContains(texts, QStringLiteral("EKSKAVATÖR ÇALIŞMASI")));
        EXPECT_EQ(anyContains(texts, totalText), d.priced);
        EXPECT_EQ(anyContains(texts, lineAmount), d.priced);
        EXPECT_EQ(anyContains(texts, QStringLiteral(".YTL / ")), d.priced) << "the total in words";
        // A substring test, so any text containing 125 passes, not only the invoice number on its
        // own.
        EXPECT_TRUE(anyContains(texts, QStringLiteral("125")));
    }
    // After the loop, printed.back() is the last document in the table, the purchase request. The
    // item count must match the two lines of invoice 125.
    EXPECT_TRUE(anyContains(printed.back().texts, QStringLiteral("Toplam 2 kalem")));
    window->command(TFrm_Fatura::Cancel)->trigger();
}

// A one-line invoice, 1 × 1234,57, asserted to total 1234.57. The words must spell out 1234 for
// the lira part and 57 for the kuruş part, with the trailing space the template leaves.
TEST_F(InvoicePrintTest, TheTotalInWordsIsTheInvoicesOwn) {
    auto window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    window->command(TFrm_Fatura::AddLine)->trigger();
    test::typeIntoCell(*window->grid(), "STOK_ADI", QStringLiteral("Kazı"));
    test::typeIntoCell(*window->grid(), "MIKTAR", QStringLiteral("1"));
    test::typeIntoCell(*window->grid(), "BIRIM_FIYAT", QStringLiteral("1234,57"));
    ASSERT_DOUBLE_EQ(dm.Tbl_Fatura_Ust.value("GENEL_TOPLAM").toDouble(), 1234.57);
    window->printCommand(QStringLiteral("Fatura (Grafik)"))->trigger();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(
        printed.back().texts.contains(QStringLiteral("BİNİKİYÜZOTUZDÖRT.YTL / ELLİYEDİ.YKr ")));
    // 126 is the number after DEMO's counter of 125. It shows that the invoice just written was
    // printed, not invoice 125.
    EXPECT_EQ(printed.back().numbers, QStringList({"126"}));
    window->command(TFrm_Fatura::Cancel)->trigger();
}

// A preset on the list could hide the invoice being written: a new one lifts the filter,
// and an invoice moved out of the filter by its own date still prints, alone.
TEST_F(InvoicePrintTest, PrintingUnderAFilterPrintsTheInvoiceOnScreen) {
    auto window = open();
    // Invoice 125 is two days old, so the "yesterday" preset leaves the list empty before F5.
    window->preset(QStringLiteral("Tarih : Dün"))->trigger();
    ASSERT_EQ(dm.Tbl_Fatura_Ust.rowCount(), 0) << "invoice 125 is two days old";
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    EXPECT_FALSE(dm.Tbl_Fatura_Ust.isFiltered());
    EXPECT_EQ(shownNumber(*window), "126");

    // Under "today", only the new invoice 126 is listed. Its date is then typed back a day, which
    // moves it out of the filter while it stays on screen.
    window->preset(QStringLiteral("Tarih : Bugün"))->trigger();
    ASSERT_EQ(dm.Tbl_Fatura_Ust.rowCount(), 1);
    auto* date = qobject_cast<QLineEdit*>(window->headerGrid()->editor(QStringLiteral("TARIH")));
    date->setFocus();
    date->setText(QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
    QTest::keyClick(date, Qt::Key_Return);
    for (const char* item : {"Fatura (Grafik)", "İrsaliye (Grafik)"}) {
        window->printCommand(QString::fromUtf8(item))->trigger();
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.back().numbers, QStringList({"126"})) << item;
    }
    EXPECT_EQ(shownNumber(*window), "126") << "still on screen after printing";
    window->command(TFrm_Fatura::Cancel)->trigger();
}

TEST_F(InvoicePrintTest, AMissingTemplateIsNamedAndNothingPrints) {
    // The template is removed before the window opens, so the print command finds no file.
    QFile::remove(program.filePath(QStringLiteral("Rapor/Proforma_Fatura.fr3")));
    auto window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    window->printCommand(QStringLiteral("Proforma Fatura"))->trigger();
    EXPECT_TRUE(printed.empty());
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Rapor dosyası bulunamadı: ")));
    EXPECT_TRUE(messages.lastText().endsWith(QStringLiteral("Proforma_Fatura.fr3")));
    window->command(TFrm_Fatura::Cancel)->trigger();
    // Nothing was printed, so Cancel gave back 126 as the last number issued.
    EXPECT_EQ(counter(), 125) << "not printed: the number came back";
}
