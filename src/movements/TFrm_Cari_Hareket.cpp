#include "TFrm_Cari_Hareket.h"

#include "MruList.h"
#include "TFrm_Mru.h"
#include "TFrm_Notlar.h"
#include "TFrm_Taksit_Giris.h"
#include "ui/DatePresets.h"
#include "ui/GridExport.h"
#include "ui/GridTools.h"
#include "ui/MessageService.h"
#include "ui/PropertyGrid.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ortelan::movements {

using ui::Band;
using ui::EditorKind;
using ui::GridColumn;
using ui::PropertyRow;

namespace {

const QString kLayoutFile = QStringLiteral("CariHareket");
const QString kNotesWarning = QStringLiteral("Uyarı Bu Cari Kayda Ait Not Bilgisi Bulunmaktadır !");
const QString kNotesHint = QStringLiteral("Not Bilgisini Görmek İçin Üzerine Tıklayınız.");
constexpr int kBannerHeight = 23;
constexpr int kHeaderHeight = 90;  // without the banner

const char* const kDocumentTypes[] = {"ALIŞ",    "AÇIK HESAP", "DEKONT",   "DEVİR",      "FATURA",
                                      "HAVALE",  "KREDİ KARTI", "MASRAF",  "MUTABAKAT",  "NAKİT",
                                      "PEŞİNAT", "POLİÇE",     "SATIŞ",    "SENET",      "TAKSİT",
                                      "VADE FARKI", "ÇEK",     "İADE",     "İŞÇİLİK",    "MAKBUZ"};

// The statement items: they print through the report engine, which this screen does not drive yet.
const char* const kPrintItems[] = {"Cari Ekstre", "Cari Ekstre Detaylı", "Detaylı Çek / Senet Raporu", "Mutabakat"};

// Text colour of a whole row by its debit/credit flag.
QColor flagColour(const db::Dataset& rows, int row) {
    const QString flag = rows.value(row, rows.columnIndex(QStringLiteral("BORC_ALACAK"))).toString();
    if (flag == u"A") return QColor(Qt::blue);
    if (flag == u"B") return QColor(Qt::red);
    if (flag == u"-") return QColor(Qt::darkGreen);
    return {};
}

GridColumn valueList(const QString& caption, const QString& field, int width, QHash<QString, QString> values,
                     QHash<QString, QIcon> icons = {}) {
    GridColumn c = GridColumn::text(caption, field, width);
    c.editor = EditorKind::ValueList;
    c.valueMap = std::move(values);
    c.iconMap = std::move(icons);
    return c;
}

GridColumn dateColumn(const QString& caption, const QString& field, int width, Band band) {
    GridColumn c = GridColumn::text(caption, field, width, band);
    c.editor = EditorKind::Date;
    return c;
}

GridColumn quantity(const QString& caption, const QString& field, int width) {
    GridColumn c = GridColumn::text(caption, field, width);
    c.editor = EditorKind::Number;
    c.format = ui::ValueFormat::Quantity;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

std::vector<PropertyRow> addressRows() {
    return {PropertyRow::text(QStringLiteral("Cari Ünvanı :"), QStringLiteral("UNVANI")),
            PropertyRow::text(QStringLiteral("Adres :"), QStringLiteral("ADRES_1")),
            PropertyRow::text(QStringLiteral("Adres Devamı :"), QStringLiteral("ADRES_2")),
            PropertyRow::text(QStringLiteral("Vergi Dairesi :"), QStringLiteral("VERGI_DAIRESI")),
            PropertyRow::text(QStringLiteral("Vergi No :"), QStringLiteral("VERGI_NO"))};
}

std::vector<PropertyRow> phoneRows() {
    std::vector<PropertyRow> rows;
    for (const auto& [caption, field] : {std::pair{"Telefon No 1 :", "TEL_NO_1"}, std::pair{"Telefon No 2 :", "TEL_NO_2"},
                                         std::pair{"Faks No :", "FAKS_NO"}, std::pair{"Gsm No :", "GSM_NO"}}) {
        PropertyRow r = PropertyRow::text(QString::fromUtf8(caption), QString::fromLatin1(field));
        r.editor = ui::PropertyEditor::Mask;
        r.mask = ui::kPhoneMask;
        rows.push_back(r);
    }
    return rows;
}

std::vector<PropertyRow> totalRows() {
    auto money = [](const char* caption, const char* field) {
        PropertyRow r = PropertyRow::text(QString::fromUtf8(caption), QString::fromLatin1(field));
        r.editor = ui::PropertyEditor::Money;
        return r;
    };
    PropertyRow state = PropertyRow::text(QStringLiteral("Bakiye Durum :"), QStringLiteral("BAKIYE_DURUM"));
    state.displayTexts = {{QStringLiteral("K"), QStringLiteral("KAPALI")},
                          {QStringLiteral("B"), QStringLiteral("BİZE BORÇLU")},
                          {QStringLiteral("A"), QStringLiteral("BİZDEN ALACAKLI")}};
    return {money("Alacak :", "TOPLAM_ALACAK"), money("Borç :", "TOPLAM_BORC"), money("Bakiye :", "TOPLAM_BAKIYE"),
            state};
}

}  // namespace

std::vector<GridColumn> TFrm_Cari_Hareket::gridColumns() {
    QStyle* s = QApplication::style();
    QHash<QString, QString> types{{QString(), QStringLiteral("...")}};
    QHash<QString, QIcon> typeIcons;
    for (const char* type : kDocumentTypes) {
        types.insert(QString::fromUtf8(type), QString::fromUtf8(type));
        typeIcons.insert(QString::fromUtf8(type), s->standardIcon(QStyle::SP_FileIcon));
    }
    GridColumn marker = GridColumn::icons(QStringLiteral(" "), QStringLiteral("EDIT_RECORD"), 28,
                                          {{QStringLiteral("E"), ui::letterIcon(QStringLiteral("E"), QColor(0xE0, 0x80, 0))},
                                           {QStringLiteral("P"), ui::letterIcon(QStringLiteral("P"), QColor(0x70, 0x70, 0x70))},
                                           {QStringLiteral("I"), ui::letterIcon(QStringLiteral("I"), QColor(0, 0x90, 0))}},
                                          Band::Left)
                            .shownOnly();
    marker.remembered = false;
    GridColumn id = GridColumn::text(QStringLiteral("ID"), QStringLiteral("ID"), 40, Band::Left).hidden().shownOnly();
    id.remembered = false;
    GridColumn amount = GridColumn::money(QStringLiteral("İşlem Tutarı"), QStringLiteral("TUTAR"), 75, Band::Right);
    amount.format = ui::ValueFormat::Amount;
    amount.filterable = false;
    GridColumn notes = GridColumn::text(QStringLiteral("Notlar"), QStringLiteral("NOTLAR"), 36, Band::Right);
    notes.editor = EditorKind::Memo;
    notes.filterable = false;
    GridColumn documentNo = GridColumn::text(QStringLiteral("Evrak No"), QStringLiteral("EVRAK_NO"), 120);
    documentNo.filterable = false;

    std::vector<GridColumn> c{
        GridColumn::fixedIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView), 27),
        marker,
        GridColumn::rowNumber(50).counted(),
        dateColumn(QStringLiteral("Tarih"), QStringLiteral("TARIH"), 80, Band::Left),
        id,
        GridColumn::text(QStringLiteral("Açıklama"), QStringLiteral("ACIKLAMA"), 200),
        valueList(QStringLiteral("İşlem Şekli"), QStringLiteral("EVRAK_TIPI"), 100, types, typeIcons),
        valueList(QStringLiteral("B / A / -"), QStringLiteral("BORC_ALACAK"), 80,
                  {{QStringLiteral("B"), QStringLiteral("BORÇLU")},
                   {QStringLiteral("A"), QStringLiteral("ALACAKLI")},
                   {QStringLiteral("-"), QStringLiteral("-")},
                   {QString(), QStringLiteral("...")}}),
        dateColumn(QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI"), 80, Band::Middle),
        GridColumn::text(QStringLiteral("Vade"), QStringLiteral("VADE"), 66).shownOnly(),
        GridColumn::text(QStringLiteral("Geçen Vade"), QStringLiteral("VADE_GECEN"), 80).shownOnly(),
        documentNo,
        GridColumn::text(QStringLiteral("Banka Adı"), QStringLiteral("BANKA"), 130),
        GridColumn::text(QStringLiteral("Banka Şubesi"), QStringLiteral("SUBE"), 164),
        GridColumn::text(QStringLiteral("Özel Kod 1"), QStringLiteral("OZEL_KOD_1"), 150),
        GridColumn::text(QStringLiteral("Özel Kod 2"), QStringLiteral("OZEL_KOD_2"), 150),
        GridColumn::text(QStringLiteral("Özel Kod 3"), QStringLiteral("OZEL_KOD_3"), 150),
        valueList(QStringLiteral("Kendi / Ciro"), QStringLiteral("KENDI_CIRO"), 80,
                  {{QStringLiteral("KENDİ"), QStringLiteral("KENDİ")}, {QStringLiteral("CİRO"), QStringLiteral("CİRO")}},
                  {{QStringLiteral("KENDİ"), s->standardIcon(QStyle::SP_DialogApplyButton)}}),
        GridColumn::text(QStringLiteral("Ciro Eden"), QStringLiteral("CIRO_EDEN"), 200),
        GridColumn::text(QStringLiteral("Hesap No"), QStringLiteral("HESAP_NO"), 124),
        GridColumn::text(QStringLiteral("Hesap Sahibi"), QStringLiteral("HESAP_SAHIBI"), 200),
        GridColumn::text(QStringLiteral("Birim"), QStringLiteral("BIRIM"), 64),
        quantity(QStringLiteral("Miktar"), QStringLiteral("MIKTAR"), 64),
        quantity(QStringLiteral("Birim Fiyat"), QStringLiteral("BIRIM_FIYAT"), 80),
        amount,
        notes,
    };
    // The always-shown columns are not the user's to hide.
    for (GridColumn& column : c) {
        for (const Suggestions& list : suggestions_) {
            if (column.field != list.field) continue;
            column.suggestions = list.entries;
            column.suggestionRows = list.list == 1 ? 10 : 7;
            column.pick = [this, field = list.field] {
                QTimer::singleShot(0, this, [this, field] { ui::runGuarded(this, [&] { pickSuggestion(field); }); });
            };
        }
        if (column.kind == GridColumn::Kind::Field && column.field != u"EDIT_RECORD" && column.field != u"ID")
            column.rowColour = flagColour;
        for (const char* fixed : {"TARIH", "ACIKLAMA", "EVRAK_TIPI", "BORC_ALACAK", "TUTAR"})
            if (column.field == QLatin1String(fixed)) column.remembered = false;
    }
    return c;
}

TFrm_Cari_Hareket::TFrm_Cari_Hareket(data::Frm_DataModule& dm, const ui::ScreenContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dm_(dm),
      context_(context),
      binding_(&dm.Tbl_Cari_Hareket) {
    for (const auto& [field, list] : {std::pair{"ACIKLAMA", 1}, std::pair{"BIRIM", 2}, std::pair{"BANKA", 3},
                                      std::pair{"SUBE", 4}, std::pair{"HESAP_SAHIBI", 5}})
        suggestions_.push_back({QString::fromLatin1(field), list, std::make_shared<QStringList>()});
    // A saved movement is locked in the grid until it is reopened with F5.
    dm_.Tbl_Cari_Hareket.setRowEditable(
        [](const db::RecordView& row) { return row.value(QStringLiteral("EDIT_RECORD")).toString() != u"P"; });
    grid_ = new ui::BandedGrid(&binding_, gridColumns(), this);
    buildActions();

    QMenuBar* bar = nullptr;
    auto* layout = ui::screenLayout(this, &bar);
    buildMenus(bar);
    layout->addWidget(toolbar_);
    header_ = buildHeader();
    layout->addWidget(header_);
    layout->addWidget(grid_, 1);
    layout->addWidget(new ui::ScreenStatusBar({{185, 100, 100, 10, 100, 100, 250, 150}, 5, 6, 8}, context_.company,
                                              context_.user, this));

    connect(grid_, &ui::BandedGrid::contextMenuRequested, this, [this](const QPoint& at) { gridPopup_->popup(at); });
    blinkTimer_.setInterval(1500);
    connect(&blinkTimer_, &QTimer::timeout, this, &TFrm_Cari_Hareket::blink);
    ui::fitToWorkArea(this);
}

TFrm_Cari_Hareket::~TFrm_Cari_Hareket() { dm_.Tbl_Cari_Hareket.setRowEditable({}); }

QAction* TFrm_Cari_Hareket::add(const QString& caption, const QKeySequence& key, std::function<void()> run) {
    return ui::addCommand(this, actions_, caption, key, std::move(run));
}

void TFrm_Cari_Hareket::buildActions() {
    add(QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { save(); });
    add(QStringLiteral("F3 Vazgeç"), Qt::Key_F3, [this] { cancel(); });
    add(QStringLiteral("F5 Değiştir"), Qt::Key_F5, [this] { reopenRow(); });
    add(QStringLiteral("Cari Hareket Ekle"), Qt::Key_Insert, [this] { addMovement(); });
    add(QStringLiteral("Cari Hareketi Sil"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { deleteMovement(); });
    add(QStringLiteral("Taksit Girişi"), {}, [this] {
        TFrm_Taksit_Giris instalments(dm_, this);
        instalments.exec();
    });
    add(QStringLiteral("Sıralama İptal"), {}, [this] { cancelSort(); });
    add(QStringLiteral("Sütun Göster/Gizle"), {}, [this] { ui::chooseColumns(this, *grid_); });
    add(QStringLiteral("Notları Göster"), {}, [this] { showMovementNotes(); });
    add(QStringLiteral("İş Kartı"), {}, {});
    add(QStringLiteral("İş Kartı Rapor"), {}, {});
    for (const char* item : kPrintItems) add(QString::fromUtf8(item), {}, {});
}

void TFrm_Cari_Hareket::buildMenus(QMenuBar* bar) {
    auto fill = [this](QMenu* m, std::initializer_list<const char*> items) {
        for (const char* item : items) {
            if (!item)
                m->addSeparator();
            else
                m->addAction(action(QString::fromUtf8(item)));
        }
    };
    auto* print = new QMenu(QStringLiteral("Yazdır"), this);
    auto* design = new QMenu(QStringLiteral("Baskı Tasarla"), this);
    for (QMenu* m : {print, design}) {
        fill(m, {"Cari Ekstre", "Cari Ekstre Detaylı", nullptr, "Detaylı Çek / Senet Raporu", nullptr, "Mutabakat"});
        m->setEnabled(false);  // comes with the report engine
    }
    filterMenu_ = new QMenu(QStringLiteral("Filtre Uygula"), this);
    ui::fillFilterMenu(filterMenu_, &dm_.Tbl_Cari_Hareket,
                       {{QStringLiteral("Tarih"), QStringLiteral("TARIH")},
                        {QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI")}});
    exportMenu_ = new QMenu(QStringLiteral("Gönder"), this);
    ui::fillExportMenu(exportMenu_, grid_);

    auto* commands = new QMenu(QStringLiteral("işlemler"), this);
    fill(commands, {"F2 Kaydet", "F3 Vazgeç", nullptr, "F5 Değiştir", nullptr, "Cari Hareket Ekle", "Cari Hareketi Sil",
                    nullptr, "Taksit Girişi", nullptr, "Sıralama İptal", "Sütun Göster/Gizle"});
    for (QMenu* m : {commands, print, design, filterMenu_, exportMenu_}) bar->addMenu(m);
    bar->addAction(action(QStringLiteral("Notları Göster")));

    gridPopup_ = new QMenu(this);
    fill(gridPopup_, {"F2 Kaydet", "F3 Vazgeç", nullptr, "F5 Değiştir", nullptr, "Cari Hareket Ekle",
                      "Cari Hareketi Sil", nullptr, "Taksit Girişi", nullptr, "Notları Göster", nullptr,
                      "Sütun Göster/Gizle"});
    gridPopup_->addSeparator();
    gridPopup_->addMenu(filterMenu_);
    gridPopup_->addSeparator();
    gridPopup_->addMenu(exportMenu_);
    gridPopup_->addSeparator();
    fill(gridPopup_, {"Cari Ekstre", "Cari Ekstre Detaylı", nullptr, "Detaylı Çek / Senet Raporu", nullptr, "Mutabakat"});

    toolbar_ = new QToolBar(this);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(24, 24));
    QStyle* s = style();
    auto button = [&](const char* name, QStyle::StandardPixmap icon) {
        QAction* source = action(QString::fromUtf8(name));
        auto* b = new QAction(s->standardIcon(icon), source->text(), toolbar_);
        b->setEnabled(source->isEnabled());
        connect(b, &QAction::triggered, source, &QAction::trigger);
        toolbar_->addAction(b);
    };
    button("F2 Kaydet", QStyle::SP_DialogSaveButton);
    button("F3 Vazgeç", QStyle::SP_DialogCancelButton);
    toolbar_->addSeparator();
    button("F5 Değiştir", QStyle::SP_FileDialogDetailedView);
    toolbar_->addSeparator();
    button("Cari Hareket Ekle", QStyle::SP_FileDialogNewFolder);
    button("Cari Hareketi Sil", QStyle::SP_TrashIcon);
    toolbar_->addSeparator();
    button("Taksit Girişi", QStyle::SP_FileDialogListView);
    toolbar_->addSeparator();
    auto* printButton = new QToolButton(toolbar_);
    printButton->setText(QStringLiteral("Yazdır"));
    printButton->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    printButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    printButton->setPopupMode(QToolButton::MenuButtonPopup);
    printButton->setMenu(print);
    printButton->setEnabled(false);
    toolbar_->addWidget(printButton);
    toolbar_->addSeparator();
    button("İş Kartı", QStyle::SP_FileIcon);
    button("İş Kartı Rapor", QStyle::SP_FileDialogContentsView);
}

QWidget* TFrm_Cari_Hareket::buildHeader() {
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    banner_ = new QLabel(kNotesWarning, header);
    banner_->setFixedHeight(kBannerHeight);
    banner_->setAutoFillBackground(true);
    QPalette tip = banner_->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, Qt::red);
    banner_->setPalette(tip);
    QFont bold = banner_->font();
    bold.setBold(true);
    banner_->setFont(bold);
    banner_->setCursor(Qt::PointingHandCursor);
    banner_->installEventFilter(this);
    banner_->hide();
    column->addWidget(banner_);

    auto* blocks = new QHBoxLayout;
    blocks->setContentsMargins(0, 0, 0, 0);
    auto block = [&](std::vector<PropertyRow> rows, int width, int captionWidth) {
        auto* g = new ui::PropertyGrid(std::move(rows), header);
        g->setAllReadOnly(true);
        g->setCaptionWidth(captionWidth);
        g->setFixedWidth(width);
        g->setFrameShape(QFrame::NoFrame);
        g->setHeaderHidden(true);
        g->bind(&dm_.Tbl_Cari_Hareket_Cari);
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
        blocks->addWidget(g);
        return g;
    };
    block(addressRows(), 354, 110);
    block(phoneRows(), 175, 95);
    blocks->addStretch(1);
    totals_ = block(totalRows(), 227, 100);
    column->addLayout(blocks, 1);
    header->setFixedHeight(kHeaderHeight);
    return header;
}

// ---- lifecycle -------------------------------------------------------------------------

void TFrm_Cari_Hareket::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    open_.emplace(dm_.ledgerOpen);
    grid_->restoreLayout(context_.settingsFile(kLayoutFile));
    loadSuggestions();
    ui::runGuarded(this, [this] {
        if (!dm_.Tbl_Cari_Hareket_Cari.isOpen()) dm_.Tbl_Cari_Hareket_Cari.open();
        if (!dm_.Tbl_Cari_Hareket.isOpen()) dm_.Tbl_Cari_Hareket.open();
        cancelSort();
    });
    setWindowTitle(QStringLiteral("Cari Hareket - ") + accountTitle());
    showBanner();
    grid_->setFocus();
}

void TFrm_Cari_Hareket::showBanner() {
    const bool hasNotes = dm_.Tbl_Cari_Hareket_Cari.currentRow() >= 0 &&
                          !dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("NOTLAR")).toString().isEmpty();
    banner_->setVisible(hasNotes);
    header_->setFixedHeight(kHeaderHeight + (hasNotes ? kBannerHeight : 0));
    if (hasNotes)
        blinkTimer_.start();
    else
        blinkTimer_.stop();
}

void TFrm_Cari_Hareket::blink() {
    QPalette p = banner_->palette();
    const bool red = p.color(QPalette::WindowText) == QColor(Qt::red);
    p.setColor(QPalette::WindowText, red ? QColor(Qt::blue) : QColor(Qt::red));
    banner_->setPalette(p);
    banner_->setText(red ? kNotesHint : kNotesWarning);
}

bool TFrm_Cari_Hareket::eventFilter(QObject* watched, QEvent* event) {
    if (watched == banner_ && event->type() == QEvent::MouseButtonRelease) {
        showAccountNotes();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Only F2 and F3 end the pending work; Esc and the window manager do not.
void TFrm_Cari_Hareket::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void TFrm_Cari_Hareket::closeEvent(QCloseEvent* event) {
    if (!leaving_) event->ignore();
}

void TFrm_Cari_Hareket::done(int result) {
    if (!leaving_) return;
    blinkTimer_.stop();
    open_.reset();
    grid_->saveLayout(context_.settingsFile(kLayoutFile));
    dm_.Tbl_Cari_Hareket.close();
    dm_.Tbl_Cari_Hareket_Cari.close();
    QDialog::done(result);
}

// ---- commands --------------------------------------------------------------------------

// What is still in a cell editor belongs to the row being saved.
void TFrm_Cari_Hareket::commitOpenEditor() {
    QWidget* focused = QApplication::focusWidget();
    for (Band band : {Band::Left, Band::Middle, Band::Right}) {
        ui::BandView* view = grid_->view(band);
        if (!focused || !view->viewport()->isAncestorOf(focused)) continue;  // no editor open in this band
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, focused));
        QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, focused),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

void TFrm_Cari_Hareket::save() {
    db::Dataset& movements = dm_.Tbl_Cari_Hareket;
    movements.clearFilter();
    commitOpenEditor();
    movements.post();
    dm_.IBTransaction.commitRetaining();
    dm_.Tbl_Cari_Hareket_Cari.refresh();
    movements.refresh();
    // Saved movements are locked, the ones the filter hid included.
    db::Query& lock = dm_.Tbl_Tmp;
    lock.close();
    lock.setSql(QStringLiteral("UPDATE CARI_HAREKET set EDIT_RECORD = 'P' WHERE cari_kart_id =:pr_id"));
    lock.setParam(QStringLiteral("pr_id"), dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("ID")));
    lock.execute();
    dm_.IBTransaction.commitRetaining();
    movements.refresh();
    saveSuggestions();
    leaving_ = true;
    accept();
}

void TFrm_Cari_Hareket::cancel() {
    dm_.Tbl_Cari_Hareket.clearFilter();
    dm_.Tbl_Cari_Hareket.cancel();
    dm_.Tbl_Cari_Hareket_Cari.cancel();
    dm_.IBTransaction.rollbackRetaining();
    leaving_ = true;
    reject();
}

void TFrm_Cari_Hareket::reopenRow() {
    db::Dataset& movements = dm_.Tbl_Cari_Hareket;
    if (movements.isEmpty()) return;
    movements.edit();
    movements.setValue(QStringLiteral("EDIT_RECORD"), QStringLiteral("E"));
    movements.post();
}

void TFrm_Cari_Hareket::addMovement() {
    db::Dataset& movements = dm_.Tbl_Cari_Hareket;
    movements.last();
    movements.append();
    movements.setValue(QStringLiteral("EDIT_RECORD"), QStringLiteral("I"));
    movements.post();
    grid_->focusColumn(grid_->columnOfField(QStringLiteral("TARIH")));
    grid_->setFocus();
}

void TFrm_Cari_Hareket::deleteMovement() {
    db::Dataset& movements = dm_.Tbl_Cari_Hareket;
    if (movements.isEmpty()) {
        ui::warn(this, QStringLiteral("Silinecek kayıt bulunamadı."), QStringLiteral("Dikkat"));
        return;
    }
    const QString question = ui::formatValue(movements.value(QStringLiteral("TARIH")), ui::ValueFormat::Plain) +
                             QStringLiteral("\n\r") + movements.value(QStringLiteral("ACIKLAMA")).toString() +
                             QStringLiteral("\n\r") + QStringLiteral("bu kaydı silmek istiyor musunuz?");
    if (!ui::askYesNo(this, question, QStringLiteral("Dikkat"), ui::MessageIcon::Warning)) return;
    movements.remove();
}

QString TFrm_Cari_Hareket::accountTitle() const {
    return dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("UNVANI")).toString();
}

// The notes of this ledger's account, whatever row the account list is on.
void TFrm_Cari_Hareket::showAccountNotes() {
    TFrm_Notlar notes(dm_, TFrm_Notlar::Mode::Account, dm_.Tbl_Cari_Hareket_Cari, accountTitle(), this);
    notes.exec();
    showBanner();
}

void TFrm_Cari_Hareket::showMovementNotes() {
    if (dm_.Tbl_Cari_Hareket.isEmpty()) {
        ui::warn(this, QStringLiteral("Cari Hareket kaydı bulunamadı !"));
        return;
    }
    TFrm_Notlar notes(dm_, TFrm_Notlar::Mode::Movement, dm_.Tbl_Cari_Hareket, accountTitle(), this);
    notes.exec();
}

void TFrm_Cari_Hareket::loadSuggestions() {
    for (const Suggestions& list : suggestions_)
        *list.entries = loadMruFile(context_.settingsFile(mruFileName(list.list)));
}

void TFrm_Cari_Hareket::saveSuggestions() const {
    for (const Suggestions& list : suggestions_) saveMruFile(context_.settingsFile(mruFileName(list.list)), *list.entries);
}

QStringList TFrm_Cari_Hareket::suggestionsOf(const QString& field) const {
    for (const Suggestions& list : suggestions_)
        if (list.field == field) return *list.entries;
    return {};
}

// The button in a suggestion cell: the list goes to its file with what was typed so far,
// the user edits the file, and the cell opens again on the reloaded list.
void TFrm_Cari_Hareket::pickSuggestion(const QString& field) {
    const auto list = std::find_if(suggestions_.begin(), suggestions_.end(),
                                   [&](const Suggestions& s) { return s.field == field; });
    if (list == suggestions_.end()) return;
    commitOpenEditor();
    const QString path = context_.settingsFile(mruFileName(list->list));
    saveMruFile(path, *list->entries);
    {
        TFrm_Mru editor(context_.programFolder + QStringLiteral("/Ayarlar"), list->list, this);
        editor.exec();
    }
    db::Dataset& movements = dm_.Tbl_Cari_Hareket;
    movements.post();
    if (movements.currentRow() >= 0) movements.refreshRow();
    *list->entries = loadMruFile(path);
    if (movements.isEmpty()) return;
    reopenRow();
    const int column = grid_->columnOfField(field);
    ui::BandView* view = grid_->view(grid_->column(column).band);
    const QModelIndex cell = binding_.model()->index(movements.currentRow(), grid_->modelColumn(column));
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
}

// Back to the order the movements were entered in.
void TFrm_Cari_Hareket::cancelSort() { dm_.Tbl_Cari_Hareket.setSort({{QStringLiteral("ID"), Qt::AscendingOrder}}); }

}  // namespace ortelan::movements
