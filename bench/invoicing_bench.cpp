/*
 * Times two invoicing figures on a freshly built company. InvoiceCompany creates the database,
 * adds one stock card and two invoices ("TEK" with one line, "UZUN" with 200), and moves both ID
 * sequences past the fixed IDs. linePostMs selects one invoice in an open invoice window and
 * averages quantity posts through its grid binding; invoiceLinePostAt200OverAt1 alternates the two
 * invoices and keeps the best time of each. invoiceNewOverPlainInsert appends headers straight to
 * the header dataset, with and without a number of their own, rolling each round back.
 */
#include "invoicing_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "data/DatabaseSetup.h"
#include "data/Frm_DataModule.h"
#include "invoicing/TFrm_Fatura.h"

namespace ortelan::bench {

namespace {

// Every figure here alternates its two cases this many times and keeps the best time of each.
constexpr int kRounds = 3;

// A company with one stock card and two invoices, of 1 and of 200 lines, opened in the
// invoice window.
struct InvoiceCompany {
    // Declared before dm, so the data module is destroyed before the directory holding its
    // database file is removed; the same directory also serves as the screens' program path.
    QTemporaryDir dir;
    data::Frm_DataModule dm;
    ui::ScreenContext context{QStringLiteral("BENCH"), QStringLiteral("1"), dir.path()};
    InvoiceCompany() {
        QDir(dir.path()).mkpath(QStringLiteral("Ayarlar"));
        const QString path = dir.path() + QStringLiteral("/BENCH.FDB");
        data::setup::createCompanyTemplate(path, QStringLiteral("x"));
        dm.connectTo(path, QStringLiteral("x"));
        // Every seed statement runs in this one transaction; if any of them throws, the commit
        // below is never reached.
        db::Transaction tr(&dm.IBDatabase);
        for (const char* sql :
             {"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV, BIRIM, BIRIM_FIYAT) VALUES "
              "(1, 'HZM-001', 'KAZI', 20, 'SAAT', 1800)",
              "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES (1, 'TEK')",
              "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES (2, 'UZUN')",
              "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, STOK_KART_ID, MIKTAR, ISKONTO_ORANI) "
              "VALUES (1, 1, 1, 1, 5)",
              "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 200) DO BEGIN "
              "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, STOK_KART_ID, MIKTAR, ISKONTO_ORANI) "
              "VALUES (100 + :i, 2, 1, 1 + :i, 5); i = i + 1; END END",
              "ALTER SEQUENCE GEN_SATIS_FATURASI_UST_ID RESTART WITH 100",
              "ALTER SEQUENCE GEN_SATIS_FATURASI_ALT_ID RESTART WITH 1000"})
            dm.IBDatabase.executeImmediate(QString::fromUtf8(sql), tr);
        // Lines take IDs 1 and 100 to 299 (100 + i for i from 0 to 199), headers 1 and 2; the
        // restarts above put the generated IDs past both ranges.
        tr.commit();
    }
};

// Wall-clock milliseconds f takes, from a monotonic timer read in nanoseconds.
double millis(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Milliseconds a quantity typed into the invoice's lines takes.
double linePostMs(invoicing::TFrm_Fatura& window, db::Dataset& header, const QString& invoice,
                  int round) {
    // The invoice is chosen by its number on the header dataset; the events processed next let the
    // window's lines follow the new header before any post.
    header.locate(QStringLiteral("EVRAK_NO"), invoice);
    QCoreApplication::processEvents();
    ui::GridBinding* binding = window.grid()->binding();
    const db::Dataset& lines = *binding->dataset();
    const int quantity = lines.columnIndex(QStringLiteral("MIKTAR"));
    constexpr int kPosts = 100;
    return millis([&] {
               for (int i = 0; i < kPosts; ++i) {
                   // The row is (i * 37) mod row count: on the one-line invoice every post hits
                   // row 0, on the 200-line one the 100 posts hit 100 different rows, since 37 and
                   // 200 share no factor.
                   const QModelIndex cell =
                       binding->model()->index((i * 37) % lines.rowCount(), quantity);
                   // Values run from 2 to 6; the round shifts them, so row 0 gets 2 in round 0 and
                   // 3 in round 1, and a post never writes the value the previous round left.
                   if (!binding->write(cell, 2 + (i + round) % 5))
                       throw db::DbError(QStringLiteral("post failed"));
                   QCoreApplication::processEvents();
               }
           }) /
           kPosts;
}

}  // namespace

double invoiceLinePostAt200OverAt1() {
    InvoiceCompany company;
    invoicing::TFrm_Fatura window(company.dm, company.context);
    window.show();
    QCoreApplication::processEvents();
    double single = 1e18, many = 1e18;
    for (int round = 0; round < kRounds; ++round) {  // alternating, best of each
        single = std::min(
            single, linePostMs(window, company.dm.Tbl_Fatura_Ust, QStringLiteral("TEK"), round));
        many = std::min(
            many, linePostMs(window, company.dm.Tbl_Fatura_Ust, QStringLiteral("UZUN"), round));
    }
    // The last invoice located in the loop is "UZUN", so its 200 lines must be the ones shown.
    if (company.dm.Tbl_Fatura_Alt.rowCount() != 200)
        throw db::DbError(QStringLiteral("the long invoice is not shown"));
    std::fprintf(stderr, "  line post %.2f ms on 1 line, %.2f ms on 200 lines\n", single, many);
    window.command(invoicing::TFrm_Fatura::Cancel)->trigger();
    // A value near 1 means a post costs the same whatever the invoice's length.
    return many / single;
}

double invoiceNewOverPlainInsert() {
    InvoiceCompany company;
    db::Dataset& header = company.dm.Tbl_Fatura_Ust;
    // The header dataset is used on its own; no invoice window is made for this figure.
    header.open();
    constexpr int kHeaders = 200;
    auto insert = [&](bool numbered) {
        for (int i = 0; i < kHeaders; ++i) {
            // Unnumbered headers leave EVRAK_NO unset for the database to fill; numbered ones get
            // "EL-" and the row count at that moment, for example "EL-203".
            header.append();
            if (numbered)
                header.setValue(QStringLiteral("EVRAK_NO"),
                                QStringLiteral("EL-%1").arg(header.rowCount()));
            header.post();
        }
    };
    double reserved = 1e18, plain = 1e18;
    for (int round = 0; round < kRounds; ++round) {  // alternating, best of each
        reserved = std::min(reserved, millis([&] { insert(false); }));
        plain = std::min(plain, millis([&] { insert(true); }));
        // Both passes of the round are rolled back on IBTransaction_Fatura and the headers
        // re-read, so each round appends its 400 headers to the same starting rows.
        company.dm.IBTransaction_Fatura.rollback();
        header.refresh();
    }
    // Both times are per header: the best round's total over the 200 headers.
    std::fprintf(stderr, "  new invoice %.3f ms, plain insert %.3f ms\n", reserved / kHeaders,
                 plain / kHeaders);
    return reserved / plain;
}

}  // namespace ortelan::bench
