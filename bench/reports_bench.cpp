/*
 * Benchmarks the report engine against Qt's QTextDocument on one account statement held entirely
 * in memory. Statement builds one account row, one company row and kMovements movement rows, and
 * can render them either through the shipped Cari_Ekstre template and ReportEngine, or as a
 * hand-built HTML table printed by QTextDocument to an A4 PDF. measure() runs both renderers
 * kRounds times, keeps the fastest time of each and caches the result in a function-local static.
 * Both public figures share that one measurement, so it is taken only once.
 */
#include "reports_bench.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "db/MemoryTable.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"

namespace ortelan::bench {

namespace {

constexpr int kMovements = 1000;
// The minimum over rounds is kept, so one slow first run does not count.
constexpr int kRounds = 3;

using Column = db::MemoryTable::Column;
using db::FieldType;

// The constructor fills the tables; the template is loaded when the object is built, before any
// timing starts.
struct Statement {
    db::MemoryTable account{QStringLiteral("Tbl_Cari_Hareket_Cari"),
                            {{"ID", FieldType::Integer},
                             {"CARI_KODU", FieldType::Text, 30},
                             {"UNVANI", FieldType::Text, 150},
                             {"ADRES_1", FieldType::Text, 100},
                             {"ADRES_2", FieldType::Text, 100},
                             {"IL", FieldType::Text, 50},
                             {"ILCE", FieldType::Text, 50},
                             {"TEL_NO_1", FieldType::Text, 20},
                             {"GSM_NO", FieldType::Text, 20},
                             {"VERGI_DAIRESI", FieldType::Text, 50},
                             {"VERGI_NO", FieldType::Text, 20}}};
    db::MemoryTable company{QStringLiteral("Tbl_Firmalar"),
                            {{"UNVANI", FieldType::Text, 150},
                             {"ADRES_1", FieldType::Text, 100},
                             {"ADRES_2", FieldType::Text, 100},
                             {"ILCE", FieldType::Text, 50},
                             {"IL", FieldType::Text, 50},
                             {"TELEFON_1", FieldType::Text, 20}}};
    db::MemoryTable movements{QStringLiteral("Tbl_Hafiza"),
                              {{"TARIH", FieldType::Date},
                               {"EVRAK_TIPI", FieldType::Text, 20},
                               {"EVRAK_NO", FieldType::Text, 30},
                               {"ACIKLAMA", FieldType::Text, 100},
                               {"VADE_TARIHI", FieldType::Date},
                               {"BORC_TUTAR", FieldType::Double},
                               {"ALACAK_TUTAR", FieldType::Double}}};
    reports::ReportTemplate report =
        reports::loadTemplate(QStringLiteral(ORTELAN_TEMPLATE_DIR "/Cari_Ekstre.fr3"));

    // Each table gets one row per append(); r is that row's index.
    Statement() {
        int r = account.append();
        account.setValue(r, QStringLiteral("ID"), 1);
        account.setValue(r, QStringLiteral("CARI_KODU"), QStringLiteral("120.001"));
        account.setValue(r, QStringLiteral("UNVANI"),
                         QStringLiteral("YILDIZ İNŞAAT TAAHHÜT LTD. ŞTİ."));
        account.setValue(r, QStringLiteral("ADRES_1"),
                         QStringLiteral("Kızılırmak Mah. Dumlupınar Blv. No: 14/6"));
        account.setValue(r, QStringLiteral("IL"), QStringLiteral("ANKARA"));
        r = company.append();
        company.setValue(r, QStringLiteral("UNVANI"),
                         QStringLiteral("DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ."));
        company.setValue(r, QStringLiteral("IL"), QStringLiteral("KONYA"));
        const QDate start(2024, 1, 1);
        for (int i = 0; i < kMovements; ++i) {
            r = movements.append();
            // Rows where i is a multiple of 3 are credits (HAVALE), and the others are debits
            // (FATURA). Two of every three movements are debits.
            const bool debit = i % 3 != 0;
            // The date advances once every three rows, so 1,000 movements span days 0 to 333 from
            // the start date.
            movements.setValue(r, QStringLiteral("TARIH"), start.addDays(i / 3));
            movements.setValue(r, QStringLiteral("EVRAK_TIPI"),
                               debit ? QStringLiteral("FATURA") : QStringLiteral("HAVALE"));
            movements.setValue(r, QStringLiteral("EVRAK_NO"), QStringLiteral("A-%1").arg(i + 1));
            movements.setValue(r, QStringLiteral("ACIKLAMA"),
                               QStringLiteral("Hafriyat çalışması, şantiye İŞ-%1").arg(i + 1));
            // Every fourth movement gets a due date 30 days after its date; the others leave
            // VADE_TARIHI unset. For example, i = 0 is dated 1 January, due 31 January.
            if (i % 4 == 0)
                movements.setValue(r, QStringLiteral("VADE_TARIHI"), start.addDays(i / 3 + 30));
            // The amount runs from 1000 up to 1000 + 96 × 12.5 = 2200 and repeats every 97 rows.
            // The opposite column is set to 0.0, so every row carries both amounts.
            movements.setValue(
                r, debit ? QStringLiteral("BORC_TUTAR") : QStringLiteral("ALACAK_TUTAR"),
                1000 + (i % 97) * 12.5);
            movements.setValue(
                r, debit ? QStringLiteral("ALACAK_TUTAR") : QStringLiteral("BORC_TUTAR"), 0.0);
        }
    }

    // The three source names bind the tables to the template's data bands. Preparation builds
    // every page before export writes the PDF; the page count comes from the prepared report.
    int preparePdf(const QString& path) {
        reports::ReportEngine engine(report);
        engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &account);
        engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &movements);
        engine.setSource(QStringLiteral("Fr_Firma"), &company);
        const reports::PreparedReport prepared = engine.prepare();
        reports::exportPdf(prepared, path);
        return int(prepared.pages.size());
    }

    // The same rows and columns as one HTML table, laid out and printed by QTextDocument.
    void textDocumentPdf(const QString& path) {
        // Amounts and the balance use Turkish number formatting with two decimals.
        const QLocale tr(QLocale::Turkish);
        auto money = [&](const QVariant& v) {
            // Zero amounts print as an empty cell, so each row shows only its debit or its credit.
            return v.toDouble() == 0 ? QString() : tr.toString(v.toDouble(), 'f', 2);
        };
        QString html = QStringLiteral(
            "<html><body><h3>DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ. — CARİ HESAP EKSTRESİ</h3>"
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>"
            "<th>Tarih</th><th>Evrak Tipi</th><th>Evrak No</th><th>Açıklama</th><th>Vade</th>"
            "<th>Borç</th><th>Alacak</th><th>Bakiye</th></tr></thead>");
        double balance = 0;
        for (int i = 0; i < movements.rowCount(); ++i) {
            const QVariant debit = movements.value(i, QStringLiteral("BORC_TUTAR"));
            const QVariant credit = movements.value(i, QStringLiteral("ALACAK_TUTAR"));
            // Running balance, debit minus credit, accumulated in row order. For example, row 0
            // (credit 1000) gives −1000, and row 1 (debit 1012.5) then gives 12.5.
            balance += debit.toDouble() - credit.toDouble();
            html +=
                QStringLiteral(
                    "<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                    "<td align=\"right\">%6</td><td align=\"right\">%7</td><td "
                    "align=\"right\">%8</td></tr>")
                    .arg(movements.value(i, QStringLiteral("TARIH"))
                             .toDate()
                             .toString(QStringLiteral("dd.MM.yyyy")),
                         movements.value(i, QStringLiteral("EVRAK_TIPI")).toString(),
                         movements.value(i, QStringLiteral("EVRAK_NO")).toString(),
                         movements.value(i, QStringLiteral("ACIKLAMA")).toString().toHtmlEscaped(),
                         movements.value(i, QStringLiteral("VADE_TARIHI"))
                             .toDate()
                             .toString(QStringLiteral("dd.MM.yyyy")),
                         money(debit), money(credit), tr.toString(balance, 'f', 2));
        }
        html += QStringLiteral("</table></body></html>");
        QTextDocument document;
        // The same default font as the report engine, so both PDFs set text in one face.
        document.setDefaultFont(reports::defaultReportFont());
        document.setHtml(html);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        document.print(&writer);
    }
};

// Wall-clock milliseconds for one call of f.
double millis(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

struct Measured {
    // Starting at 1e18 makes the first round's time win the std::min.
    double ours = 1e18, qt = 1e18;
    int pages = 0;
};

const Measured& measure() {
    // The static is initialised once, on the first call, even though each public function calls
    // measure() twice.
    static const Measured m = [] {
        Measured m;
        Statement s;
        QTemporaryDir dir;
        for (int round = 0; round < kRounds; ++round) {
            // Both renderers overwrite the same file in the temporary directory each round; only
            // the last round's output remains.
            m.ours = std::min(m.ours, millis([&] {
                                  m.pages =
                                      s.preparePdf(dir.filePath(QStringLiteral("ekstre.pdf")));
                              }));
            m.qt = std::min(m.qt, millis([&] {
                                s.textDocumentPdf(dir.filePath(QStringLiteral("belge.pdf")));
                            }));
        }
        // When ORTELAN_RENDER_DIR is set, the engine's PDF is copied there before the temporary
        // directory is removed.
        if (const QString keep = qEnvironmentVariable("ORTELAN_RENDER_DIR");
            !keep.isEmpty())  // to look at
            QFile::copy(dir.filePath(QStringLiteral("ekstre.pdf")),
                        keep + QStringLiteral("/bench_ekstre.pdf"));
        std::fprintf(stderr, "  statement %d pages: engine %.1f ms, text document %.1f ms\n",
                     m.pages, m.ours, m.qt);
        return m;
    }();
    return m;
}

}  // namespace

// Pages divided by seconds. For example, 40 pages in 200 ms gives 40 / 0.2 = 200 pages a second.
double statementPdfPagesPerSecond() { return measure().pages / (measure().ours / 1000.0); }

// Below 1 means the engine was faster than QTextDocument.
double statementPdfOverQtTextDocument() { return measure().ours / measure().qt; }

}  // namespace ortelan::bench
