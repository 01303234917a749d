/*
 * Holds the company connection and the catalogue of datasets the screens share. In the
 * constructor, configureCatalogue gives each dataset its select text, the table, columns, key and
 * generator it writes with, its master and its insert defaults. connectTo closes every dataset and
 * the old connection, opens the new company, upgrades its layout and only then starts the event
 * listener. Database events from listener_ become requested re-reads: those of the datasets that
 * live EventInterest objects list, and the account group lists. Errors from the listener and from
 * each dataset are passed on as backgroundError.
 */
#include "Frm_DataModule.h"

#include <QDate>
#include <algorithm>

#include "CompanySchema.h"
#include "Settings.h"

namespace ortelan::data {

using db::FieldType;
using db::Modify;

namespace {

// The CARI_KART columns the account datasets read. accounts() writes all of them but the two
// totals; only Tbl_Fix_Cari writes the totals.
const QStringList kAccountColumns{"ID",
                                  "CARI_KODU",
                                  "UNVANI",
                                  "OZEL_KOD",
                                  "TEL_NO_1",
                                  "TEL_NO_2",
                                  "FAKS_NO",
                                  "GSM_NO",
                                  "ADRES_1",
                                  "ADRES_2",
                                  "IL",
                                  "ILCE",
                                  "VERGI_DAIRESI",
                                  "VERGI_NO",
                                  "TOPLAM_BORC",
                                  "TOPLAM_ALACAK",
                                  "BAKIYE_DURUM",
                                  "CARI_GRUP_ID",
                                  "YETKILI",
                                  "EMAIL",
                                  "WEB",
                                  "NOTLAR"};

// EDIT_RECORD is the marker that schema::markSavedSql sets to 'P' on CARI_HAREKET rows.
const QStringList kMovementColumns{
    "ID",           "CARI_KART_ID", "TARIH",       "ACIKLAMA",     "EVRAK_TIPI", "EVRAK_NO",
    "BORC_ALACAK",  "TUTAR",        "BORC_TUTAR",  "ALACAK_TUTAR", "YIL",        "AY",
    "ISLEM_YERI",   "VADE_TARIHI",  "BANKA",       "SUBE",         "HESAP_NO",   "NOTLAR",
    "HESAP_SAHIBI", "OZEL_KOD_1",   "OZEL_KOD_2",  "OZEL_KOD_3",   "KENDI_CIRO", "CIRO_EDEN",
    "BIRIM",        "MIKTAR",       "BIRIM_FIYAT", "EDIT_RECORD"};

// IS_SURE holds minutes. fillJobDuration turns it into MIKTAR as hours and minutes.
const QStringList kJobColumns{"ID",
                              "TARIH",
                              "ACIKLAMA",
                              "BIRIM_FIYAT",
                              "TUTAR",
                              "BIRIM",
                              "PLAKA_ID",
                              "YAPILAN_IS_ID",
                              "CARI_KART_ID",
                              "ISIN_YAPILDIGI_YER_ID",
                              "OZEL_KOD_1",
                              "OZEL_KOD_2",
                              "OZEL_KOD_3",
                              "NOTLAR",
                              "EVRAK_NO",
                              "AY",
                              "YIL",
                              "MIKTAR",
                              "IS_BASLANGIC",
                              "IS_BITIS",
                              "IS_SURE",
                              "EDIT_RECORD",
                              "MOLA",
                              "MALZEME_ID",
                              "MALZEME_MIKTAR",
                              "MALZEME_FIYAT",
                              "MALZEME_ALINDIGIYER",
                              "MALZEME_TUTAR",
                              "IS_TUTAR",
                              "MALZEME_ALIS_FIYAT"};

const QStringList kInvoiceHeaderColumns{
    "ID",         "CARI_KART_ID",   "TARIH",      "EVRAK_NO",      "VADE_TARIHI",
    "VADE",       "SEVK_TARIHI",    "SEVK_NO",    "OZEL_ALAN",     "CARI_KODU",
    "UNVANI",     "ADRES_1",        "ADRES_2",    "VERGI_DAIRESI", "VERGI_NO",
    "ARA_TOPLAM", "ISKONTO_TOPLAM", "KDV_TOPLAM", "GENEL_TOPLAM",  "OZEL_KOD"};

const QStringList kInvoiceLineColumns{
    "ID",          "TARIH",  "FATURA_ID",      "STOK_KART_ID", "STOK_KODU",
    "STOK_ADI",    "MIKTAR", "BIRIM",          "BIRIM_FIYAT",  "ISKONTO_ORANI",
    "KDV_ORANI",   "TUTAR",  "INDIRIM_TUTARI", "MATRAH",       "KDV_TUTARI",
    "KDVLI_MATRAH"};

// Left outer joins keep a job card even when its plate, work, worksite, material or supplier is
// unset. The lookups then come back as NULL. :id is filled from the master account,
// Tbl_Is_Karti_Cari.
const QString kJobSelect = QStringLiteral(
    "select is_karti.*, cari_kart.unvani, is_makinalari.plaka, is_tanimlari.aciklama, "
    "is_yeri_tanimlari.is_yeri, malzeme.MALZEME,malzeme_firma.firma from is_karti left outer "
    "join cari_kart on (is_karti.cari_kart_id = cari_kart.id) left outer join malzeme on "
    "(is_karti.malzeme_id = malzeme.id) left outer join malzeme_firma on "
    "(is_karti.MALZEME_ALINDIGIYER = malzeme_firma.id) left outer join is_makinalari on "
    "(is_karti.plaka_id = is_makinalari.id) left outer join is_tanimlari on "
    "(is_karti.yapilan_is_id = is_tanimlari.id) left outer join is_yeri_tanimlari on "
    "(is_karti.isin_yapildigi_yer_id = is_yeri_tanimlari.id) where is_karti.cari_kart_id=:id "
    "order by is_karti.tarih");

// Inner joins drop any job card that lacks an account, plate, work definition or worksite. Jobs of
// every account are read, since there is no WHERE.
const QString kJobReportSelect = QStringLiteral(
    "select is_karti.*, cari_kart.unvani, is_makinalari.plaka, is_tanimlari.aciklama, "
    "is_yeri_tanimlari.is_yeri from is_karti inner join cari_kart on (is_karti.cari_kart_id = "
    "cari_kart.id) inner join is_makinalari on (is_karti.plaka_id = is_makinalari.id) inner join "
    "is_tanimlari on (is_karti.yapilan_is_id = is_tanimlari.id) inner join is_yeri_tanimlari on "
    "(is_karti.isin_yapildigi_yer_id = is_yeri_tanimlari.id)");

// Builds a Modify keyed by ID over `columns`. The third member stays empty; accounts() uses that
// member for the columns it types. The generator is empty unless one is given, as for
// Tbl_Is_Karti_Rapor and Tbl_Stok_Liste.
Modify editable(const QString& table, const QStringList& columns, const QString& generator = {}) {
    return {table, columns, {}, QStringLiteral("ID"), generator};
}

// An account screen saves what the user typed, never the totals it read earlier: the
// movements' trigger keeps them, and a stale copy written back would undo its work.
Modify accounts(const QString& generator = {}) {
    // All account columns are still read (second member); only the typed list, without TOPLAM_BORC
    // and TOPLAM_ALACAK, goes in the third.
    QStringList typed = kAccountColumns;
    typed.removeAll(QStringLiteral("TOPLAM_BORC"));
    typed.removeAll(QStringLiteral("TOPLAM_ALACAK"));
    return {QStringLiteral("CARI_KART"), kAccountColumns, typed, QStringLiteral("ID"), generator};
}

// The layout of the in-memory Tbl_Hafiza: dates, doubles, and text columns with their maximum
// lengths.
std::vector<db::MemoryTable::Column> reportBufferColumns() {
    return {{"TARIH", FieldType::Date},
            {"ACIKLAMA", FieldType::Text, 100},
            {"EVRAK_TIPI", FieldType::Text, 20},
            {"EVRAK_NO", FieldType::Text, 30},
            {"BORC_ALACAK", FieldType::Text, 1},
            {"TUTAR", FieldType::Double},
            {"BORC_TUTAR", FieldType::Double},
            {"ALACAK_TUTAR", FieldType::Double},
            {"VADE_TARIHI", FieldType::Date},
            {"BANKA", FieldType::Text, 50},
            {"SUBE", FieldType::Text, 50},
            {"HESAP_NO", FieldType::Text, 30},
            {"HESAP_SAHIBI", FieldType::Text, 75},
            {"OZEL_KOD_1", FieldType::Text, 50},
            {"OZEL_KOD_2", FieldType::Text, 50},
            {"OZEL_KOD_3", FieldType::Text, 50},
            {"BIRIM", FieldType::Text, 15},
            {"MIKTAR", FieldType::Double},
            {"BIRIM_FIYAT", FieldType::Double},
            {"CIRO_EDEN", FieldType::Text, 150}};
}

}  // namespace

// Integer division gives whole hours, and the remaining minutes become hundredths. So 135 minutes
// gives 2 + 15/100 = 2.15 and 59 gives 0.59. The result is not a decimal fraction of hours.
double minutesAsHoursMinutes(int minutes) { return minutes / 60 + (minutes % 60) / 100.0; }

// Closed first so that the new select text and ID take effect on open. An existing open dataset is
// re-read for the given account.
void openAccount(db::Dataset& account, const QVariant& id) {
    account.close();
    account.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    account.setParam(QStringLiteral("ID"), id);
    account.open();
}

// The listener is bound to IBDatabase and three event names here but is started only by connectTo.
Frm_DataModule::Frm_DataModule(QObject* parent)
    : QObject(parent),
      Tbl_Hafiza(QStringLiteral("Tbl_Hafiza"), reportBufferColumns()),
      listener_(&IBDatabase, {kGroupsChanged, kMovementsChanged, kAccountsChanged}) {
    // The catalogue is configured before the signal connections, and datasets() lists the same
    // objects it configures.
    configureCatalogue();
    connect(&listener_, &db::EventListener::eventReceived, this,
            &Frm_DataModule::handleDatabaseEvent);
    connect(&listener_, &db::EventListener::stopped, this, &Frm_DataModule::backgroundError);
    // Every dataset in datasets() forwards its background errors under the module's own signal.
    for (db::Dataset* d : datasets())
        connect(d, &db::Dataset::backgroundError, this, &Frm_DataModule::backgroundError);
}

Frm_DataModule::~Frm_DataModule() = default;

void Frm_DataModule::configureCatalogue() {
    Tbl_Cari_Grup.setSelectSql(QStringLiteral("select * from cari_grup"));
    Tbl_Cari_Grup.setModify({QStringLiteral("CARI_GRUP"),
                             {"PR_ID", "PR_PARENT", "PR_NAME"},
                             {},
                             QStringLiteral("PR_ID"),
                             QStringLiteral("GEN_CARI_GRUP_ID")});
    Tbl_Cari_Grup_Liste.setSelectSql(QStringLiteral("select * from cari_grup order by pr_id"));
    Tbl_Cari_Grup_Liste.setModify(
        {{}, {}, {}, QStringLiteral("PR_ID"), {}});  // read-only, rows known by PR_ID

    Tbl_Cari_Liste.setSelectSql(
        QStringLiteral("select * from CARI_KART WHERE CARI_GRUP_ID=:PR_ID ORDER BY ID"));
    Tbl_Cari_Liste.setModify(accounts());
    // The list follows the selected group: :PR_ID comes from the PR_ID of the current row of
    // Tbl_Cari_Grup_Liste.
    Tbl_Cari_Liste.setMaster(&Tbl_Cari_Grup_Liste, QStringLiteral("PR_ID"));

    Tbl_Cari_Kart.setSelectSql(QStringLiteral("select * from CARI_KART"));
    // Tbl_Cari_Kart and Tbl_Fix_Cari are the account datasets given GEN_CARI_KART_ID, so new
    // accounts get their ID from it there.
    Tbl_Cari_Kart.setModify(accounts(QStringLiteral("GEN_CARI_KART_ID")));
    // No Modify is set for the search list.
    Tbl_Cari_Arama.setSelectSql(QStringLiteral("select * from cari_kart"));

    Tbl_Cari_Hareket_Cari.setSelectSql(QStringLiteral("select * from CARI_KART"));
    Tbl_Cari_Hareket_Cari.setModify(accounts());
    Tbl_Cari_Hareket.setSelectSql(
        QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id"));
    Tbl_Cari_Hareket.setModify(editable(QStringLiteral("CARI_HAREKET"), kMovementColumns,
                                        QStringLiteral("GEN_CARI_HAREKET_ID")));
    // Movements follow the current account through :id. The account is flagged as refreshesMaster,
    // as the job cards and invoice lines are over theirs.
    Tbl_Cari_Hareket.setMaster(&Tbl_Cari_Hareket_Cari, QStringLiteral("id"),
                               /*refreshesMaster=*/true);
    // A new movement takes the account of the master row, today's date and ISLEM_YERI "CH".
    Tbl_Cari_Hareket.setInsertDefaults([this](db::Dataset& d) {
        d.setValue(QStringLiteral("CARI_KART_ID"),
                   Tbl_Cari_Hareket_Cari.value(QStringLiteral("ID")));
        d.setValue(QStringLiteral("TARIH"), QDate::currentDate());
        d.setValue(QStringLiteral("ISLEM_YERI"), QStringLiteral("CH"));
    });

    Tbl_Hizli_Cari_Hareket.setSelectSql(QStringLiteral("SELECT * FROM CARI_HAREKET"));
    Tbl_Hizli_Cari_Hareket.setModify(editable(QStringLiteral("CARI_HAREKET"), kMovementColumns,
                                              QStringLiteral("GEN_CARI_HAREKET_ID")));
    // No account default here: the account is picked on the row itself, and
    // Tbl_Hizli_Cari_Hareket_Cari follows it.
    Tbl_Hizli_Cari_Hareket.setInsertDefaults([](db::Dataset& d) {
        d.setValue(QStringLiteral("TARIH"), QDate::currentDate());
        d.setValue(QStringLiteral("ISLEM_YERI"), QStringLiteral("CH"));
    });
    // The header shows the account's totals as the database holds them after every post.
    Tbl_Hizli_Cari_Hareket.setAfterRowRefresh([this](db::Dataset&) {
        // A closed header is left closed; only an open one is re-read.
        if (Tbl_Hizli_Cari_Hareket_Cari.isOpen()) Tbl_Hizli_Cari_Hareket_Cari.refresh();
    });
    Tbl_Hizli_Cari_Hareket_Cari.setSelectSql(
        QStringLiteral("SELECT * FROM CARI_KART WHERE ID=:cari_kart_id"));
    Tbl_Hizli_Cari_Hareket_Cari.setModify(accounts());
    // Here the account is the detail: :cari_kart_id comes from the current movement, and
    // waitsForMaster is set along with refreshesMaster.
    Tbl_Hizli_Cari_Hareket_Cari.setMaster(&Tbl_Hizli_Cari_Hareket, QStringLiteral("cari_kart_id"),
                                          /*refreshesMaster=*/true, /*waitsForMaster=*/true);
    // A lookup list of three columns, with no Modify.
    Tbl_Hizli_Cari_Hareket_CariListe.setSelectSql(
        QStringLiteral("select id,cari_kodu,unvani from cari_kart"));

    Tbl_Vade_Listesi.setSelectSql(
        QStringLiteral("SELECT * FROM VW_CARI_HAREKET ORDER BY CARI_KART_ID"));
    // One row re-read by its key; the whole view would put another row in its place.
    Tbl_Vade_Listesi.setRefreshSql(
        QStringLiteral("SELECT * FROM VW_CARI_HAREKET WHERE VW_CARI_HAREKET.ID = :OLD_ID"));

    Tbl_Is_Tanimlari.setSelectSql(QStringLiteral("SELECT * FROM IS_TANIMLARI"));
    Tbl_Is_Tanimlari.setModify(editable(QStringLiteral("IS_TANIMLARI"),
                                        {"ID", "ACIKLAMA", "NOTLAR", "BIRIM_FIYAT", "BIRIM"},
                                        QStringLiteral("GEN_IS_TANIMLARI_ID")));
    Tbl_Is_Yeri_Tanimlari.setSelectSql(
        QStringLiteral("SELECT * FROM IS_YERI_TANIMLARI where cari_kart_id=:id"));
    Tbl_Is_Yeri_Tanimlari.setModify(
        editable(QStringLiteral("IS_YERI_TANIMLARI"),
                 {"ID", "CARI_KART_ID", "IS_YERI", "BASLAMA_TARIHI", "BITIS_TARIHI", "NOTLAR"},
                 QStringLiteral("GEN_IS_YERI_TANIMLARI_ID")));
    // Worksites follow the account of the job screen, not the movement screen.
    Tbl_Is_Yeri_Tanimlari.setMaster(&Tbl_Is_Karti_Cari, QStringLiteral("id"));
    // However the row is started, a worksite belongs to the account whose job cards are open.
    Tbl_Is_Yeri_Tanimlari.setInsertDefaults([this](db::Dataset& d) {
        d.setValue(QStringLiteral("CARI_KART_ID"), Tbl_Is_Karti_Cari.value(QStringLiteral("ID")));
    });
    // Every worksite of every account, unfiltered and without a Modify.
    Tbl_Is_Yeri_Tanimlari_1.setSelectSql(QStringLiteral("SELECT * FROM IS_YERI_TANIMLARI"));
    Tbl_Is_Makinalari.setSelectSql(QStringLiteral("SELECT * FROM IS_MAKINALARI"));
    Tbl_Is_Makinalari.setModify(
        editable(QStringLiteral("IS_MAKINALARI"),
                 {"ID", "PLAKA", "SOFOR_ADI", "SOFOR_TEL", "ACIKLAMA", "NOTLAR"},
                 QStringLiteral("GEN_IS_MAKINALARI_ID")));
    Tbl_Malzeme.setSelectSql(QStringLiteral("SELECT * FROM malzeme"));
    Tbl_Malzeme.setModify(
        editable(QStringLiteral("MALZEME"), {"ID", "MALZEME"}, QStringLiteral("GEN_MALZEME_ID")));
    Tbl_Malzeme_Firma.setSelectSql(QStringLiteral("SELECT * FROM malzeme_firma"));
    Tbl_Malzeme_Firma.setModify(editable(QStringLiteral("MALZEME_FIRMA"), {"ID", "FIRMA"},
                                         QStringLiteral("GEN_MALZEME_FIRMA_ID")));

    Tbl_Is_Karti_Cari.setSelectSql(QStringLiteral("select * from CARI_KART"));
    Tbl_Is_Karti_Cari.setModify(accounts());
    Tbl_Is_Karti.setSelectSql(kJobSelect);
    Tbl_Is_Karti.setModify(
        editable(QStringLiteral("IS_KARTI"), kJobColumns, QStringLiteral("GEN_IS_KARTI_ID")));
    // Job cards follow the account through :id, the parameter in kJobSelect.
    Tbl_Is_Karti.setMaster(&Tbl_Is_Karti_Cari, QStringLiteral("id"), /*refreshesMaster=*/true);
    Tbl_Is_Karti.setInsertDefaults([this](db::Dataset& d) {
        d.setValue(QStringLiteral("CARI_KART_ID"), Tbl_Is_Karti_Cari.value(QStringLiteral("ID")));
        d.setValue(QStringLiteral("TARIH"), QDate::currentDate());
    });
    // After each row re-read, the duration in minutes is turned into MIKTAR; see fillJobDuration.
    Tbl_Is_Karti.setAfterRowRefresh([this](db::Dataset& d) { fillJobDuration(d); });
    Tbl_Is_Karti_Rapor.setSelectSql(kJobReportSelect);
    // Same table and columns as Tbl_Is_Karti, but with no generator.
    Tbl_Is_Karti_Rapor.setModify(editable(QStringLiteral("IS_KARTI"), kJobColumns));

    Tbl_Fatura_Ust.setSelectSql(QStringLiteral("select * from satis_faturasi_ust order by id"));
    Tbl_Fatura_Ust.setModify(editable(QStringLiteral("SATIS_FATURASI_UST"), kInvoiceHeaderColumns,
                                      QStringLiteral("GEN_SATIS_FATURASI_UST_ID")));
    Tbl_Fatura_Alt.setSelectSql(
        QStringLiteral("select * from SATIS_FATURASI_ALT where fatura_id=:id ORDER BY ID"));
    Tbl_Fatura_Alt.setModify(editable(QStringLiteral("SATIS_FATURASI_ALT"), kInvoiceLineColumns,
                                      QStringLiteral("GEN_SATIS_FATURASI_ALT_ID")));
    // Invoice lines follow the header row through :id and flag the header as refreshesMaster.
    Tbl_Fatura_Alt.setMaster(&Tbl_Fatura_Ust, QStringLiteral("id"), /*refreshesMaster=*/true);
    Tbl_Fatura_Cari.setSelectSql(QStringLiteral("SELECT * FROM CARI_KART"));
    Tbl_Fatura_Cari.setModify(accounts());

    // Shared by the stock card, which has a generator, and the stock list, which has none.
    const QStringList stockColumns{"ID", "STOK_KODU", "STOK_ADI", "KDV", "BIRIM", "BIRIM_FIYAT"};
    Tbl_Stok_Kart.setSelectSql(QStringLiteral("select * from stok_karti"));
    Tbl_Stok_Kart.setModify(
        editable(QStringLiteral("STOK_KARTI"), stockColumns, QStringLiteral("GEN_STOK_KARTI_ID")));
    Tbl_Stok_Liste.setSelectSql(QStringLiteral("select * from stok_karti"));
    Tbl_Stok_Liste.setModify(editable(QStringLiteral("STOK_KARTI"), stockColumns));
    Tbl_Tanimlar.setSelectSql(QStringLiteral("SELECT * FROM TANIMLAR"));
    Tbl_Tanimlar.setModify(editable(QStringLiteral("TANIMLAR"),
                                    {"ID", "FATURA_NO", "DIP_NOT_1", "DIP_NOT_2", "GENEL_NOT"},
                                    QStringLiteral("GEN_TANIMLAR_ID")));

    // The one account dataset that writes the totals. It reads only the totals and ID, and its
    // write list is ID, TOPLAM_BORC and TOPLAM_ALACAK.
    Tbl_Fix_Cari.setSelectSql(
        QStringLiteral("select TOPLAM_BORC ,TOPLAM_ALACAK,id from CARI_KART"));
    Tbl_Fix_Cari.setModify({QStringLiteral("CARI_KART"),
                            kAccountColumns,
                            {"ID", "TOPLAM_BORC", "TOPLAM_ALACAK"},
                            QStringLiteral("ID"),
                            QStringLiteral("GEN_CARI_KART_ID")});
    Tbl_Fix_CHareket.setSelectSql(
        QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id"));
    Tbl_Fix_CHareket.setModify(editable(QStringLiteral("CARI_HAREKET"), kMovementColumns,
                                        QStringLiteral("GEN_CARI_HAREKET_ID")));
    // Movements of the account being corrected, through :id.
    Tbl_Fix_CHareket.setMaster(&Tbl_Fix_Cari, QStringLiteral("id"), /*refreshesMaster=*/true);
    // Tbl_Rapor, Tbl_Rapor_Ust and Tbl_Rapor_Alt get their text from the report screens;
    // the detail rows are those of the header row being printed.
    Tbl_Rapor_Alt.setMaster(&Tbl_Rapor_Ust, QStringLiteral("id"));

    // The long lists read a note when it is shown, not each one while they load.
    for (db::Dataset* list :
         {&Tbl_Cari_Liste, &Tbl_Cari_Hareket, &Tbl_Hizli_Cari_Hareket, &Tbl_Is_Karti})
        list->setMemosOnDemand(true);
}

// The single list used to connect background errors and to close datasets on disconnect. A dataset
// member left out of it would neither report errors nor be closed between companies. Tbl_Hafiza is
// not in it.
std::vector<db::Dataset*> Frm_DataModule::datasets() {
    return {&Tbl_Cari_Grup,
            &Tbl_Cari_Grup_Liste,
            &Tbl_Cari_Liste,
            &Tbl_Cari_Kart,
            &Tbl_Cari_Arama,
            &Tbl_Cari_Hareket_Cari,
            &Tbl_Cari_Hareket,
            &Tbl_Hizli_Cari_Hareket,
            &Tbl_Hizli_Cari_Hareket_Cari,
            &Tbl_Hizli_Cari_Hareket_CariListe,
            &Tbl_Vade_Listesi,
            &Tbl_Is_Tanimlari,
            &Tbl_Is_Yeri_Tanimlari,
            &Tbl_Is_Yeri_Tanimlari_1,
            &Tbl_Is_Makinalari,
            &Tbl_Malzeme,
            &Tbl_Malzeme_Firma,
            &Tbl_Is_Karti_Cari,
            &Tbl_Is_Karti,
            &Tbl_Is_Karti_Rapor,
            &Tbl_Fatura_Ust,
            &Tbl_Fatura_Alt,
            &Tbl_Fatura_Cari,
            &Tbl_Stok_Kart,
            &Tbl_Stok_Liste,
            &Tbl_Tanimlar,
            &Tbl_Fix_Cari,
            &Tbl_Fix_CHareket,
            &Tbl_Rapor,
            &Tbl_Rapor_Ust,
            &Tbl_Rapor_Alt};
}

// A zero or negative duration, or one that does not read as a number (toInt gives 0), leaves
// MIKTAR unchanged. 90 minutes sets MIKTAR to 1.30.
void Frm_DataModule::fillJobDuration(db::Dataset& jobs) {
    const int minutes = jobs.value(QStringLiteral("IS_SURE")).toInt();
    if (minutes < 1) return;
    // Left in edit, and only when the value differs (setValue): the value is written with
    // the next post, and a row already holding it is not written again.
    jobs.setValue(QStringLiteral("MIKTAR"), minutesAsHoursMinutes(minutes));
}

// The password comes before the user in the parameters. The previous company is closed first, even
// if this connect then fails.
void Frm_DataModule::connectTo(const QString& path, const QString& adminPassword,
                               const QString& adminUser) {
    disconnectCompany();
    IBDatabase.setPath(path);
    IBDatabase.setCredentials(adminUser, adminPassword);
    IBDatabase.connect();
    // If the layout cannot be brought up to date, the connection is dropped before rethrowing, so
    // no company with an old or newer layout stays open.
    try {
        schema::upgradeCompany(IBDatabase);
    } catch (...) {
        IBDatabase.disconnect();
        throw;
    }
    // Started last, so no event is handled before the layout matches this program.
    listener_.start();
}

void Frm_DataModule::disconnectCompany() {
    // Rows of the previous company must not stay on show, nor be posted to the next one.
    for (db::Dataset* d : datasets()) d->close();
    // Datasets are closed before the connection they read through is dropped.
    IBDatabase.disconnect();
}

// Any std::exception becomes backgroundError. A DbError is passed on as itself with its codes; any
// other is wrapped with its what() text.
void Frm_DataModule::handleDatabaseEvent(const QString& name) {
    try {
        applyDatabaseEvent(name);
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const db::DbError*>(&e);
        emit backgroundError(error ? *error : db::DbError(QString::fromUtf8(e.what())));
    }
}

// Re-reads are requested, not run: a burst of commits becomes one re-read, merged into
// the open grids, and a dataset with a row being typed waits until that row is saved or
// cancelled.
void Frm_DataModule::applyDatabaseEvent(const QString& name) {
    // Loops over a copy of interests_, so an EventInterest created or destroyed during the loop
    // does not disturb the iteration.
    for (const EventInterest* interest : std::vector(interests_)) interest->apply(name);
    // The group event is handled here in addition to whatever the registered interests ask for.
    if (name == kGroupsChanged) {
        Tbl_Cari_Grup.requestRefresh();
        // The group tree and its account list come back open whether or not a screen
        // shows them; open ones are re-read in place rather than closed under an editor.
        for (db::Dataset* d : {&Tbl_Cari_Grup_Liste, &Tbl_Cari_Liste}) {
            if (d->isOpen())
                d->requestRefresh();
            else
                d->open();
        }
    }
}

// True when any live interest lists the dataset under any event. The event name is not considered.
bool Frm_DataModule::isWatched(const db::Dataset& dataset) const {
    return std::any_of(interests_.begin(), interests_.end(),
                       [&](const EventInterest* interest) { return interest->covers(dataset); });
}

// Registers itself in dm's list. dm must outlive it, since the destructor reaches dm_.interests_.
EventInterest::EventInterest(Frm_DataModule& dm, std::vector<Rule> rules)
    : dm_(dm), rules_(std::move(rules)) {
    dm_.interests_.push_back(this);
}

EventInterest::~EventInterest() {
    auto& all = dm_.interests_;
    // Removes every entry pointing to this object, so it is never called after destruction.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Every rule whose event matches applies, so a dataset named by two such rules gets two requests.
void EventInterest::apply(const QString& event) const {
    for (const Rule& rule : rules_)
        if (rule.event == event)
            for (db::Dataset* d : rule.rereads) d->requestRefresh();
}

// Ignores the rules' events: a dataset counts as covered if any rule re-reads it.
bool EventInterest::covers(const db::Dataset& dataset) const {
    for (const Rule& rule : rules_)
        if (std::find(rule.rereads.begin(), rule.rereads.end(), &dataset) != rule.rereads.end())
            return true;
    return false;
}

}  // namespace ortelan::data
