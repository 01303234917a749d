#pragma once

#include <QObject>

#include "Settings.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/EventListener.h"
#include "db/MemoryTable.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace ortelan::data {

// Whole minutes of work written as hours and minutes, H.MM: 150 gives 2.30.
double minutesAsHoursMinutes(int minutes);

// Puts a dataset of accounts (the ledger's, the job cards') on the one account with this
// ID, as the screens showing one account expect it; it holds no row when there is none.
void openAccount(db::Dataset& account, const QVariant& id);

class Frm_DataModule;

// The change events the company database posts.
inline const QString kGroupsChanged = QStringLiteral("C_GRUP_DEGISTI");
inline const QString kMovementsChanged = QStringLiteral("C_HAREKET_DEGISTI");
inline const QString kAccountsChanged = QStringLiteral("CARIKARTDEGISTI");

// What a screen re-reads when a workstation (this one included) commits a change: the
// change event's name and the screen's datasets it concerns. Held by the screen while it
// is open; the data module asks every interest alive, so a new screen adds nothing to it.
class EventInterest {
  public:
    struct Rule {
        QString event;
        std::vector<db::Dataset*> rereads;
    };
    EventInterest(Frm_DataModule& dm, std::vector<Rule> rules);
    ~EventInterest();
    EventInterest(const EventInterest&) = delete;
    EventInterest& operator=(const EventInterest&) = delete;

    void apply(const QString& event) const;
    bool covers(const db::Dataset& dataset) const;

  private:
    Frm_DataModule& dm_;
    std::vector<Rule> rules_;
};

// Everything the screens use to reach the active company's database: the connection,
// three transactions, the dataset catalogue with its links and hooks, the listener for
// the change events, and the report buffer. Screens open no connections of their own.
class Frm_DataModule : public QObject {
    Q_OBJECT
  public:
    explicit Frm_DataModule(QObject* parent = nullptr);
    ~Frm_DataModule() override;

    // Each login: disconnect, point at the company file, connect, listen for events.
    void connectTo(const QString& path, const QString& adminPassword,
                   const QString& adminUser = settings::kAdminUser);
    void disconnectCompany();

    std::vector<db::Dataset*> datasets();

    // The change-event refresh rules; the listener calls this on the GUI thread.
    void handleDatabaseEvent(const QString& name);
    // Other workstations' commits are heard from now on.
    bool isListening() const { return listener_.isListening(); }

    db::Database IBDatabase;
    db::Transaction IBTransaction{&IBDatabase};
    db::Transaction IBTransaction1{&IBDatabase};
    db::Transaction IBTransaction2{&IBDatabase};
    // The invoice window stays open beside the other screens: its half-typed invoice must
    // not go with their F2 or F3, nor theirs with its.
    db::Transaction IBTransaction_Fatura{&IBDatabase};
    // The stock cards' F2 and F3 end their own work only.
    db::Transaction IBTransaction_Stok{&IBDatabase};
    db::Query Tbl_Tmp{&IBTransaction};
    db::Query Tbl_Temp{&IBTransaction};

    db::Dataset Tbl_Cari_Grup{QStringLiteral("Tbl_Cari_Grup"), &IBTransaction1};
    db::Dataset Tbl_Cari_Grup_Liste{QStringLiteral("Tbl_Cari_Grup_Liste"), &IBTransaction};
    db::Dataset Tbl_Cari_Liste{QStringLiteral("Tbl_Cari_Liste"), &IBTransaction};
    db::Dataset Tbl_Cari_Kart{QStringLiteral("Tbl_Cari_Kart"), &IBTransaction1};
    db::Dataset Tbl_Cari_Arama{QStringLiteral("Tbl_Cari_Arama"), &IBTransaction};
    db::Dataset Tbl_Cari_Hareket_Cari{QStringLiteral("Tbl_Cari_Hareket_Cari"), &IBTransaction};
    db::Dataset Tbl_Cari_Hareket{QStringLiteral("Tbl_Cari_Hareket"), &IBTransaction};
    db::Dataset Tbl_Hizli_Cari_Hareket{QStringLiteral("Tbl_Hizli_Cari_Hareket"), &IBTransaction};
    db::Dataset Tbl_Hizli_Cari_Hareket_Cari{QStringLiteral("Tbl_Hizli_Cari_Hareket_Cari"),
                                            &IBTransaction};
    db::Dataset Tbl_Hizli_Cari_Hareket_CariListe{QStringLiteral("Tbl_Hizli_Cari_Hareket_CariListe"),
                                                 &IBTransaction};
    db::Dataset Tbl_Vade_Listesi{QStringLiteral("Tbl_Vade_Listesi"), &IBTransaction};
    db::Dataset Tbl_Is_Tanimlari{QStringLiteral("Tbl_Is_Tanimlari"), &IBTransaction2};
    db::Dataset Tbl_Is_Yeri_Tanimlari{QStringLiteral("Tbl_Is_Yeri_Tanimlari"), &IBTransaction2};
    db::Dataset Tbl_Is_Yeri_Tanimlari_1{QStringLiteral("Tbl_Is_Yeri_Tanimlari_1"), &IBTransaction2};
    db::Dataset Tbl_Is_Makinalari{QStringLiteral("Tbl_Is_Makinalari"), &IBTransaction2};
    db::Dataset Tbl_Malzeme{QStringLiteral("Tbl_Malzeme"), &IBTransaction2};
    db::Dataset Tbl_Malzeme_Firma{QStringLiteral("Tbl_Malzeme_Firma"), &IBTransaction2};
    db::Dataset Tbl_Is_Karti_Cari{QStringLiteral("Tbl_Is_Karti_Cari"), &IBTransaction1};
    db::Dataset Tbl_Is_Karti{QStringLiteral("Tbl_Is_Karti"), &IBTransaction1};
    db::Dataset Tbl_Is_Karti_Rapor{QStringLiteral("Tbl_Is_Karti_Rapor"), &IBTransaction1};
    db::Dataset Tbl_Fatura_Ust{QStringLiteral("Tbl_Fatura_Ust"), &IBTransaction_Fatura};
    db::Dataset Tbl_Fatura_Alt{QStringLiteral("Tbl_Fatura_Alt"), &IBTransaction_Fatura};
    db::Dataset Tbl_Fatura_Cari{QStringLiteral("Tbl_Fatura_Cari"), &IBTransaction_Fatura};
    db::Dataset Tbl_Stok_Kart{QStringLiteral("Tbl_Stok_Kart"), &IBTransaction_Stok};
    db::Dataset Tbl_Stok_Liste{QStringLiteral("Tbl_Stok_Liste"), &IBTransaction_Fatura};
    db::Dataset Tbl_Tanimlar{QStringLiteral("Tbl_Tanimlar"), &IBTransaction1};
    db::Dataset Tbl_Fix_Cari{QStringLiteral("Tbl_Fix_Cari"), &IBTransaction2};
    db::Dataset Tbl_Fix_CHareket{QStringLiteral("Tbl_Fix_CHareket"), &IBTransaction2};
    db::Dataset Tbl_Rapor{QStringLiteral("Tbl_Rapor"), &IBTransaction};
    db::Dataset Tbl_Rapor_Ust{QStringLiteral("Tbl_Rapor_Ust"), &IBTransaction};
    db::Dataset Tbl_Rapor_Alt{QStringLiteral("Tbl_Rapor_Alt"), &IBTransaction};

    // The report buffer: the visible ledger movements a statement prints. Kept across
    // a change of company.
    db::MemoryTable Tbl_Hafiza;

    // Whether an open screen re-reads `dataset` on change events.
    bool isWatched(const db::Dataset& dataset) const;

  signals:
    // A re-read that ran on its own (change event, settled master) failed; the screens
    // show it, this module shows nothing.
    void backgroundError(const ortelan::db::DbError& error);

  private:
    void configureCatalogue();
    void applyDatabaseEvent(const QString& name);
    void fillJobDuration(db::Dataset& jobs);

    friend class EventInterest;
    db::EventListener listener_;
    std::vector<const EventInterest*> interests_;
};

}  // namespace ortelan::data
