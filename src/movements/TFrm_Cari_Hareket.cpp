/*
 * Builds the single-account ledger screen on MovementEntry: a grid over Tbl_Cari_Hareket, command
 * actions, menus, a toolbar and a header. The header's notes banner blinks while the account in
 * Tbl_Cari_Hareket_Cari has notes. The constructor builds the actions before the menus and
 * toolbar, which look commands up by id and report commands by caption. openData opens both
 * datasets, puts the account's UNVANI in the window title and sets up the banner; closeData stops
 * the blink timer. Printing goes through printLedger only when the report module is present.
 */
#include "TFrm_Cari_Hareket.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "LedgerReports.h"
#include "TFrm_Notlar.h"
#include "TFrm_Taksit_Giris.h"
#include "data/CompanySchema.h"
#include "ui/MessageService.h"

namespace ortelan::movements {

namespace {

const QString kLayoutFile = QStringLiteral("CariHareket");
const QString kNotesWarning = QStringLiteral("Uyarı Bu Cari Kayda Ait Not Bilgisi Bulunmaktadır !");
const QString kNotesHint = QStringLiteral("Not Bilgisini Görmek İçin Üzerine Tıklayınız.");
// Height of the notes banner. The header grows by this much while the banner shows.
constexpr int kBannerHeight = 23;

}  // namespace

TFrm_Cari_Hareket::TFrm_Cari_Hareket(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                                     const reports::ReportAccess& reports, QWidget* parent)
    : MovementEntry(
          dm, context,
          {dm.Tbl_Cari_Hareket, dm.Tbl_Cari_Hareket_Cari, {&dm.Tbl_Cari_Hareket_Cari}, kLayoutFile},
          parent),
      reports_(reports) {
    buildGrid(movementColumns());
    // Order matters: buildMenus and the toolbar look up the commands that buildActions registers,
    // and the banner from buildHeader must exist before openData calls showBanner.
    buildActions();
    buildMenus();
    arrange(buildHeader());
    // While the timer runs, blink swaps the banner's text and colour every 1.5 seconds. showBanner
    // starts and stops it.
    blinkTimer_.setInterval(1500);
    connect(&blinkTimer_, &QTimer::timeout, this, &TFrm_Cari_Hareket::blink);
}

void TFrm_Cari_Hareket::buildActions() {
    addSharedCommands();
    add(Instalments, QStringLiteral("Taksit Girişi"), {}, [this] {
        TFrm_Taksit_Giris instalments(dm_, this);
        instalments.exec();
    });
    add(Notes, QStringLiteral("Notları Göster"), {}, [this] { showMovementNotes(); });
    using Request = ui::Navigator::Request;
    // The account ID is read when a command runs, not when it is built, so job cards follow
    // whichever account the dataset is on at that moment.
    const auto account = [this] { return dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("ID")); };
    add(JobCards, QStringLiteral("İş Kartı"), {},
        ui::offered(context_, Request::JobCards,
                    [this, account] { context_.navigator->openJobCards(this, account()); }));
    add(JobReport, QStringLiteral("İş Kartı Rapor"), {},
        ui::offered(context_, Request::JobReport,
                    [this, account] { context_.navigator->openJobReport(this, account()); }));
    for (const LedgerReport& report : ledgerReports()) {
        std::function<void()> print;
        // Without the report module, print stays an empty function; the Yazdır menu is also
        // disabled in buildMenus.
        if (reports_.module)
            print = [this, caption = report.caption] { printLedger(this, dm_, reports_, caption); };
        // Keyed by caption: two reports with the same caption would leave only the last command
        // findable through reportCommand.
        reportCommands_.insert(report.caption, ui::addCommand(this, report.caption, {}, print));
    }
}

// The Yazdır menu and the grid popup both use this, so both show the same QAction objects.
void TFrm_Cari_Hareket::fillPrintItems(QMenu* menu) const {
    for (const LedgerReport& report : ledgerReports()) {
        if (report.separatorBefore) menu->addSeparator();
        menu->addAction(reportCommand(report.caption));
    }
}

void TFrm_Cari_Hareket::buildMenus() {
    auto* print = new QMenu(QStringLiteral("Yazdır"), this);
    fillPrintItems(print);
    print->setEnabled(reports_.module != nullptr);
    // The designer items open the same templates in the report designer, which this
    // version does not have.
    auto* design = new QMenu(QStringLiteral("Baskı Tasarla"), this);
    for (const LedgerReport& report : ledgerReports()) {
        if (report.separatorBefore) design->addSeparator();
        // Captions only: every designer action is disabled and has no handler.
        design->addAction(report.caption)->setEnabled(false);
    }
    design->setEnabled(false);
    auto* commands = new QMenu(QStringLiteral("işlemler"), this);
    fill(commands, {Save, Cancel, S, Reopen, S, AddMovement, DeleteMovement, S, Instalments, S,
                    CancelSort, ChooseColumns});
    // Menu bar order runs left to right as listed; filterMenu_ and exportMenu_ come from
    // MovementEntry.
    for (QMenu* m : {commands, print, design, filterMenu_, exportMenu_}) menuBar_->addMenu(m);
    // Notes sits on the menu bar as a plain action, not inside a menu.
    menuBar_->addAction(command(Notes));

    fill(gridPopup_, {Save, Cancel, S, Reopen, S, AddMovement, DeleteMovement, S, Instalments, S,
                      Notes, S, ChooseColumns});
    gridPopup_->addSeparator();
    gridPopup_->addMenu(filterMenu_);
    gridPopup_->addSeparator();
    gridPopup_->addMenu(exportMenu_);
    gridPopup_->addSeparator();
    fillPrintItems(gridPopup_);
    // The toolbar's Yazdır button is given the same print menu built above.
    buildToolbar(print);
}

void TFrm_Cari_Hareket::buildToolbar(QMenu* print) {
    addSharedButtons();
    addButton(Instalments, QStyle::SP_FileDialogListView);
    toolbar_->addSeparator();
    ui::addMenuButton(toolbar_, QStringLiteral("Yazdır"), print, QStyle::SP_FileIcon);
    toolbar_->addSeparator();
    addButton(JobCards, QStyle::SP_FileIcon);
    addButton(JobReport, QStyle::SP_FileDialogContentsView);
}

// The notes banner (shown only for an account with notes) over the account's blocks.
QWidget* TFrm_Cari_Hareket::buildHeader() {
    header_ = new QWidget(this);
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The banner is created hidden with the warning text. showBanner decides whether it shows, and
    // blink swaps its text.
    banner_ = new QLabel(kNotesWarning, header_);
    banner_->setFixedHeight(kBannerHeight);
    banner_->setAutoFillBackground(true);
    QPalette tip = banner_->palette();
    // Red text on the tooltip background; blink toggles the red against blue.
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, Qt::red);
    banner_->setPalette(tip);
    QFont bold = banner_->font();
    bold.setBold(true);
    banner_->setFont(bold);
    banner_->setCursor(Qt::PointingHandCursor);
    // Mouse events on the label pass through eventFilter, which opens the account notes on
    // release.
    banner_->installEventFilter(this);
    banner_->hide();
    column->addWidget(banner_);
    column->addWidget(accountBlocks(header_), 1);
    // This fixed height leaves out the banner; showBanner adds kBannerHeight when the banner
    // shows.
    header_->setFixedHeight(kHeaderHeight);
    return header_;
}

// ---- lifecycle -------------------------------------------------------------------------

void TFrm_Cari_Hareket::openData() {
    // Each dataset is opened only if it is closed, so an account dataset already put on its
    // account by openLedgerAccount is left open as it is.
    if (!dm_.Tbl_Cari_Hareket_Cari.isOpen()) dm_.Tbl_Cari_Hareket_Cari.open();
    if (!dm_.Tbl_Cari_Hareket.isOpen()) dm_.Tbl_Cari_Hareket.open();
    applyStoredSort();
    setWindowTitle(QStringLiteral("Cari Hareket - ") + accountTitle());
    showBanner();
}

void TFrm_Cari_Hareket::lockSaved(db::Query& lock) {
    // Only the movements of this ledger's account are marked, selected by CARI_KART_ID from the
    // account dataset's ID.
    lock.setSql(data::schema::markSavedSql(QStringLiteral("CARI_HAREKET"), /*oneAccount=*/true));
    lock.setParam(QStringLiteral("CARI_KART_ID"),
                  dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("ID")));
    lock.execute();
}

void TFrm_Cari_Hareket::closeData() { blinkTimer_.stop(); }

void TFrm_Cari_Hareket::showBanner() {
    // No current row counts as no notes, so an empty account dataset hides the banner without
    // reading a value.
    const bool hasNotes =
        dm_.Tbl_Cari_Hareket_Cari.currentRow() >= 0 &&
        !dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("NOTLAR")).toString().isEmpty();
    banner_->setVisible(hasNotes);
    // With notes the header is kHeaderHeight + 23; without them it is kHeaderHeight alone.
    header_->setFixedHeight(kHeaderHeight + (hasNotes ? kBannerHeight : 0));
    if (hasNotes)
        blinkTimer_.start();
    else
        blinkTimer_.stop();
}

void TFrm_Cari_Hareket::blink() {
    QPalette p = banner_->palette();
    // The text colour holds the state: red means the warning is showing and blue the hint,
    // flipping at each timeout.
    const bool red = p.color(QPalette::WindowText) == QColor(Qt::red);
    p.setColor(QPalette::WindowText, red ? QColor(Qt::blue) : QColor(Qt::red));
    banner_->setPalette(p);
    banner_->setText(red ? kNotesHint : kNotesWarning);
}

bool TFrm_Cari_Hareket::eventFilter(QObject* watched, QEvent* event) {
    if (watched == banner_ && event->type() == QEvent::MouseButtonRelease) {
        showAccountNotes();
        // Returning true consumes the release, so the label does not handle it further.
        return true;
    }
    return MovementEntry::eventFilter(watched, event);
}

// ---- commands --------------------------------------------------------------------------

QString TFrm_Cari_Hareket::accountTitle() const {
    return dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("UNVANI")).toString();
}

// The notes of this ledger's account, whatever row the account list is on.
void TFrm_Cari_Hareket::showAccountNotes() {
    TFrm_Notlar notes(dm_, TFrm_Notlar::Mode::Account, dm_.Tbl_Cari_Hareket_Cari, accountTitle(),
                      this);
    notes.exec();
    // Checked again after the dialog, because editing there may have added or emptied the notes.
    showBanner();
}

void TFrm_Cari_Hareket::showMovementNotes() {
    // With no movement rows, a warning is shown instead of an empty notes window.
    if (dm_.Tbl_Cari_Hareket.isEmpty()) {
        ui::warn(this, QStringLiteral("Cari Hareket kaydı bulunamadı !"));
        return;
    }
    TFrm_Notlar notes(dm_, TFrm_Notlar::Mode::Movement, dm_.Tbl_Cari_Hareket, accountTitle(), this);
    notes.exec();
}

}  // namespace ortelan::movements
