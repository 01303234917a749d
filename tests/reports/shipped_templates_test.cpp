// Every shipped template, laid out over the DEMO company the way the screens bind it:
// no expression may fail, and each page carries the company's name.

#include "ReportTesting.h"
#include "data/DatabaseSetup.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportExport.h"
#include "reports/ReportPreview.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ortelan;

namespace {

struct Binding {
    const char* file;
    const char* master;  // Fr_Rapor_Ust
    const char* detail;  // Fr_Rapor_Alt, a detail of the master through :id
    const char* single;  // Fr_Rapor
    const char* mustShow;
    bool period = false;  // run as from the period filter, over the last 40 days
};

#define PERIOD_MOVEMENTS "select * from CARI_HAREKET where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40 ORDER BY TARIH"
#define LEDGER_ROWS(condition)                                                                              \
    "select * from CARI_HAREKET where cari_kart_id = (select id from CARI_KART where CARI_KODU = '120.001') " condition \
    " ORDER BY TARIH"
#define OPENING_BALANCE                                                                                      \
    "SELECT COALESCE(SUM(BORC_TUTAR),0) BORCTOPLAM, COALESCE(SUM(ALACAK_TUTAR),0) ALACAKTOPLAM FROM CARI_HAREKET " \
    "WHERE cari_kart_id = (select id from CARI_KART where CARI_KODU = '120.001') AND TARIH < CURRENT_DATE - 40"

const Binding kTemplates[] = {
    {"Cari_Ekstre.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     "select * from CARI_HAREKET where cari_kart_id=:id ORDER BY TARIH", nullptr, "CARİ HESAP EKSTRESİ"},
    {"Bakiye_Listesi.fr3", "select * from CARI_KART ORDER BY UNVANI", nullptr, nullptr, "GENEL TOPLAM"},
    {"Cari_Ekstre_Devirli.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     PERIOD_MOVEMENTS, OPENING_BALANCE, "Önceki dönemden devir", true},
    {"Mutabakat_Devirli.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     "SELECT COALESCE(SUM(BORC_TUTAR),0) BORCTOPLAM, COALESCE(SUM(ALACAK_TUTAR),0) ALACAKTOPLAM FROM CARI_HAREKET "
     "where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40",
     OPENING_BALANCE, "CARİ HESAP MUTABAKAT MEKTUBU", true},
    {"Genel_Bakiye.fr3", nullptr, nullptr,
     "select DISTINCT sum(A.borc_tutar) borc_tutar,sum(A.alacak_tutar)ALACAK_TUTAR,B.CARI_KODU,B.UNVANI,B.TEL_NO_1,B.GSM_NO "
     "from CARI_HAREKET A ,CARI_KART B where A.cari_kart_id=B.id AND (A.TARIH >= CURRENT_DATE - 40 and A.TARIH <= CURRENT_DATE) "
     "group by B.CARI_KODU,B.UNVANI,B.TEL_NO_1,B.GSM_NO ORDER BY B.UNVANI",
     "GENEL BAKİYE LİSTESİ", true},
    // the due-date list's own select; the screen filters it before printing
    {"Vade_Listesi.fr3", nullptr, nullptr, "SELECT * FROM VW_CARI_HAREKET ORDER BY CARI_KART_ID", "VADE LİSTESİ"},
    {"Cari_Etiket.fr3", "select * from CARI_KART ORDER BY UNVANI", nullptr, nullptr, "YILDIZ İNŞAAT TAAHHÜT LTD. ŞTİ."},
    {"Cari_Kart_Listesi.fr3", "select * from CARI_KART ORDER BY UNVANI", nullptr, nullptr, "Toplam 13 cari kart"},
    {"Cari_Hareket.fr3", "select * from CARI_KART ORDER BY UNVANI", PERIOD_MOVEMENTS, nullptr, "GENEL TOPLAM", true},
    {"Cari_Ekstre_Aylik.fr3", "select * from CARI_KART where CARI_KODU = '120.001'", PERIOD_MOVEMENTS, OPENING_BALANCE,
     "DÖNEM SONU BAKİYE", true},
    {"Cari_Hareket_Icmali.fr3", "select * from CARI_KART ORDER BY UNVANI",
     "select EVRAK_TIPI,sum(borc_tutar) borc_tutar,sum(alacak_tutar) alacak_tutar,max(tarih) tarih from CARI_HAREKET "
     "where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40 group by evrak_tipi",
     "select CH.EVRAK_TIPI,sum(CH.borc_tutar) borc_tutar,sum(CH.alacak_tutar) alacak_tutar,max(CH.tarih) tarih "
     "from CARI_KART CK,CARI_HAREKET CH WHERE (CH.CARI_KART_ID=CK.ID) AND CH.TARIH >= CURRENT_DATE - 40 group by CH.evrak_tipi",
     "GENEL İCMAL", true},
    {"Cari_Hareket_Aylik_Icmal.fr3", "select * from CARI_KART ORDER BY UNVANI",
     "select AY,sum(borc_tutar) borc_tutar,sum(alacak_tutar) alacak_tutar,max(tarih) tarih from CARI_HAREKET "
     "where cari_kart_id=:id AND TARIH >= CURRENT_DATE - 40 group by AY",
     "select CH.AY,sum(CH.borc_tutar) borc_tutar,sum(CH.alacak_tutar) alacak_tutar,max(CH.tarih) tarih "
     "from CARI_KART CK,CARI_HAREKET CH WHERE (CH.CARI_KART_ID=CK.ID) AND CH.TARIH >= CURRENT_DATE - 40 group by CH.AY",
     "GENEL İCMAL", true},
    // from the ledger: the account, and the movements its grid shows
    {"Cari_Ekstre_Detayli.fr3", "select * from CARI_KART where CARI_KODU = '120.001'", LEDGER_ROWS(""), nullptr,
     "DETAYLI CARİ HESAP EKSTRESİ"},
    {"Cek_Senet.fr3", "select * from CARI_KART where CARI_KODU = '120.001'",
     LEDGER_ROWS("AND EVRAK_TIPI IN ('ÇEK', 'SENET')"), nullptr, "Senetler"},
    {"Mutabakat.fr3", "select * from CARI_KART where CARI_KODU = '120.001'", LEDGER_ROWS(""), nullptr,
     "CARİ HESAP MUTABAKAT MEKTUBU"},
    {"Kargo.fr3", "select * from CARI_KART where CARI_KODU in ('120.001', '320.002') ORDER BY CARI_KODU", nullptr, nullptr,
     "KARATAŞ MADENCİLİK TAŞ OCAĞI"},
    {"Zarf.fr3", "select * from CARI_KART where CARI_KODU in ('120.001', '120.002') ORDER BY CARI_KODU", nullptr, nullptr,
     "KARADENİZ YAPI MALZEMELERİ A.Ş."},
};

class ShippedTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        data::setup::runScript(*company, QStringLiteral(":/sql/demo_company.sql"));
        companies.setSelectSql(QStringLiteral("select * from FIRMA_TANIM"));
        companies.open();
        ASSERT_TRUE(companies.locate(QStringLiteral("FIRMA_KODU"), QStringLiteral("DEMO")));
    }

    test::TestDatabases databases;
    std::unique_ptr<db::Database> company = test::TestDatabases::connect(databases.newCompany());
    std::unique_ptr<db::Database> registry = test::TestDatabases::connect(databases.newRegistry());
    db::Transaction companyTr{company.get()};
    db::Transaction registryTr{registry.get()};
    db::Dataset companies{QStringLiteral("Tbl_Firmalar"), &registryTr};
};

TEST_F(ShippedTemplates, LayOutOverTheDemoCompanyWithoutFaults) {
    const QString folder = QStringLiteral(ORTELAN_TEMPLATE_DIR);
    const QString renderTo = qEnvironmentVariable("ORTELAN_RENDER_DIR");
    for (const Binding& b : kTemplates) {
        SCOPED_TRACE(b.file);
        db::Dataset single(QStringLiteral("Tbl_Rapor"), &companyTr), master(QStringLiteral("Tbl_Rapor_Ust"), &companyTr),
            detail(QStringLiteral("Tbl_Rapor_Alt"), &companyTr);
        reports::Frm_DataModule_Rapor module;
        module.Fr_Firma.attach(&companies);
        for (auto [sql, ds, name] : {std::tuple{b.master, &master, &module.Fr_Rapor_Ust},
                                     std::tuple{b.detail, &detail, &module.Fr_Rapor_Alt},
                                     std::tuple{b.single, &single, &module.Fr_Rapor}}) {
            if (!sql) continue;
            ds->setSelectSql(QString::fromUtf8(sql));
            if (ds == &detail && QByteArray(sql).contains(":id")) detail.setMaster(&master, QStringLiteral("id"));
            ds->open();
            name->attach(ds);
        }
        if (b.period)
            module.setPeriodFilter([](int row) { return QVariant(QDate::currentDate().addDays(row == 0 ? -40 : 0)); });
        ASSERT_TRUE(module.loadTemplate(QDir(folder).filePath(QString::fromLatin1(b.file))));
        const reports::PreparedReport& prepared = module.prepareReport();
        const QStringList texts = test::reportTexts(prepared);
        static const QRegularExpression scriptWords(QStringLiteral("\\b(null|undefined|NaN)\\b"));
        for (const QString& t : texts) {
            EXPECT_FALSE(t.contains(QStringLiteral("Hata:"))) << t.toStdString();
            EXPECT_FALSE(t.contains(scriptWords)) << t.toStdString();  // an empty value prints nothing
        }
        const QStringList lastPage = test::pageTexts(prepared.pages.back());
        EXPECT_FALSE(std::any_of(lastPage.begin(), lastPage.end(), [](const QString& t) { return t.contains(QStringLiteral("Nakli yekün")); }));
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(QString::fromUtf8(b.mustShow)); }));
        for (const auto& page : prepared.pages) {
            const QStringList onPage = test::pageTexts(page);
            EXPECT_TRUE(std::any_of(onPage.begin(), onPage.end(), [](const QString& t) {
                return t.contains(QStringLiteral("DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ."));
            }));
        }
        if (!renderTo.isEmpty()) {  // to look at
            const QString base = QDir(renderTo).filePath(QString::fromLatin1(b.file).chopped(4));
            reports::exportPdf(prepared, base + QStringLiteral(".pdf"));
            reports::exportText(prepared, base + QStringLiteral(".txt"));
            reports::exportHtml(prepared, base + QStringLiteral(".html"));
            reports::ReportPreview preview(prepared);
            preview.resize(1200, 900);
            preview.show();
            QCoreApplication::processEvents();
            preview.grab().save(base + QStringLiteral("_onizleme.png"));
        }
    }
}

}  // namespace
