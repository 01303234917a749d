// Every shipped template, laid out over the DEMO company the way the screens bind it:
// no expression may fail, and each page carries the company's name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include "ReportTesting.h"
#include "data/DatabaseSetup.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/PageRenderer.h"
#include "reports/ReportExport.h"
#include "reports/ReportPreview.h"
#include "reports/TextLayout.h"

using namespace ortelan;

namespace {

// How a screen binds one template: the SQL for each of the three report datasets, where nullptr
// leaves that dataset unattached, a text the report must show, and whether the period filter is
// set.
struct Binding {
    const char* file;
    const char* master;  // Fr_Rapor_Ust
    const char* detail;  // Fr_Rapor_Alt, a detail of the master through :id
    const char* single;  // Fr_Rapor
    const char* mustShow;
    // When true, the test installs a period filter running from 40 days ago to today, matching the
    // CURRENT_DATE - 40 bounds in the SQL.
    bool period = false;  // run as from the period filter, over the last 40 days
};

// Movements of the master's current account (:id) over the last 40 days, oldest first.
#define PERIOD_MOVEMENTS                                                                         \
    "select * from CARI_HAREKET where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40 ORDER BY " \
    "TARIH"
// The condition is spliced in by literal concatenation between the account subquery and ORDER BY,
// so it must be empty or begin with AND.
#define LEDGER_ROWS(condition)                                                                     \
    "select * from CARI_HAREKET where cari_kart_id = (select id from CARI_KART where CARI_KODU = " \
    "'120.001') " condition " ORDER BY TARIH"
// Job cards joined to their account, machine, job, place and material. The tail follows the joins,
// so it is either a where clause or an order by.
#define JOB_ROWS(tail)                                                                    \
    "select is_karti.*, cari_kart.unvani, is_makinalari.plaka, is_tanimlari.aciklama, "   \
    "is_yeri_tanimlari.is_yeri, "                                                         \
    "malzeme.MALZEME, malzeme_firma.firma from is_karti "                                 \
    "left outer join cari_kart on (is_karti.cari_kart_id = cari_kart.id) "                \
    "left outer join malzeme on (is_karti.malzeme_id = malzeme.id) "                      \
    "left outer join malzeme_firma on (is_karti.MALZEME_ALINDIGIYER = malzeme_firma.id) " \
    "left outer join is_makinalari on (is_karti.plaka_id = is_makinalari.id) "            \
    "left outer join is_tanimlari on (is_karti.yapilan_is_id = is_tanimlari.id) "         \
    "left outer join is_yeri_tanimlari on (is_karti.isin_yapildigi_yer_id = "             \
    "is_yeri_tanimlari.id) " tail
// Sums before the period. COALESCE yields 0 for an account without earlier rows, so no null
// reaches the page, where the test rejects the word "null".
#define OPENING_BALANCE                                                                          \
    "SELECT COALESCE(SUM(BORC_TUTAR),0) BORCTOPLAM, COALESCE(SUM(ALACAK_TUTAR),0) ALACAKTOPLAM " \
    "FROM CARI_HAREKET "                                                                         \
    "WHERE cari_kart_id = (select id from CARI_KART where CARI_KODU = '120.001') AND TARIH < "   \
    "CURRENT_DATE - 40"

// One entry per shipped template. The SQL follows what the screens bind, with the period fixed at
// 40 days before today.
const Binding kTemplates[] = {
    {"Cari_Ekstre.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     "select * from CARI_HAREKET where cari_kart_id=:id ORDER BY TARIH", nullptr,
     "CARİ HESAP EKSTRESİ"},
    {"Bakiye_Listesi.fr3", "select * from CARI_KART ORDER BY UNVANI", nullptr, nullptr,
     "GENEL TOPLAM"},
    {"Cari_Ekstre_Devirli.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     PERIOD_MOVEMENTS, OPENING_BALANCE, "Önceki dönemden devir", true},
    {"Mutabakat_Devirli.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     "SELECT COALESCE(SUM(BORC_TUTAR),0) BORCTOPLAM, COALESCE(SUM(ALACAK_TUTAR),0) ALACAKTOPLAM "
     "FROM CARI_HAREKET "
     "where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40",
     OPENING_BALANCE, "CARİ HESAP MUTABAKAT MEKTUBU", true},
    {"Genel_Bakiye.fr3", nullptr, nullptr,
     "select DISTINCT sum(A.borc_tutar) "
     "borc_tutar,sum(A.alacak_tutar)ALACAK_TUTAR,B.CARI_KODU,B.UNVANI,B.TEL_NO_1,B.GSM_NO "
     "from CARI_HAREKET A ,CARI_KART B where A.cari_kart_id=B.id AND (A.TARIH >= CURRENT_DATE - 40 "
     "and A.TARIH <= CURRENT_DATE) "
     "group by B.CARI_KODU,B.UNVANI,B.TEL_NO_1,B.GSM_NO ORDER BY B.UNVANI",
     "GENEL BAKİYE LİSTESİ", true},
    // the due-date list's own select; the screen filters it before printing
    {"Vade_Listesi.fr3", nullptr, nullptr, "SELECT * FROM VW_CARI_HAREKET ORDER BY CARI_KART_ID",
     "VADE LİSTESİ"},
    {"Cari_Etiket.fr3", "select * from CARI_KART ORDER BY UNVANI", nullptr, nullptr,
     "YILDIZ İNŞAAT TAAHHÜT LTD. ŞTİ."},
    {"Cari_Kart_Listesi.fr3", "select * from CARI_KART ORDER BY UNVANI", nullptr, nullptr,
     "Toplam 13 cari kart"},
    {"Cari_Hareket.fr3", "select * from CARI_KART ORDER BY UNVANI", PERIOD_MOVEMENTS, nullptr,
     "GENEL TOPLAM", true},
    {"Cari_Ekstre_Aylik.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     PERIOD_MOVEMENTS, OPENING_BALANCE, "DÖNEM SONU BAKİYE", true},
    {"Cari_Hareket_Icmali.fr3", "select * from CARI_KART ORDER BY UNVANI",
     "select EVRAK_TIPI,sum(borc_tutar) borc_tutar,sum(alacak_tutar) alacak_tutar,max(tarih) tarih "
     "from CARI_HAREKET "
     "where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40 group by evrak_tipi",
     "select CH.EVRAK_TIPI,sum(CH.borc_tutar) borc_tutar,sum(CH.alacak_tutar) "
     "alacak_tutar,max(CH.tarih) tarih "
     "from CARI_KART CK,CARI_HAREKET CH WHERE (CH.CARI_KART_ID=CK.ID) AND CH.TARIH >= CURRENT_DATE "
     "- 40 group by CH.evrak_tipi",
     "GENEL İCMAL", true},
    {"Cari_Hareket_Aylik_Icmal.fr3", "select * from CARI_KART ORDER BY UNVANI",
     "select AY,sum(borc_tutar) borc_tutar,sum(alacak_tutar) alacak_tutar,max(tarih) tarih from "
     "CARI_HAREKET "
     "where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40 group by AY",
     "select CH.AY,sum(CH.borc_tutar) borc_tutar,sum(CH.alacak_tutar) alacak_tutar,max(CH.tarih) "
     "tarih "
     "from CARI_KART CK,CARI_HAREKET CH WHERE (CH.CARI_KART_ID=CK.ID) AND CH.TARIH >= CURRENT_DATE "
     "- 40 group by CH.AY",
     "GENEL İCMAL", true},
    // from the ledger: the account, and the movements its grid shows
    {"Cari_Ekstre_Detayli.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     LEDGER_ROWS(""), nullptr, "DETAYLI CARİ HESAP EKSTRESİ"},
    {"Cek_Senet.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     LEDGER_ROWS("AND EVRAK_TIPI IN ('ÇEK', 'SENET')"), nullptr, "Senetler"},
    {"Mutabakat.fr3", "select * from CARI_KART where CARI_KODU = '120.001'", LEDGER_ROWS(""),
     nullptr, "CARİ HESAP MUTABAKAT MEKTUBU"},
    // the job cards' account and its jobs, the job report's rows of every account
    {"Is_Karti.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     JOB_ROWS("where is_karti.cari_kart_id=:id"), nullptr, "İŞ KARTI"},
    {"Is_Karti_Rapor.fr3", nullptr, JOB_ROWS("order by cari_kart.unvani, tarih"), nullptr,
     "GENEL TOPLAM"},
    {"Kargo.fr3",
     "select * from CARI_KART where CARI_KODU in ('120.001', '320.002') ORDER BY CARI_KODU",
     nullptr, nullptr, "KARATAŞ MADENCİLİK TAŞ OCAĞI"},
    {"Zarf.fr3",
     "select * from CARI_KART where CARI_KODU in ('120.001', '120.002') ORDER BY CARI_KODU",
     nullptr, nullptr, "KARADENİZ YAPI MALZEMELERİ A.Ş."},
};

// A company database and the registry row of the company that prints (Fr_Firma).
class ReportCompany : public ::testing::Test {
  protected:
    // Positions the registry table on the DEMO row. Fr_Firma is later attached to this dataset,
    // and the test stops here if that row is missing.
    void SetUp() override {
        companies.setSelectSql(QStringLiteral("select * from FIRMA_TANIM"));
        companies.open();
        ASSERT_TRUE(companies.locate(QStringLiteral("FIRMA_KODU"), QStringLiteral("DEMO")));
    }

    // Members initialise in declaration order: the databases, then their connections, transactions
    // on those connections, and the dataset on the registry transaction. Reordering them would
    // hand out objects not yet built.
    test::TestDatabases databases;
    std::unique_ptr<db::Database> company = test::TestDatabases::connect(databases.newCompany());
    std::unique_ptr<db::Database> registry = test::TestDatabases::connect(databases.newRegistry());
    db::Transaction companyTr{company.get()};
    db::Transaction registryTr{registry.get()};
    db::Dataset companies{QStringLiteral("Tbl_Firmalar"), &registryTr};
};

class ShippedTemplates : public ReportCompany {
  protected:
    void SetUp() override {
        // Fills the company database from the demo script before the registry row is located.
        data::setup::runScript(*company, QStringLiteral(":/sql/demo_company.sql"));
        ReportCompany::SetUp();
    }
};

TEST_F(ShippedTemplates, LayOutOverTheDemoCompanyWithoutFaults) {
    // ORTELAN_TEMPLATE_DIR is a compile-time define naming the folder of the shipped templates.
    const QString folder = QStringLiteral(ORTELAN_TEMPLATE_DIR);
    const QString renderTo = qEnvironmentVariable("ORTELAN_RENDER_DIR");
    for (const Binding& b : kTemplates) {
        SCOPED_TRACE(b.file);
        // Fresh datasets and a fresh module for each template, so no binding or open query carries
        // into the next one.
        db::Dataset single(QStringLiteral("Tbl_Rapor"), &companyTr),
            master(QStringLiteral("Tbl_Rapor_Ust"), &companyTr),
            detail(QStringLiteral("Tbl_Rapor_Alt"), &companyTr);
        reports::Frm_DataModule_Rapor module;
        module.Fr_Firma.attach(&companies);
        // Each tuple pairs a statement with its dataset and the module slot it fills; a nullptr
        // statement leaves both unused.
        for (auto [sql, ds, name] : {std::tuple{b.master, &master, &module.Fr_Rapor_Ust},
                                     std::tuple{b.detail, &detail, &module.Fr_Rapor_Alt},
                                     std::tuple{b.single, &single, &module.Fr_Rapor}}) {
            if (!sql) continue;
            ds->setSelectSql(QString::fromUtf8(sql));
            // A detail whose SQL names :id is tied to the master's id column before it opens.
            if (ds == &detail && QByteArray(sql).contains(":id"))
                detail.setMaster(&master, QStringLiteral("id"));
            ds->open();
            name->attach(ds);
        }
        // Row 0 of the filter is the start date (40 days back); any other row gets today.
        if (b.period)
            module.setPeriodFilter(
                [](int row) { return QVariant(QDate::currentDate().addDays(row == 0 ? -40 : 0)); });
        ASSERT_TRUE(module.loadTemplate(QDir(folder).filePath(QString::fromLatin1(b.file))));
        const reports::PreparedReport& prepared = module.prepareReport();
        const QStringList texts = test::reportTexts(prepared);
        // Compiled once across iterations. The word boundaries keep, say, "NaNO" from matching.
        static const QRegularExpression scriptWords(QStringLiteral("\\b(null|undefined|NaN)\\b"));
        for (const QString& t : texts) {
            // A text containing "Hata:" counts as a failed expression.
            EXPECT_FALSE(t.contains(QStringLiteral("Hata:"))) << t.toStdString();
            EXPECT_FALSE(t.contains(scriptWords))
                << t.toStdString();  // an empty value prints nothing
        }
        // Nothing follows the last page, so no "Nakli yekün" may appear there.
        const QStringList lastPage = test::pageTexts(prepared.pages.back());
        EXPECT_FALSE(std::any_of(lastPage.begin(), lastPage.end(), [](const QString& t) {
            return t.contains(QStringLiteral("Nakli yekün"));
        }));
        // The template's own landmark text proves it laid out its content, not just an empty
        // frame.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
            return t.contains(QString::fromUtf8(b.mustShow));
        }));
        // Fr_Firma must reach every page, not only the first.
        for (const auto& page : prepared.pages) {
            const QStringList onPage = test::pageTexts(page);
            EXPECT_TRUE(std::any_of(onPage.begin(), onPage.end(), [](const QString& t) {
                return t.contains(QStringLiteral("DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ."));
            }));
        }
        if (!renderTo.isEmpty()) {  // to look at
            // chopped(4) strips ".fr3", so Cari_Ekstre.fr3 renders to Cari_Ekstre.pdf, .txt, .html
            // and Cari_Ekstre_onizleme.png.
            const QString base = QDir(renderTo).filePath(QString::fromLatin1(b.file).chopped(4));
            reports::exportPdf(prepared, base + QStringLiteral(".pdf"));
            reports::exportText(prepared, base + QStringLiteral(".txt"));
            reports::exportHtml(prepared, base + QStringLiteral(".html"));
            reports::ReportPreview preview(prepared);
            preview.resize(1200, 900);
            preview.show();
            // Lets the shown preview lay itself out and paint before it is grabbed.
            QCoreApplication::processEvents();
            preview.grab().save(base + QStringLiteral("_onizleme.png"));
        }
    }
}

}  // namespace

// ------------------------------------------------------------ a company at its limits

namespace {

using reports::BandKind;
using reports::PreparedReport;
using reports::Primitive;

// The filter's period, 15.11.2024 to 15.02.2025 inclusive, which every period statement below
// binds as :TARIH1 and :TARIH2.
const QDate kStart(2024, 11, 15), kEnd(2025, 2, 15);  // the period asked for in the filter
const QString kLongTitle = QStringLiteral(
    "KARAMEHMETOĞLU İNŞAAT TAAHHÜT HAFRİYAT NAKLİYAT SANAYİ VE TİCARET LİMİTED ŞİRKETİ");
const QString kLongContact = QStringLiteral(
    "Yüksek İnşaat Mühendisi Abdülkadir Karamehmetoğlu, Satın Alma ve Şantiye Koordinasyonu");
// Exactly 30 characters, so it fills the document-number column to its limit.
const QString kLongDocument =
    QStringLiteral("ÇPT-2024/000123456-KDV-DAHİL-1");  // 30, the column's size
const QString kLongDescription = QStringLiteral(
    "Kuzey şantiyesi kazı, dolgu ve sıkıştırma işleri; hafriyatın döküm alanına taşınması, Kasım "
    "hakedişi");  // 100

// Only non-empty text primitives are measured; lines, fills, charts and blank fields are skipped.
bool isText(const Primitive& p) { return p.kind == reports::ObjectKind::Text && !p.text.isEmpty(); }

// The texts that do not show whole: a line wider than its box, wrapped lines taller than
// their box, or a word broken between lines although it fits the box.
QStringList cutTexts(const PreparedReport& report) {
    QStringList cut;
    for (const auto& page : report.pages)
        for (const Primitive& p : page.items()) {
            if (!isText(p)) continue;
            // The width inside both insets, plus 0.05 mm so rounding in the measurement does not
            // count as a cut.
            const double room = p.rect.width() - 2 * reports::kTextInset + 0.05;
            // A single line is cut as soon as its measured width exceeds the room.
            if (!p.wrap) {
                if (reports::textWidth(p.font, p.text) > room) cut << p.text;
                continue;
            }
            // Re-wraps with the same font and width the layout used, then collects the words that
            // ended up on the lines.
            const reports::WrappedText lines(p.font, p.rect.width(), p.text);
            QStringList printed;
            for (int i = 0; i < lines.lineCount(); ++i)
                printed << lines.line(i).split(u' ', Qt::SkipEmptyParts);
            bool whole = lines.height() <= p.rect.height() + 0.05;
            // Every word must appear whole on some line unless it alone is wider than the room.
            // For example, "ABC DEF" wrapped as "ABC DE" and "F" loses "DEF" and is reported.
            for (const QString& word : p.text.simplified().split(u' '))
                whole =
                    whole && (printed.contains(word) || reports::textWidth(p.font, word) > room);
            if (!whole) cut << p.text;
        }
    return cut;
}

// Where a text's letters are drawn across the page, in millimetres.
std::pair<double, double> inkSpan(const Primitive& p) {
    // For wrapped text the longest line sets the ink width; otherwise the whole text does.
    double width = 0;
    if (p.wrap) {
        const reports::WrappedText lines(p.font, p.rect.width(), p.text);
        for (int i = 0; i < lines.lineCount(); ++i)
            width = std::max(width, reports::textWidth(p.font, lines.line(i)));
    } else {
        width = reports::textWidth(p.font, p.text);
    }
    const double left = p.rect.left() + reports::kTextInset,
                 right = p.rect.right() - reports::kTextInset;
    // Alignment decides where the ink sits between the insets. Between left 10 and right 50 with a
    // width of 20, right alignment gives 30–50 and centring gives 20–40.
    if (p.align & Qt::AlignRight) return {right - width, right};
    if (p.align & Qt::AlignHCenter) return {(left + right - width) / 2, (left + right + width) / 2};
    return {left, left + width};
}

// Texts of one band printed side by side with less than 1.5 mm between their letters: they
// read as one.
QStringList crowdedTexts(const PreparedReport& report) {
    QStringList crowded;
    for (const auto& page : report.pages) {
        const std::vector<Primitive> items = page.items();
        for (const Primitive& a : items)
            for (const Primitive& b : items) {
                // Only texts of the same band instance are compared; neighbouring rows are allowed
                // to touch.
                if (&a == &b || !isText(a) || !isText(b) || a.bandInstance != b.bandInstance)
                    continue;
                // a must start at or left of b, and the two must overlap vertically by at least
                // 0.5 mm to count as one line.
                if (a.rect.left() > b.rect.left() || std::min(a.rect.bottom(), b.rect.bottom()) -
                                                             std::max(a.rect.top(), b.rect.top()) <
                                                         0.5)
                    continue;
                // A gap under 1.5 mm, including a negative one where the inks overlap, is reported
                // as "a | b".
                if (inkSpan(b).first - inkSpan(a).second < 1.5)
                    crowded << a.text + QStringLiteral(" | ") + b.text;
            }
    }
    return crowded;
}

QStringList textsOf(const PreparedReport& report) { return test::reportTexts(report); }

bool anyContains(const QStringList& texts, const QString& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString& t) { return t.contains(part); });
}

// The texts printed on the same line as `text`, left to right.
QStringList lineOf(const reports::PreparedPage& page, const QString& text) {
    // Only the first text equal to `text` on the page is used. Without such a text the result is
    // empty.
    const std::vector<Primitive> items = page.items();
    for (const Primitive& p : items) {
        if (!isText(p) || p.text != text) continue;
        std::vector<const Primitive*> row;
        for (const Primitive& q : items)
            if (isText(q) && q.bandInstance == p.bandInstance &&
                std::abs(q.rect.top() - p.rect.top()) < 0.5)
                row.push_back(&q);
        std::sort(row.begin(), row.end(),
                  [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
        QStringList texts;
        for (auto* q : row) texts << q->text;
        return texts;
    }
    return {};
}

// How a screen runs a template: the statements it fills the report datasets with (the
// detail follows the master through :id), its caption and the period of its filter
// (:TARIH1, :TARIH2).
struct Printing {
    // A template file name, resolved against ORTELAN_TEMPLATE_DIR.
    const char* file;
    // The statements for Fr_Rapor_Ust, Fr_Rapor_Alt and Fr_Rapor; an empty one leaves that dataset
    // unattached.
    QString ust, alt, rapor;
    QString caption;
    // An invalid date makes the period filter return no value for that end.
    QDate from = kStart, to = kEnd;
};

// The %1 is filled with an account code.
const QString kAccount = QStringLiteral("select * from CARI_KART where CARI_KODU = '%1'");
const QString kAllAccounts = QStringLiteral("select * from CARI_KART ORDER BY UNVANI");
// Ordering by ID after TARIH keeps movements of the same day in the order they were inserted.
const QString kPeriodMovements = QStringLiteral(
    "select * from CARI_HAREKET where cari_kart_id=:id AND (TARIH >=:TARIH1 and TARIH <=:TARIH2) "
    "ORDER BY TARIH, ID");
// Everything before :TARIH1, so a statement opens with the balance carried into the period.
const QString kOpening = QStringLiteral(
    "SELECT COALESCE(SUM(BORC_TUTAR),0) BORCTOPLAM, COALESCE(SUM(ALACAK_TUTAR),0) ALACAKTOPLAM "
    "FROM CARI_HAREKET "
    "WHERE cari_kart_id = (select id from CARI_KART where CARI_KODU = '%1') AND TARIH <:TARIH1");
// QString::arg replaces every %1, so the column lands both in the select list and in the group by.
QString accountSummary(const char* column) {
    return QStringLiteral(
               "select %1,sum(borc_tutar) borc_tutar,sum(alacak_tutar) alacak_tutar,max(tarih) "
               "tarih from "
               "CARI_HAREKET where cari_kart_id=:id AND (TARIH >=:TARIH1 and TARIH <=:TARIH2) "
               "group by %1")
        .arg(QString::fromLatin1(column));
}
// The same sums over all accounts together, for the summary at the end.
QString summary(const char* column) {
    return QStringLiteral(
               "select CH.%1,sum(CH.borc_tutar) borc_tutar,sum(CH.alacak_tutar) "
               "alacak_tutar,max(CH.tarih) tarih "
               "from CARI_KART CK,CARI_HAREKET CH WHERE (CH.CARI_KART_ID=CK.ID) "
               "AND (CH.TARIH >=:TARIH1 and CH.TARIH <=:TARIH2) group by CH.%1")
        .arg(QString::fromLatin1(column));
}
// A statement of one account: the account, its period movements and its opening balance, with no
// caption.
Printing statement(const char* file, const char* account = "120.001") {
    return {file,
            kAccount.arg(QString::fromLatin1(account)),
            kPeriodMovements,
            kOpening.arg(QString::fromLatin1(account)),
            {}};
}

// One long statement (pages of movements, a balance passing through zero, the longest document
// number and description the columns hold, a million-lira amount), an account with a long
// title and contact person, one without any movement, one whose movements are all before the
// period, and forty small accounts, some owing, some owed.
class CompanyAtItsLimits : public ReportCompany {
  protected:
    // Account 1's balance passes through zero. The opening 5000 debit before the period is cleared
    // by the 5000 credit on 20.11, and the 5000 invoice of 21.11 clears the period's own -5000.
    void SetUp() override {
        ReportCompany::SetUp();
        account(1, "120.001", kLongTitle, kLongContact);
        account(2, "120.002", "HAREKETSİZ HESAP");
        account(3, "120.003", "ESKİ HESAP");
        // Account 3's only movement lies before the period, so period reports leave it out and its
        // monthly statement shows the balance alone.
        movement(3, {2024, 6, 1}, "FATURA", 'B', 750, "ESKİ FATURA");
        movement(1, {2024, 10, 1}, "DEVİR", 'B', 5000, "AÇILIŞ");
        movement(1, {2024, 11, 20}, "HAVALE", 'A', 5000, "ÖNCEKİ BAKİYENİN TAHSİLATI");
        movement(1, {2024, 11, 21}, "FATURA", 'B', 5000, "BAKİYEYİ KAPATAN FATURA");
        movement(1, {2024, 11, 22}, "FATURA", 'B', 1234567.89, kLongDescription, kLongDocument);
        // A debit and a credit of 500 of the same type on one day make the DEKONT line of the type
        // summary net to zero.
        movement(1, {2024, 11, 22}, "DEKONT", 'B', 500, "MAHSUP");
        movement(1, {2024, 11, 22}, "DEKONT", 'A', 500, "MAHSUP");
        // Dates run from kStart + 8 by integer division of i·80/110. i = 0 falls on 23.11.2024 and
        // i = 109 on kStart + 87, 10.02.2025. Every third movement is a NAKİT credit, and every
        // fourth carries the long description.
        for (int i = 0; i < 110; ++i)
            movement(
                1, kStart.addDays(8 + i * 80 / 110), i % 3 ? "FATURA" : "NAKİT", i % 3 ? 'B' : 'A',
                1000 + 37.5 * i,
                i % 4 ? "KAZI VE NAKLİYE" : "ŞANTİYE TESVİYESİ VE DÖKÜM SAHASI NAKLİYESİ, ÜÇ GÜN");
        // Codes 320.000 to 320.039 each get a % 3 + 1 movements. The latest, a = 38 with m = 2,
        // falls on kStart + 81, still inside the period.
        for (int a = 0; a < 40; ++a) {
            account(10 + a, QStringLiteral("320.%1").arg(a, 3, 10, QChar(u'0')),
                    QStringLiteral("TEDARİKÇİ %1 LTD. ŞTİ.").arg(a, 2, 10, QChar(u'0')));
            for (int m = 0; m <= a % 3; ++m)
                movement(10 + a, kStart.addDays(3 + a + 20 * m), "FATURA", (a + m) % 2 ? 'A' : 'B',
                         250 * (m + 1), "MALZEME");
        }
    }

    // arg(id) fills %1 first, so the three-string arg fills %2, %3 and %4 in turn.
    void account(int id, const QString& code, const QString& title,
                 const QString& contact = "Ali Veli") {
        test::exec(companyTr, QStringLiteral("INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, "
                                             "YETKILI, TEL_NO_1, ADRES_1, IL, ILCE) "
                                             "VALUES (%1, '%2', '%3', '%4', '(262)331-4590', "
                                             "'Sanayi Cad. No: 7', 'KOCAELİ', 'GEBZE')")
                                  .arg(id)
                                  .arg(code, title, contact));
    }

    // Due on the day it is dated.
    void movement(int account, QDate date, const QString& type, char side, double amount,
                  const QString& text, const QString& document = "F-1") {
        // IDs count up from 1 through movements_. %3 appears twice, so VADE_TARIHI equals TARIH,
        // and the amount is written with two decimals.
        test::exec(companyTr,
                   QStringLiteral("INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, "
                                  "EVRAK_TIPI, EVRAK_NO, "
                                  "BORC_ALACAK, TUTAR, VADE_TARIHI) VALUES (%1, %2, '%3', '%4', "
                                  "'%5', '%6', '%7', %8, '%3')")
                       .arg(++movements_)
                       .arg(account)
                       .arg(date.toString(QStringLiteral("dd.MM.yyyy")), text, type, document)
                       .arg(QChar::fromLatin1(side))
                       .arg(amount, 0, 'f', 2));
    }

    // Binds the datasets as a screen does, then lays the template out. :TARIH1 and :TARIH2 are
    // bound only where a statement names them.
    PreparedReport prepare(const Printing& run) {
        db::Dataset single(QStringLiteral("Tbl_Rapor"), &companyTr),
            master(QStringLiteral("Tbl_Rapor_Ust"), &companyTr),
            detail(QStringLiteral("Tbl_Rapor_Alt"), &companyTr);
        reports::Frm_DataModule_Rapor module;
        module.Fr_Firma.attach(&companies);
        for (auto [sql, ds, name] : {std::tuple{&run.ust, &master, &module.Fr_Rapor_Ust},
                                     std::tuple{&run.alt, &detail, &module.Fr_Rapor_Alt},
                                     std::tuple{&run.rapor, &single, &module.Fr_Rapor}}) {
            if (sql->isEmpty()) continue;
            ds->setSelectSql(*sql);
            if (ds == &detail && sql->contains(QStringLiteral(":id")))
                detail.setMaster(&master, QStringLiteral("id"));
            if (sql->contains(QStringLiteral(":TARIH1")))
                ds->setParam(QStringLiteral("TARIH1"), run.from);
            if (sql->contains(QStringLiteral(":TARIH2")))
                ds->setParam(QStringLiteral("TARIH2"), run.to);
            ds->open();
            name->attach(ds);
        }
        // Captures run by reference. The module is local, so the filter is not used after prepare
        // returns.
        module.setPeriodFilter([&](int row) {  // a blank date of the filter has no value
            const QDate date = row == 0 ? run.from : run.to;
            return date.isValid() ? QVariant(date) : QVariant();
        });
        // The caption, empty in most cases, is how a screen names the report.
        module.setReportName(run.caption);
        EXPECT_TRUE(module.loadTemplate(QStringLiteral(ORTELAN_TEMPLATE_DIR "/") +
                                        QString::fromLatin1(run.file)));
        PreparedReport prepared = module.prepareReport();
        const QString renderTo = qEnvironmentVariable("ORTELAN_RENDER_DIR");
        if (!renderTo.isEmpty()) {  // to look at: sinir_Cari_Hareket_1.pdf, ...
            // Numbers the renders of each template across calls: sinir_Cari_Hareket_1.pdf, then _2
            // and so on.
            static QHash<QString, int> rendered;
            const QString name = QString::fromLatin1(run.file).chopped(4);
            reports::exportPdf(
                prepared, QDir(renderTo).filePath(
                              QStringLiteral("sinir_%1_%2.pdf").arg(name).arg(++rendered[name])));
        }
        return prepared;
    }

    // The last movement ID written, so each insert takes the next one.
    int movements_ = 0;
};

// Every account with its period movements and no opening balance.
const Printing kMovementListing{"Cari_Hareket.fr3", kAllAccounts, kPeriodMovements, {}, {}};
const Printing kTypeSummary{"Cari_Hareket_Icmali.fr3",
                            kAllAccounts,
                            accountSummary("EVRAK_TIPI"),
                            summary("EVRAK_TIPI"),
                            {}};
const Printing kMonthSummary{
    "Cari_Hareket_Aylik_Icmal.fr3", kAllAccounts, accountSummary("AY"), summary("AY"), {}};

// A report passes only when no text is cut or crowded and each expected text appears as a whole
// text.
TEST_F(CompanyAtItsLimits, EveryTextShowsWholeAndApartFromItsNeighbours) {
    const struct {
        Printing run;
        QStringList shows;  // among others
    } cases[] = {
        {statement("Cari_Ekstre_Devirli.fr3"), {kLongDocument, kLongDescription}},
        {statement("Cari_Ekstre_Aylik.fr3"),
         {kLongDocument, kLongDescription, "KASIM 2024", "OCAK 2025"}},
        {kMovementListing, {kLongTitle, kLongDocument, kLongDescription}},
        {kTypeSummary, {kLongTitle}},
        {kMonthSummary, {kLongTitle, "KASIM 2024", "ARALIK 2024", "OCAK 2025", "ŞUBAT 2025"}},
        {{"Cari_Etiket.fr3", kAllAccounts, {}, {}, {}}, {kLongTitle, "İlgili: " + kLongContact}},
        {{"Bakiye_Listesi.fr3", kAllAccounts, {}, {}, QStringLiteral("Bakiye Listesi (Tümü)")},
         {kLongTitle}},
        {{"Vade_Listesi.fr3",
          {},
          {},
          QStringLiteral("SELECT * FROM VW_CARI_HAREKET ORDER BY CARI_KART_ID"),
          {}},
         {"Borç Tutar", "Alacak Tutar", kLongTitle, kLongDocument, kLongDescription}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.file);
        const PreparedReport report = prepare(c.run);
        // An empty list prints nothing extra in a failure message, while a non-empty one names
        // each offending text.
        EXPECT_EQ(cutTexts(report), QStringList());
        EXPECT_EQ(crowdedTexts(report), QStringList());
        const QStringList texts = textsOf(report);
        for (const QString& shown : c.shows)
            EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
    }
}

// Each carried balance must be the opening balance of the next page.
TEST_F(CompanyAtItsLimits, TheBalanceCarriedToTheNextPageIsTheOneItOpensWith) {
    for (const char* file : {"Cari_Ekstre_Devirli.fr3", "Cari_Ekstre_Aylik.fr3"}) {
        SCOPED_TRACE(file);
        const PreparedReport report = prepare(statement(file));
        // At least three pages, so at least two page breaks are checked.
        ASSERT_GE(report.pages.size(), 3u);
        for (size_t p = 0; p < report.pages.size(); ++p) {
            SCOPED_TRACE(p);
            const QStringList texts = test::pageTexts(report.pages[p]);
            const auto carried = std::find_if(texts.begin(), texts.end(), [](const QString& t) {
                return t.startsWith(QStringLiteral("Sonraki sayfaya devreden: "));
            });
            if (p + 1 == report.pages.size()) {
                EXPECT_EQ(carried, texts.end()) << "the last page carries nothing";
                continue;
            }
            ASSERT_NE(carried, texts.end());
            // section(' ', 3) takes the fourth word of "Sonraki sayfaya devreden: X", the amount.
            // value(1) is the text beside "Önceki sayfadan devir" on the next page, or empty when
            // that line is missing.
            EXPECT_EQ(
                carried->section(u' ', 3),
                lineOf(report.pages[p + 1], QStringLiteral("Önceki sayfadan devir")).value(1));
        }
    }
}

TEST_F(CompanyAtItsLimits, AnAccountHeadingPrintsOnlyWithItsRowsAndOnTheirPage) {
    // Matches a whole account code such as 120.001, which only an account heading prints.
    static const QRegularExpression code(QStringLiteral("^\\d{3}\\.\\d{3}$"));
    for (const Printing& run : {kMovementListing, kTypeSummary, kMonthSummary}) {
        SCOPED_TRACE(run.file);
        const PreparedReport report = prepare(run);
        const QStringList texts = textsOf(report);
        EXPECT_TRUE(texts.contains(QStringLiteral("320.039")));
        // Account 120.002 has no movements and 120.003 none inside the period, so neither may be
        // headed.
        EXPECT_FALSE(texts.contains(QStringLiteral("120.002"))) << "no movement at all";
        EXPECT_FALSE(texts.contains(QStringLiteral("120.003"))) << "no movement in the period";
        for (size_t p = 0; p < report.pages.size(); ++p) {
            const std::vector<Primitive> items = report.pages[p].items();
            const Primitive* last = nullptr;  // the lowest row of a data band on the page
            // The data band instance lowest on the page; if it holds an account code, the heading
            // would end the page without its rows.
            for (const Primitive& item : items)
                if (item.band == BandKind::Data && (!last || item.rect.top() > last->rect.top()))
                    last = &item;
            for (const Primitive& item : items)
                EXPECT_FALSE(last && item.bandInstance == last->bandInstance &&
                             item.text.contains(code))
                    << "the heading of " << item.text.toStdString() << " ends page " << p + 1;
        }
    }
}

// A zero balance must print as "0,00", neither blank nor signed.
TEST_F(CompanyAtItsLimits, AZeroBalancePrintsAsZero) {
    const struct {
        Printing run;
        QString row;  // a text of the row; its last column is the balance or difference
    } cases[] = {
        {kMovementListing, "BAKİYEYİ KAPATAN FATURA"},
        {statement("Cari_Ekstre_Aylik.fr3"), "ÖNCEKİ BAKİYENİN TAHSİLATI"},
        {statement("Cari_Ekstre_Devirli.fr3"), "ÖNCEKİ BAKİYENİN TAHSİLATI"},
        {kTypeSummary, "DEKONT"},  // on the account and in the summary of all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.file);
        int rows = 0;
        for (const auto& page : prepare(c.run).pages) {
            const QStringList line = lineOf(page, c.row);
            if (line.isEmpty()) continue;
            ++rows;
            EXPECT_EQ(line.last(), QStringLiteral("0,00"))
                << line.join(QStringLiteral(" | ")).toStdString();
        }
        // The row must be found at least once, so the check cannot pass on nothing.
        EXPECT_GE(rows, 1);
    }
}

TEST_F(CompanyAtItsLimits, AMonthlyStatementOfAQuietPeriodShowsTheBalanceAlone) {
    const QStringList texts = textsOf(prepare(statement("Cari_Ekstre_Aylik.fr3", "120.003")));
    EXPECT_FALSE(anyContains(texts, QStringLiteral("toplamı")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Bu dönemde hareket yok.")));
    // From the heading onward the texts must run exactly so: 750,00 and 0,00 for the period's end,
    // and the note that closes the report.
    EXPECT_EQ(texts.mid(texts.indexOf(QStringLiteral("DÖNEM SONU BAKİYE"))),
              (QStringList{"DÖNEM SONU BAKİYE", "750,00", "0,00", "750,00",
                           "Hareketler aylara göre gruplanmıştır."}));
}

TEST_F(CompanyAtItsLimits, MonthsCarryTheirYearAndFollowInTime) {
    // A Turkish month name followed by a space, as the month summary prints it.
    static const QRegularExpression month(QStringLiteral(
        "^(OCAK|ŞUBAT|MART|NİSAN|MAYIS|HAZİRAN|TEMMUZ|AĞUSTOS|EYLÜL|EKİM|KASIM|ARALIK) "));
    const struct {
        QDate from;
        QStringList
            months;  // those of the first accounts listed, and those of all accounts together
    } cases[] = {
        {kStart, {"KASIM 2024", "ARALIK 2024", "OCAK 2025", "ŞUBAT 2025"}},
        // longer than a year: one month's sums join its years; the old account moved in June
        {QDate(2024, 2, 1),
         {"HAZİRAN 2024", "EKİM 2024", "KASIM 2024", "ARALIK 2024", "OCAK 2025",
          "ŞUBAT 2024–2025"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        Printing run = kMonthSummary;
        run.from = c.from;
        // months keeps only the month headings. Its first entries belong to the first account
        // listed and its last to the summary of all accounts.
        const QStringList months = textsOf(prepare(run)).filter(month);
        EXPECT_EQ(months.mid(0, c.months.size()), c.months);
        EXPECT_EQ(months.mid(months.size() - c.months.size()), c.months);
    }
}

TEST_F(CompanyAtItsLimits, APeriodIsNamedOnlyWhenADateBoundsIt) {
    for (const Printing& printing :
         {kMovementListing, kTypeSummary, kMonthSummary, statement("Cari_Ekstre_Devirli.fr3")}) {
        SCOPED_TRACE(printing.file);
        Printing run = printing;
        EXPECT_TRUE(
            textsOf(prepare(run)).contains(QStringLiteral("Dönem: 15.11.2024 – 15.02.2025")));
        // Invalid dates reach the report as no value, and then no period line may print.
        run.from = run.to = QDate();
        EXPECT_FALSE(anyContains(textsOf(prepare(run)), QStringLiteral("Dönem:")));
    }
}

// Only pages after the first carry the account's "(devamı)" heading.
TEST_F(CompanyAtItsLimits, AStatementsFurtherPagesNameItsAccount) {
    const QString heading = QStringLiteral("120.001  %1 (devamı)").arg(kLongTitle);
    for (const Printing& run :
         {statement("Cari_Ekstre_Devirli.fr3"), statement("Cari_Ekstre_Aylik.fr3"),
          Printing{"Cari_Ekstre.fr3",
                   kAccount.arg(QStringLiteral("120.001")),
                   QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id ORDER BY "
                                  "TARIH, ID"),
                   {},
                   {}}}) {
        SCOPED_TRACE(run.file);
        const PreparedReport report = prepare(run);
        ASSERT_GE(report.pages.size(), 3u);
        for (size_t p = 0; p < report.pages.size(); ++p)
            EXPECT_EQ(test::pageTexts(report.pages[p]).contains(heading), p > 0)
                << "page " << p + 1;
    }
}

// The caption chooses the form of the balance list. Each page must show the debtor or creditor
// subtitle only when the caption asks for it.
TEST_F(CompanyAtItsLimits, TheBalanceListNamesItsForm) {
    const QString debtors = QStringLiteral("Yalnızca borçlu hesaplar"),
                  creditors = QStringLiteral("Yalnızca alacaklı hesaplar");
    const struct {
        QString caption;
        QString subtitle;
    } cases[] = {
        {"Bakiye Listesi (Grup)", {}},
        {"Bakiye Listesi (Tümü)", {}},
        {"Bakiye Listesi Borçlular (Grup)", debtors},
        {"Bakiye Listesi Alacaklılar (Grup)", creditors},
        {"Bakiye Listesi Borçlular (Tümü)", debtors},
        {"Bakiye Listesi Alacaklılar (Tümü)", creditors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const PreparedReport report =
            prepare({"Bakiye_Listesi.fr3", kAllAccounts, {}, {}, c.caption});
        for (const auto& page : report.pages) {
            const QStringList texts = test::pageTexts(page);
            EXPECT_EQ(texts.contains(debtors), c.subtitle == debtors);
            EXPECT_EQ(texts.contains(creditors), c.subtitle == creditors);
        }
    }
}

}  // namespace

// ------------------------------------------------------------ large amounts

namespace {

using reports::Primitive;

// Every text of every shipped template holds, at its own size, an amount as large as its band
// takes and the longest answer of its expressions.
TEST(ShippedTemplateFiles, HoldTheirLargestValuesAtTheirOwnSize) {
    // Checks template files alone, with no database involved.
    const QDir folder(QStringLiteral(ORTELAN_TEMPLATE_DIR));
    QStringList overflowing;
    for (const QString& file : folder.entryList({QStringLiteral("*.fr3")})) {
        const reports::ReportTemplate report = reports::loadTemplate(folder.filePath(file));
        for (size_t b = 0; b < report.bands.size(); ++b)
            for (const reports::ReportObject& o : report.bands[b].objects)
                if (const QString sample = reports::overflowingSample(o, report.bands[b].kind);
                    !sample.isEmpty())
                    overflowing << QStringLiteral("%1, band %2, x=%3: %4")
                                       .arg(file)
                                       .arg(b + 1)
                                       .arg(o.x)
                                       .arg(sample);
    }
    EXPECT_EQ(overflowing, QStringList());
}

// A non-empty text that looksLikeNumber accepts.
bool isNumber(const Primitive& p) { return isText(p) && reports::looksLikeNumber(p.text); }

// How far across its box a text left ink on a page rendered at `k` pixels a millimetre,
// leaving out the box's top and bottom edges (frames and rules lie there).
double inkWidth(const QImage& page, const Primitive& p, double k) {
    // The top and bottom tenth of the box are left out, where frames and rules would read as ink.
    const int top = int((p.rect.top() + p.rect.height() * 0.1) * k);
    const int bottom = int((p.rect.bottom() - p.rect.height() * 0.1) * k);
    int left = -1, right = -1;
    for (int x = int(p.rect.left() * k); x < int(p.rect.right() * k) && x < page.width(); ++x)
        for (int y = top; y <= bottom && y < page.height(); ++y)
            if (qGray(page.pixel(x, y)) < 160) {
                if (left < 0) left = x;
                right = x;
                // One dark pixel decides the column, so the scan moves on.
                break;
            }
    // A box with no ink measures 0.
    return left < 0 ? 0 : (right - left + 1) / k;
}

// A company of the demo data and one large account: forty debits of 1.250.000 and forty
// credits of 1.558.641,97 in the period, a balance of -12.345.678,80.
class CompanyWithALargeAccount : public CompanyAtItsLimits {
  protected:
    void SetUp() override {
        CompanyAtItsLimits::SetUp();
        account(4, "120.900", QStringLiteral("ZİRVE MADENCİLİK A.Ş."));
        for (int i = 0; i < 40; ++i) {
            movement(4, kStart.addDays(1 + i * 2), "FATURA", 'B', 1250000, "HAFRİYAT HAKEDİŞİ");
            movement(4, kStart.addDays(2 + i * 2), "HAVALE", 'A', 1558641.97, "TAHSİLAT");
        }
    }
};

const QString kLargeBalance = QStringLiteral("-12.345.678,80");

// Each report must show its largest sums with no text cut; the empty lists only check for cuts.
TEST_F(CompanyWithALargeAccount, LargeAmountsPrintWholeInEveryReport) {
    const QString movements =
        QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id ORDER BY TARIH, ID");
    const struct {
        Printing run;
        QStringList shows;
    } cases[] = {
        {{"Cari_Ekstre.fr3", kAccount.arg("120.900"), movements, {}, {}},
         {"50.000.000,00", "62.345.678,80", kLargeBalance, "BAKİYE: 12.345.678,80 TL (ALACAKLI)",
          "12.345.678,80 TL (ALACAKLI)"}},
        {statement("Cari_Ekstre_Devirli.fr3", "120.900"), {"62.345.678,80", kLargeBalance}},
        {statement("Cari_Ekstre_Aylik.fr3", "120.900"), {"62.345.678,80", kLargeBalance}},
        {statement("Mutabakat_Devirli.fr3", "120.900"), {}},
        {{"Cari_Ekstre_Detayli.fr3", kAccount.arg("120.900"), movements, {}, {}},
         {"62.345.678,80"}},
        {{"Mutabakat.fr3", kAccount.arg("120.900"), movements, {}, {}}, {"62.345.678,80"}},
        {kMovementListing, {"50.000.000,00"}},
        {kTypeSummary, {"50.000.000,00"}},
        {kMonthSummary, {}},
        {{"Bakiye_Listesi.fr3", kAllAccounts, {}, {}, QStringLiteral("Bakiye Listesi (Tümü)")},
         {"12.345.678,80"}},
        {{"Vade_Listesi.fr3",
          {},
          {},
          QStringLiteral("SELECT * FROM VW_CARI_HAREKET ORDER BY CARI_KART_ID"),
          {}},
         {"1.558.641,97"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.file);
        const PreparedReport report = prepare(c.run);
        EXPECT_EQ(cutTexts(report), QStringList());
        const QStringList texts = textsOf(report);
        for (const QString& shown : c.shows)
            EXPECT_TRUE(anyContains(texts, shown)) << shown.toStdString();
    }
}

// Read from the page as a reader sees it: each number's letters span as much of its box as
// the number is wide, so no sign or leading digit was left outside it.
TEST_F(CompanyWithALargeAccount, EveryNumberShowsWholeOnThePrintedPage) {
    // 300 dpi in pixels per millimetre, about 11.81.
    constexpr double k = 300 / 25.4;
    const QString dueRows = QStringLiteral("SELECT * FROM VW_CARI_HAREKET ORDER BY CARI_KART_ID");
    for (const Printing& run :
         {Printing{"Cari_Ekstre.fr3",
                   kAccount.arg("120.900"),
                   QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id ORDER BY "
                                  "TARIH, ID"),
                   {},
                   {}},
          statement("Cari_Ekstre_Aylik.fr3", "120.900"),
          Printing{"Vade_Listesi.fr3", {}, {}, dueRows, {}}}) {
        SCOPED_TRACE(run.file);
        const PreparedReport report = prepare(run);
        int numbers = 0;
        // Only the first and last pages are rendered and scanned.
        for (const auto* page : {&report.pages.front(), &report.pages.back()}) {
            const QImage image = reports::renderPage(*page, 300);
            for (const Primitive& p : page->items()) {
                // Filled boxes are skipped because a dark fill would read as ink; wrapped texts
                // are skipped because their width is not one line's.
                if (!isNumber(p) || p.fill.isValid() || p.wrap) continue;
                ++numbers;
                // the first and last letters' side bearings leave no ink
                const double bearings = 0.3 * p.font.pointSizeF() * 25.4 / 72;
                EXPECT_GE(inkWidth(image, p, k), reports::textWidth(p.font, p.text) - bearings)
                    << p.text.toStdString();
            }
        }
        // More than ten numbers must be measured, so the check cannot pass on an empty page.
        EXPECT_GT(numbers, 10);
    }
}

}  // namespace

namespace {

// The demo invoice with a line of 1.234.567,5 units at 82,50: a total of about 123 million,
// its words longer than their box.
TEST_F(ShippedTemplates, AnInvoiceOfALargeQuantityPrintsWhole) {
    // Adds a line to invoice 125 with a quantity of 1234567.5 and no discount, its ID taken from
    // the line generator.
    test::exec(
        companyTr,
        QStringLiteral("INSERT INTO SATIS_FATURASI_ALT (ID, TARIH, FATURA_ID, STOK_KART_ID, "
                       "MIKTAR, ISKONTO_ORANI) VALUES (GEN_ID(GEN_SATIS_FATURASI_ALT_ID, 1), "
                       "CURRENT_DATE, (SELECT ID FROM SATIS_FATURASI_UST WHERE EVRAK_NO = "
                       "'125'), (SELECT ID FROM STOK_KARTI WHERE STOK_KODU = 'MLZ-002'), "
                       "1234567.5, 0)"));
    // The new line is found by its quantity to receive its unit price of 82.5.
    test::exec(companyTr, QStringLiteral("UPDATE SATIS_FATURASI_ALT SET BIRIM_FIYAT = 82.5 WHERE "
                                         "MIKTAR = 1234567.5"));
    for (const char* file : {"Fatura_Text.fr3", "Fatura_Grafik.fr3", "Proforma_Fatura.fr3",
                             "Satis_Teklifi.fr3", "Irsaliye_Grafik.fr3"}) {
        SCOPED_TRACE(file);
        db::Dataset settings(QStringLiteral("Tbl_Tanimlar"), &companyTr),
            header(QStringLiteral("Tbl_Fatura_Ust"), &companyTr),
            lines(QStringLiteral("Tbl_Fatura_Alt"), &companyTr);
        settings.setSelectSql(QStringLiteral("select * from TANIMLAR"));
        header.setSelectSql(
            QStringLiteral("select * from satis_faturasi_ust where EVRAK_NO = '125'"));
        lines.setSelectSql(
            QStringLiteral("select * from SATIS_FATURASI_ALT where fatura_id=:id ORDER BY ID"));
        // The lines follow the header's current row through :id.
        lines.setMaster(&header, QStringLiteral("id"));
        for (db::Dataset* d : {&settings, &header, &lines}) d->open();
        reports::Frm_DataModule_Rapor module;
        module.Fr_Firma.attach(&companies);
        module.Fr_Rapor.attach(&settings);
        module.Fr_Rapor_Ust.attach(&header);
        module.Fr_Rapor_Alt.attach(&lines);
        // The module is also told which dataset is the invoice header.
        module.setInvoiceHeader(&header);
        ASSERT_TRUE(module.loadTemplate(QStringLiteral(ORTELAN_TEMPLATE_DIR "/") +
                                        QString::fromLatin1(file)));
        const PreparedReport& report = module.prepareReport();
        EXPECT_EQ(cutTexts(report), QStringList());
        const QStringList texts = textsOf(report);
        // The quantity prints with one decimal, grouped by dots.
        EXPECT_TRUE(texts.contains(QStringLiteral("1.234.567,5")))
            << texts.join(u'|').toStdString();
        for (const auto& page : report.pages)
            for (const Primitive& p : page.items()) {
                // Texts containing ".YTL" must wrap without breaking any word across lines.
                if (!p.text.contains(QStringLiteral(".YTL"))) continue;
                EXPECT_FALSE(reports::WrappedText(p.font, p.rect.width(), p.text).breaksWord())
                    << p.text.toStdString();
            }
    }
}

}  // namespace
