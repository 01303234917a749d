/*
 * Builds the all-accounts movement screen on MovementEntry: one grid over Tbl_Hizli_Cari_Hareket,
 * with an added lookup column that picks each row's account from the account list dataset. The
 * listing commands reload the grid with the newest N movements by changing the movements query.
 * openData reopens the account list and lists the newest 10 rows; closeData closes the list again.
 * Saving marks the movements of every account, not only those shown.
 */
#include "TFrm_Hizli_Cari_Hareket.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "data/CompanySchema.h"
#include "ui/Product.h"

namespace ortelan::movements {

namespace {

const QString kLayoutFile = QStringLiteral("TopluCariHareket");

// The "Listele" items: how many of the newest movements each one reads (0: all).
const std::pair<const char*, int> kListings[] = {{"Son 10 Kayıt", 10},      {"Son 20 Kayıt", 20},
                                                 {"Son 50 Kayıt", 50},      {"Son 100 Kayıt", 100},
                                                 {"Son 1.000 Kayıt", 1000}, {"Tüm Kayıt", 0}};

// A count of 0 or less reads the whole table with no order. Otherwise, for example, 50 gives
// "select first 50 skip 0 * from cari_hareket order by id desc", the 50 highest ids.
QString listingSql(int count) {
    if (count <= 0) return QStringLiteral("select * from cari_hareket");
    return QStringLiteral("select first %1 skip 0 * from cari_hareket order by id desc").arg(count);
}

}  // namespace

TFrm_Hizli_Cari_Hareket::TFrm_Hizli_Cari_Hareket(data::Frm_DataModule& dm,
                                                 const ui::ScreenContext& context, QWidget* parent)
    : MovementEntry(dm, context,
                    {dm.Tbl_Hizli_Cari_Hareket,
                     dm.Tbl_Hizli_Cari_Hareket_Cari,
                     {&dm.Tbl_Hizli_Cari_Hareket_Cari, &dm.Tbl_Hizli_Cari_Hareket_CariListe},
                     kLayoutFile},
                    parent) {
    std::vector<ui::GridColumn> columns = movementColumns();
    // Shows the UNVANI of the account-list row whose ID matches the movement's CARI_KART_ID, with
    // CARI_KODU as extra detail in its drop-down.
    ui::GridColumn account = ui::GridColumn::lookupOf(
        QStringLiteral("Cari Ünvanı"), QStringLiteral("CARI_KART_ID"), 200,
        &dm.Tbl_Hizli_Cari_Hareket_CariListe, QStringLiteral("ID"), QStringLiteral("UNVANI"));
    account.lookupDetail = QStringLiteral("CARI_KODU");
    account.lookupListWidth = 300;
    account.remembered = false;
    const auto description =
        std::find_if(columns.begin(), columns.end(),
                     [](const ui::GridColumn& c) { return c.field == u"ACIKLAMA"; });
    // Inserted just before the ACIKLAMA column. If there is no ACIKLAMA column, find_if returns
    // end and the account column goes last.
    columns.insert(description, std::move(account));
    buildGrid(std::move(columns));
    buildActions();
    buildMenus();
    // Unlike the single-account ledger, the header here is only the account blocks, with no notes
    // banner.
    QWidget* header = accountBlocks(this);
    header->setFixedHeight(kHeaderHeight);
    arrange(header);
    // This screen still carries the title of the release it first came with.
    statusBar_->setPanelText(1, product::kName + QStringLiteral(" Hesap Yönetim 1.0.1"));
    setWindowTitle(QStringLiteral("Cari Hareketler"));
}

void TFrm_Hizli_Cari_Hareket::buildActions() {
    addSharedCommands();
    add(DefineAccount, QStringLiteral("Cari Tanımla"), {},
        ui::offered(context_, ui::Navigator::Request::DefineAccount,
                    [this] { context_.navigator->defineAccount(this); }));
    // Listing ids run on from FirstListing, one per kListings entry. The six entries end at
    // FirstListing + 5, which the header names AllRows.
    int id = FirstListing;
    for (const auto& [caption, count] : kListings)
        add(
            id++, QString::fromUtf8(caption), {}, [this, n = count] { list(n); },
            ui::Before::CommitEdits);
}

void TFrm_Hizli_Cari_Hareket::buildMenus() {
    auto* listing = new QMenu(QStringLiteral("Listele"), this);
    // The first five listings, then AllRows, which is "Tüm Kayıt" with count 0.
    fill(listing, {FirstListing, FirstListing + 1, FirstListing + 2, FirstListing + 3,
                   FirstListing + 4, S, AllRows});
    auto* commands = new QMenu(QStringLiteral("işlemler"), this);
    fill(commands, {Save, Cancel, S, Reopen, S, AddMovement, DeleteMovement, S, DefineAccount, S,
                    CancelSort, ChooseColumns});
    menuBar_->addMenu(commands);
    menuBar_->addMenu(filterMenu_);
    menuBar_->addMenu(exportMenu_);
    menuBar_->addMenu(listing);

    fill(gridPopup_, {Save, Cancel, S, Reopen, S, AddMovement, DeleteMovement, S, DefineAccount, S,
                      ChooseColumns});
    for (QMenu* m : {filterMenu_, exportMenu_, listing}) {
        gridPopup_->addSeparator();
        gridPopup_->addMenu(m);
    }
    buildToolbar();
}

void TFrm_Hizli_Cari_Hareket::buildToolbar() {
    addSharedButtons();
    addButton(DefineAccount, QStyle::SP_FileDialogInfoView);
    toolbar_->addSeparator();
    // Buttons for all six listings, with a separator before AllRows.
    for (int id = FirstListing; id <= AllRows; ++id) {
        if (id == AllRows) toolbar_->addSeparator();
        addButton(id, QStyle::SP_FileDialogListView);
    }
}

void TFrm_Hizli_Cari_Hareket::openData() {
    db::Dataset& accounts = dm_.Tbl_Hizli_Cari_Hareket_CariListe;
    // Closed and reopened, so the lookup reads the account list afresh.
    accounts.close();
    accounts.open();
    // The screen opens on the first listing, the newest 10 rows.
    list(10);
    // The stored sort is applied after the rows are read, so it orders this listing.
    applyStoredSort();
}

// A row still being typed is written first: reading anew would drop it.
void TFrm_Hizli_Cari_Hareket::list(int count) {
    movements_.post();
    movements_.setSelectSql(listingSql(count));  // closes it
    movements_.open();
    // The account dataset is reopened after the movements, so the header can follow the account of
    // the newly focused row.
    account_.close();
    account_.open();
}

// Saving here saves every movement of every account, shown or not.
void TFrm_Hizli_Cari_Hareket::lockSaved(db::Query& lock) {
    // No account parameter: with oneAccount false, the mark covers every CARI_HAREKET row.
    lock.setSql(data::schema::markSavedSql(QStringLiteral("CARI_HAREKET"), /*oneAccount=*/false));
    lock.execute();
}

// Only the account list is closed here.
void TFrm_Hizli_Cari_Hareket::closeData() { dm_.Tbl_Hizli_Cari_Hareket_CariListe.close(); }

}  // namespace ortelan::movements
