/*
 * Creates and edits one account record in a property grid bound to Tbl_Cari_Kart, with all changes
 * held in IBTransaction1 until the user decides. defineNewAccount appends and posts an empty card
 * row so the record has its key, then runs the card dialog in New mode. Each value written in the
 * grid is posted and the row read back. F2 commits and moves an open account list onto the saved
 * account; F3 cancels, rolls back and refreshes. Both end in finish, which drops the event
 * interest, closes the card dataset and ends the dialog, and closeEvent refuses any other close.
 */
#include "TFrm_Cari_Kart.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/GridBinding.h"
#include "ui/GridScreen.h"
#include "ui/MessageService.h"
#include "ui/PanelStatusBar.h"
#include "ui/PropertyGrid.h"

namespace ortelan::accounts {

void defineNewAccount(QWidget* parent, data::Frm_DataModule& dm) {
    db::Dataset& groups = dm.Tbl_Cari_Grup_Liste;
    // The group list is closed at the end only when it was closed on entry, so a list screen that
    // already holds it open keeps it open.
    const bool groupsWereOpen = groups.isOpen();
    groups.open();
    db::Dataset& card = dm.Tbl_Cari_Kart;
    card.close();
    card.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    // With a null ID, the where clause matches no stored row, so the card opens empty and append
    // starts the only row it holds.
    card.setParam(QStringLiteral("ID"), QVariant());
    card.open();
    card.append();
    // The new key is known once the row exists; the card's select follows it.
    card.setParam(QStringLiteral("ID"), card.value(QStringLiteral("ID")));
    // The row is written inside the open transaction; it stays uncommitted until save commits or
    // cancel rolls back.
    card.post();
    {
        TFrm_Cari_Kart dialog(dm, TFrm_Cari_Kart::Mode::New, parent);
        dialog.exec();
    }
    if (!groupsWereOpen) groups.close();
}

namespace {

// Rows in display order. The group row stores PR_ID and shows PR_NAME from the group list. The
// money and balance-state rows are read-only and skipped by focus.
std::vector<ui::PropertyRow> cardRows(data::Frm_DataModule& dm) {
    using ui::PropertyEditor;
    using ui::PropertyRow;
    auto text = [](const QString& caption, const char* field) {
        return PropertyRow::text(caption, QString::fromLatin1(field));
    };
    auto phone = [&](const QString& caption, const char* field) {
        PropertyRow r = text(caption, field);
        r.editor = PropertyEditor::Mask;
        r.mask = ui::kPhoneMask;
        return r;
    };
    auto money = [&](const QString& caption, const char* field) {
        PropertyRow r = text(caption, field);
        r.editor = PropertyEditor::Money;
        r.readOnly = true;
        r.focusable = false;
        return r;
    };
    PropertyRow group = text(QStringLiteral("Cari Grup"), "CARI_GRUP_ID");
    group.editor = PropertyEditor::Lookup;
    group.lookup = &dm.Tbl_Cari_Grup_Liste;
    group.lookupKey = QStringLiteral("PR_ID");
    group.lookupText = QStringLiteral("PR_NAME");
    PropertyRow notes = text(QStringLiteral("Notlar"), "NOTLAR");
    notes.editor = PropertyEditor::Memo;
    PropertyRow state = text(QStringLiteral("Bakiye Durum"), "BAKIYE_DURUM");
    state.readOnly = true;
    state.focusable = false;
    // The stored codes K, B and A are shown as these texts in the grid.
    state.displayTexts = {{QStringLiteral("K"), QStringLiteral("KAPALI")},
                          {QStringLiteral("B"), QStringLiteral("BİZE BORÇLU")},
                          {QStringLiteral("A"), QStringLiteral("BİZDEN ALACAKLI")}};
    return {text(QStringLiteral("Cari Kodu"), "CARI_KODU"),
            text(QStringLiteral("Cari Ünvanı"), "UNVANI"),
            group,
            text(QStringLiteral("Yetkili"), "YETKILI"),
            text(QStringLiteral("Özel Kod"), "OZEL_KOD"),
            text(QStringLiteral("Adres"), "ADRES_1"),
            text(QStringLiteral(" "), "ADRES_2"),
            text(QStringLiteral("İlçe"), "ILCE"),
            text(QStringLiteral("İl"), "IL"),
            phone(QStringLiteral("Telefon No 1"), "TEL_NO_1"),
            phone(QStringLiteral("Telefon No 2"), "TEL_NO_2"),
            phone(QStringLiteral("Faks No"), "FAKS_NO"),
            phone(QStringLiteral("Gsm No"), "GSM_NO"),
            text(QStringLiteral("Vergi Dairesi"), "VERGI_DAIRESI"),
            text(QStringLiteral("Vergi No"), "VERGI_NO"),
            text(QStringLiteral("E-Mail Adresi"), "EMAIL"),
            text(QStringLiteral("Web Adresi"), "WEB"),
            notes,
            PropertyRow::category(QStringLiteral("BAKİYE")),
            money(QStringLiteral("Borç"), "TOPLAM_BORC"),
            money(QStringLiteral("Alacak"), "TOPLAM_ALACAK"),
            money(QStringLiteral("Bakiye"), "TOPLAM_BAKIYE"),
            state};
}

}  // namespace

TFrm_Cari_Kart::TFrm_Cari_Kart(data::Frm_DataModule& dm, Mode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      mode_(mode) {
    setWindowTitle(QStringLiteral("Cari Kart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* saveAction = ui::addCommand(
        this, QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { save(); }, ui::Before::CommitEdits);
    saveAction->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    QAction* cancelAction =
        ui::addCommand(this, QStringLiteral("F3 Vazgeç"), Qt::Key_F3, [this] { cancel(); });
    cancelAction->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    toolbar->addActions({saveAction, cancelAction});
    ui::swallowKey(this, Qt::Key_Escape);  // only its two commands close the card
    layout->addWidget(toolbar);
    properties_ = new ui::PropertyGrid(cardRows(dm_), this);
    properties_->setEditable(true);
    properties_->bind(&dm_.Tbl_Cari_Kart);
    // Every value the grid writes goes through writeBack, so the row is posted once per edit
    // rather than only at save.
    properties_->setWrittenHook([this](const QString&) { writeBack(); });
    layout->addWidget(properties_, 1);
    status_ = new ui::PanelStatusBar({120, 200}, this);
    // Panel 1 holds this caption. Panel 2 holds the code hint set in showEvent and returned by
    // lastCodeHint.
    status_->setPanelText(1, QStringLiteral("Son Kullanılan Cari Kod :"));
    status_->fitPanelToText(1);
    layout->addWidget(status_);
    resize(420, 620);
    // Centres the card on the parent's top-level window.
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

TFrm_Cari_Kart::~TFrm_Cari_Kart() = default;

QString TFrm_Cari_Kart::lastCodeHint() const { return status_->panelText(2); }

void TFrm_Cari_Kart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; the setup below runs only on the first.
    if (shownOnce_) return;
    shownOnce_ = true;
    // Ties kAccountsChanged to the card dataset while the card is open; finish resets it before
    // the dataset closes.
    interest_.emplace(dm_, std::vector<data::EventInterest::Rule>{
                               {data::kAccountsChanged, {&dm_.Tbl_Cari_Kart}}});
    // Example: with three rows in the list, row 2's CARI_KODU is put in panel 2.
    if (mode_ == Mode::New && dm_.Tbl_Cari_Liste.isOpen() && !dm_.Tbl_Cari_Liste.isEmpty()) {
        // A hint for numbering the new account: the code of the list's last account.
        const db::Dataset& list = dm_.Tbl_Cari_Liste;
        status_->setPanelText(
            2, list.value(list.rowCount() - 1, list.columnIndex(QStringLiteral("CARI_KODU")))
                   .toString());
    }
    properties_->focusRow(QStringLiteral("CARI_KODU"));
}

// Every change is posted (uncommitted) and read back, so the balance rows stay current.
void TFrm_Cari_Kart::writeBack() {
    dm_.Tbl_Cari_Kart.post();
    dm_.Tbl_Cari_Kart.refreshRow();
}

bool TFrm_Cari_Kart::save() {
    db::Dataset& card = dm_.Tbl_Cari_Kart;
    // Posting first makes the check below see the value the grid last wrote.
    card.post();
    if (card.value(QStringLiteral("CARI_GRUP_ID")).isNull()) {
        ui::warn(this, QStringLiteral("Bir cari grup seçiniz."));
        properties_->focusRow(QStringLiteral("CARI_GRUP_ID"));
        return false;
    }
    // Both keys are read before the commit and before the list is reopened below.
    const QVariant id = card.value(QStringLiteral("ID"));
    const QVariant group = card.value(QStringLiteral("CARI_GRUP_ID"));
    dm_.IBTransaction1.commitRetaining();
    // An open account list shows the saved account selected inside its group.
    if (dm_.Tbl_Cari_Liste.isOpen()) {
        // The group list is located on the saved account's group before the account list reopens,
        // and the reopened list is then put on the saved ID.
        dm_.Tbl_Cari_Liste.close();
        if (dm_.Tbl_Cari_Grup_Liste.isOpen())
            dm_.Tbl_Cari_Grup_Liste.locate(QStringLiteral("PR_ID"), group);
        dm_.Tbl_Cari_Liste.open();
        dm_.Tbl_Cari_Liste.locate(QStringLiteral("ID"), id);
    }
    finish(QDialog::Accepted);
    return true;
}

void TFrm_Cari_Kart::cancel() {
    db::Dataset& card = dm_.Tbl_Cari_Kart;
    // cancel drops unposted edits and the rollback drops posted ones, including the row
    // defineNewAccount added; refresh then reads the row again.
    card.cancel();
    dm_.IBTransaction1.rollbackRetaining();
    card.refresh();
    finish(QDialog::Rejected);
}

void TFrm_Cari_Kart::finish(int result) {
    // Set first so closeEvent stops ignoring close requests while the dialog ends.
    finishing_ = true;
    interest_.reset();
    dm_.Tbl_Cari_Kart.close();
    done(result);
}

void TFrm_Cari_Kart::closeEvent(QCloseEvent* event) {
    // Window closes are ignored unless finish is running, so only F2 and F3 end the card, and
    // Escape is swallowed as well.
    if (!finishing_) event->ignore();
}

}  // namespace ortelan::accounts
