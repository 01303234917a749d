/*
 * A search dialog over Tbl_Cari_Arama. Each change to the text box reruns find(), which reopens
 * the dataset and enables Seç only when rows came back. Seç, or activating a grid row while Seç is
 * enabled, runs pick(): depending on the mode, it either positions the account list or opens the
 * account for the job cards, then accepts. done() closes the dataset however the dialog ends.
 */
#include "TFrm_Cari_Arama.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/GridTools.h"

namespace ortelan::accounts {

using ui::GridColumn;

TFrm_Cari_Arama::TFrm_Cari_Arama(data::Frm_DataModule& dm, Mode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      mode_(mode),
      binding_(&dm.Tbl_Cari_Arama) {
    setWindowTitle(QStringLiteral("Cari Hesap Arama"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral(" Aranacak Cari Ünvanı Giriniz "), this);
    auto* boxLayout = new QHBoxLayout(box);
    search_ = new QLineEdit(box);
    QPalette tip = search_->palette();
    // The search box takes the tooltip background colour of the application palette.
    tip.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    search_->setPalette(tip);
    boxLayout->addWidget(search_);
    top->addWidget(box, 1);
    pick_ = new QPushButton(QStringLiteral("&Seç"), this);
    auto* back = new QPushButton(QStringLiteral("Esc Geri Dön"), this);
    // With autoDefault off, Return in the dialog does not press Seç or Geri Dön through QDialog's
    // default-button handling.
    pick_->setAutoDefault(false);
    back->setAutoDefault(false);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    top->addWidget(pick_);
    top->addWidget(back);
    top->addWidget(picture);
    layout->addLayout(top);

    GridColumn title =
        GridColumn::text(QStringLiteral("Cari Ünvanı"), QStringLiteral("UNVANI"), 300);
    title.footer = ui::Footer::Custom;
    grid_ = new ui::BandedGrid(
        &binding_,
        {GridColumn::fixedIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView), 25), title,
         GridColumn::text(QStringLiteral("Cari Kodu"), QStringLiteral("CARI_KODU"), 150),
         GridColumn::text(QStringLiteral("Özel Kod"), QStringLiteral("OZEL_KOD"), 150)},
        this);
    // Column 1 is the title column, because column 0 is the fixed icon. It shows the number of
    // rows the dataset holds.
    grid_->setFooterHook([](ui::BandedGrid& g) {
        g.setFooterText(
            1, QStringLiteral("Kayıt Sayısı : ") +
                   ui::formatValue(g.dataset()->rowCount(), ui::ValueFormat::Count).trimmed());
    });
    for (ui::Band band : {ui::Band::Left, ui::Band::Middle, ui::Band::Right})
        grid_->view(band)->setShowGrid(false);
    layout->addWidget(grid_, 1);
    resize(680, 460);
    // Centres the dialog on the parent's window.
    if (parent) move(parent->window()->geometry().center() - rect().center());

    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui::runGuarded(this, [&] { find(text); }); });
    ui::focusOnEnterOrDown(search_, grid_);
    connect(pick_, &QPushButton::clicked, this,
            [this] { ui::runGuarded(this, [this] { pick(); }); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &ui::BandedGrid::activated, this, [this] {
        if (pick_->isEnabled()) pick_->click();
    });
    // The dialog opens listing every account, before anything is typed.
    ui::runGuarded(this, [this] { find({}); });
    search_->setFocus();
}

TFrm_Cari_Arama::~TFrm_Cari_Arama() = default;

// The typed text is a parameter of the statement: an apostrophe is searched for like any
// other character, and the match stays a case-sensitive prefix of the title.
void TFrm_Cari_Arama::find(const QString& prefix) {
    db::Dataset& found = dm_.Tbl_Cari_Arama;
    found.close();
    // An empty prefix lists every account ordered by title.
    if (prefix.isEmpty()) {
        found.setSelectSql(QStringLiteral("select * from CARI_KART ORDER BY UNVANI"));
    } else {
        found.setSelectSql(QStringLiteral(
            "select * from CARI_KART WHERE UNVANI LIKE :ONEK || '%' ORDER BY UNVANI"));
        found.setParam(QStringLiteral("ONEK"), prefix);
    }
    found.open();
    // When no row matches, Seç is disabled, so grid activation picks nothing either.
    pick_->setEnabled(!found.isEmpty());
}

void TFrm_Cari_Arama::pick() {
    const db::Dataset& found = dm_.Tbl_Cari_Arama;
    // With no current row the dialog stays open.
    if (found.isEmpty() || found.currentRow() < 0) return;
    const QVariant id = found.value(QStringLiteral("ID"));
    if (mode_ == Mode::AccountList) {
        // An account whose group is not in the tree leaves the list where it was.
        if (dm_.Tbl_Cari_Grup_Liste.locate(QStringLiteral("PR_ID"),
                                           found.value(QStringLiteral("CARI_GRUP_ID"))))
            dm_.Tbl_Cari_Liste.locate(QStringLiteral("ID"), id);
    } else {
        data::openAccount(dm_.Tbl_Is_Karti_Cari, id);
        // Only JobCards mode sets picked_; in AccountList mode picked() stays false.
        picked_ = true;
    }
    accept();
}

// Reached by accept, reject and Esc alike, so the search dataset never stays open after the dialog
// ends.
void TFrm_Cari_Arama::done(int result) {
    dm_.Tbl_Cari_Arama.close();
    QDialog::done(result);
}

}  // namespace ortelan::accounts
