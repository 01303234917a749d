/*
 * Lets the user split an amount into instalments and writes the plan as movements of the ledger's
 * current account. The parameters live in a PropertyGrid keyed by field names. makePlan reads
 * them, gets the lines from instalmentPlan and keeps them in plan_, which showPlan lists with a
 * count and a money sum. save makes the plan again and checks the flag and the kind. writeAll then
 * opens a savepoint on the movements' transaction, and writePlan adds the main row, the optional
 * down payment and one row per instalment through writeMovement.
 */
#include "TFrm_Taksit_Giris.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "db/Money.h"
#include "ui/GridBinding.h"
#include "ui/GridColumn.h"
#include "ui/GridScreen.h"
#include "ui/MessageService.h"
#include "ui/PropertyGrid.h"

namespace ortelan::movements {

using ui::PropertyEditor;
using ui::PropertyRow;

namespace {

// These keys name both the grid's editors and its values; writePlan reads the values back through
// them.
const QString kDate = QStringLiteral("ISLEM_TARIHI");
const QString kAmount = QStringLiteral("TAKSIT_TUTARI");
const QString kDownPayment = QStringLiteral("PESINAT");
const QString kDescription = QStringLiteral("ACIKLAMA");
const QString kFlag = QStringLiteral("BORC_ALACAK");
const QString kKind = QStringLiteral("ISLEM");
const QString kFirstDue = QStringLiteral("ILK_TAKSIT_TARIHI");
const QString kInterval = QStringLiteral("VADE_ARALIGI");
const QString kCount = QStringLiteral("TAKSIT_ADEDI");

// Only this kind gives its instalments the opposite flag and the document type "TAKSİT" in
// writePlan.
const QString kCard = QStringLiteral("KREDİ KARTI");

std::vector<PropertyRow> parameterRows() {
    // Every row starts as a text row and then takes the given editor, so each caption and field
    // pair is written once.
    auto row = [](const char* caption, const QString& field, PropertyEditor editor) {
        PropertyRow r = PropertyRow::text(QString::fromUtf8(caption), field);
        r.editor = editor;
        return r;
    };
    PropertyRow flag = row("B/A", kFlag, PropertyEditor::ValueList);
    // The value list stores the short code and shows the long text; save accepts only these three
    // codes.
    flag.displayTexts = {{QStringLiteral("B"), QStringLiteral("BORÇLU")},
                         {QStringLiteral("A"), QStringLiteral("ALACAKLI")},
                         {QStringLiteral("-"), QStringLiteral("-")}};
    PropertyRow kind = row("İşlem", kKind, PropertyEditor::ValueList);
    // These kinds are stored and shown the same; save rejects any other text.
    for (const char* k : {"SENET", "KREDİ KARTI", "AÇIK HESAP"})
        kind.displayTexts.insert(QString::fromUtf8(k), QString::fromUtf8(k));
    return {row("İşlem Tarihi", kDate, PropertyEditor::Date),
            row("Taksit Tutarı", kAmount, PropertyEditor::Money),
            row("Peşinat", kDownPayment, PropertyEditor::Money),
            row("Açıklama", kDescription, PropertyEditor::Text),
            flag,
            kind,
            row("İlk Taksit Tarihi", kFirstDue, PropertyEditor::Date),
            row("Vade Aralığı", kInterval, PropertyEditor::Spin),
            row("Taksit Adedi", kCount, PropertyEditor::Spin)};
}

// The counter-entry of a flag; a neutral "-" has none.
QVariant oppositeFlag(const QString& flag) {
    // "B" and "A" swap, so a down payment or a card instalment set against a "B" main row carries
    // "A". A "-" or any other flag gives an invalid QVariant, and writePlan sets that as the flag.
    if (flag == u"B") return QStringLiteral("A");
    if (flag == u"A") return QStringLiteral("B");
    return {};
}

}  // namespace

TFrm_Taksit_Giris::TFrm_Taksit_Giris(data::Frm_DataModule& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm) {
    setWindowTitle(QStringLiteral("Taksit Girişi"));
    setFixedSize(445, 411);

    auto* toolbar = new QToolBar(this);
    // F2 saves the plan, F3 closes without writing, and "Taksitlendir" only makes and shows the
    // plan.
    toolbar->addAction(commands_.add(
        this, Command::Save, QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { save(); },
        ui::Before::CommitEdits));
    toolbar->addAction(commands_.add(this, Command::Cancel, QStringLiteral("F3 Vazgeç"), Qt::Key_F3,
                                     [this] { reject(); }));
    toolbar->addSeparator();
    toolbar->addAction(commands_.add(this, Command::MakePlan, QStringLiteral("Taksitlendir"), {},
                                     [this] { makePlan(); }));

    parameters_ = new ui::PropertyGrid(parameterRows(), this);
    parameters_->setEditable(true);
    parameters_->setHeaderHidden(true);
    parameters_->setCaptionWidth(105);
    parameters_->setMinimumWidth(105 + 145);  // a date, an amount and the description fit
    parameters_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Interval and count take 0 to 9999. The count starts at 0, so makePlan refuses until the user
    // types one.
    for (const QString& field : {kInterval, kCount})
        if (auto* spin = qobject_cast<QSpinBox*>(parameters_->editor(field)))
            spin->setRange(0, 9999);
    // An amount of 0 also makes makePlan return false, silently, until an amount is typed.
    parameters_->setValue(kAmount, 0.0);
    parameters_->setValue(kDownPayment, 0.0);
    parameters_->setValue(kDescription, QStringLiteral("TAKSİTLENDİRME"));
    parameters_->setValue(kFlag, QStringLiteral("B"));
    parameters_->setValue(kKind, QStringLiteral("SENET"));
    parameters_->setValue(kInterval, 30);
    parameters_->setValue(kCount, 0);

    planView_ = new QTreeWidget(this);
    planView_->setRootIsDecorated(false);
    planView_->setHeaderLabels({QStringLiteral("Vade Tarihi"), QStringLiteral("Taksit Tutarı")});
    planView_->setAlternatingRowColors(true);
    QPalette shaded = planView_->palette();
    shaded.setColor(QPalette::AlternateBase, QColor(239, 239, 239));
    planView_->setPalette(shaded);
    planView_->setSortingEnabled(false);
    planView_->setColumnWidth(0, 80);
    planView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    countFooter_ = new QLabel(this);
    sumFooter_ = new QLabel(this);
    sumFooter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    auto* body = new QGridLayout;
    body->addWidget(parameters_, 0, 0, 2, 1);
    body->addWidget(planView_, 0, 1, 1, 2);
    body->addWidget(countFooter_, 1, 1);
    body->addWidget(sumFooter_, 1, 2);
    body->setColumnStretch(0, 1);
    body->setColumnStretch(1, 1);
    layout->addLayout(body, 1);
    // The empty plan is drawn so the footers show a count of 0 and a zero sum before any plan
    // exists.
    showPlan();
}

void TFrm_Taksit_Giris::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Both dates are set to today on every show, over whatever the grid held before.
    parameters_->setValue(kDate, QDate::currentDate());
    parameters_->setValue(kFirstDue, QDate::currentDate());
    parameters_->focusRow(kDate);
}

bool TFrm_Taksit_Giris::makePlan() {
    // An open editor may hold a value the grid does not have yet. If it can't be committed,
    // nothing is computed and plan_ keeps its lines.
    if (!parameters_->commitFocused()) return false;
    const int count = parameters_->value(kCount).toInt();
    if (count <= 0) {
        ui::warn(this, QStringLiteral("Taksit adedi giriniz."));
        parameters_->focusRow(kCount);
        return false;
    }
    const double amount = parameters_->value(kAmount).toDouble();
    // The test is written as !(amount > 0) so that zero, negative and NaN amounts all stop here,
    // with no warning, unlike a missing count.
    if (!(amount > 0)) return false;
    const QDate firstDue = parameters_->value(kFirstDue).toDate();
    // An invalid first due date throws instead of warning, and plan_ stays untouched.
    if (!firstDue.isValid()) throw std::runtime_error("İlk Taksit Tarihi geçerli bir tarih değil.");
    plan_ = instalmentPlan(amount, parameters_->value(kDownPayment).toDouble(), count, firstDue,
                           parameters_->value(kInterval).toInt());
    showPlan();
    return true;
}

void TFrm_Taksit_Giris::showPlan() {
    planView_->clear();
    // The footer adds each line as Money, so the sum is built from rounded money values and not
    // from raw doubles.
    db::Money sum;
    for (const InstalmentLine& line : plan_) {
        auto* item = new QTreeWidgetItem({line.dueDate.toString(QStringLiteral("dd.MM.yyyy")),
                                          ui::formatValue(line.amount, ui::ValueFormat::Money)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        planView_->addTopLevelItem(item);
        sum += db::Money::fromDouble(line.amount);
    }
    countFooter_->setText(QStringLiteral("Taksit Sayısı : ") +
                          QLocale(QLocale::Turkish).toString(qlonglong(plan_.size())));
    sumFooter_->setText(sum.toString());
}

// Each row as the ledger's own rows are made: the insert defaults, the account, then the
// values with the amount last, posted and read back.
void TFrm_Taksit_Giris::writeMovement(const QHash<QString, QVariant>& values, double amount) {
    db::Dataset& movements = dm_.Tbl_Cari_Hareket;
    movements.append();
    movements.setValue(QStringLiteral("CARI_KART_ID"),
                       dm_.Tbl_Cari_Hareket_Cari.value(QStringLiteral("ID")));
    // The first post stores the new row with its defaults and its account. edit reopens the same
    // current row for the given values.
    movements.post();
    movements.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        movements.setValue(it.key(), it.value());
    // TUTAR is set after the loop, so an amount key in `values` would be overwritten.
    movements.setValue(QStringLiteral("TUTAR"), amount);
    movements.post();
}

void TFrm_Taksit_Giris::save() {
    // A plan made earlier is never written silently: the one written is the one made now.
    if (!makePlan() || plan_.empty()) return;
    // Only the three codes of the value list pass. Any other text warns and moves focus to the
    // flag row.
    const QString flag = parameters_->value(kFlag).toString();
    if (flag != u"B" && flag != u"A" && flag != u"-") {
        ui::warn(this, QStringLiteral("B/A şekli seçiniz !"));
        parameters_->focusRow(kFlag);
        return;
    }
    const QString kind = parameters_->value(kKind).toString();
    // The same check for the kind; the card kind is compared through kCard.
    if (kind != kCard && kind != u"SENET" && kind != u"AÇIK HESAP") {
        ui::warn(this, QStringLiteral("Bir işlem şekli seçiniz !"));
        parameters_->focusRow(kKind);
        return;
    }
    // writeAll either writes every row or throws. On a throw, accept is not reached and the dialog
    // stays open.
    writeAll(flag, kind);
    accept();
}

// The main row, the down payment and the instalments are written as one: a failure half
// way (another workstation holding the account) undoes every row of the plan, so saving
// again never writes a row twice.
void TFrm_Taksit_Giris::writeAll(const QString& flag, const QString& kind) {
    db::Dataset& movements = dm_.Tbl_Cari_Hareket;
    try {
        // Only release() keeps the rows written after this point, and an exception from writePlan
        // skips it.
        db::Savepoint plan(*movements.transaction());
        writePlan(flag, kind);
        plan.release();
    } catch (const std::exception& e) {
        // cancel drops the row still being edited. The movements and the account row are then
        // reloaded under runGuarded before the new error is thrown.
        movements.cancel();
        ui::runGuarded(this, [&] {
            movements.refresh();
            dm_.Tbl_Cari_Hareket_Cari.refreshRow();
        });
        // The new DbError puts the notice first and the original error's message after it.
        throw db::DbError(
            QStringLiteral("Taksitler kaydedilemedi; hiçbir satırı yazılmadı. Biraz sonra yeniden "
                           "kaydedin.\n\n") +
            ui::asDbError(e).message());
    }
}

void TFrm_Taksit_Giris::writePlan(const QString& flag, const QString& kind) {
    const QVariant date = parameters_->value(kDate);
    // The opposite flag is computed once, because the down payment and the card instalments both
    // use it.
    const QVariant opposite = oppositeFlag(flag);
    const QString place = QStringLiteral("ISLEM_YERI");
    const QString ch = QStringLiteral("CH");
    // The main row carries the user's flag and kind with the TAKSIT_TUTARI amount.
    writeMovement({{QStringLiteral("TARIH"), date},
                   {QStringLiteral("ACIKLAMA"), parameters_->value(kDescription)},
                   {QStringLiteral("BORC_ALACAK"), flag},
                   {QStringLiteral("EVRAK_TIPI"), kind},
                   {place, ch}},
                  parameters_->value(kAmount).toDouble());
    const double downPayment = parameters_->value(kDownPayment).toDouble();
    // Only a positive down payment gets a row of its own, with the opposite flag.
    if (downPayment > 0)
        writeMovement({{QStringLiteral("TARIH"), date},
                       {QStringLiteral("ACIKLAMA"), QStringLiteral("PEŞİNAT")},
                       {QStringLiteral("BORC_ALACAK"), opposite},
                       {QStringLiteral("EVRAK_TIPI"), QStringLiteral("PEŞİNAT")},
                       {place, ch}},
                      downPayment);
    const bool card = kind == kCard;
    // Example: kind "SENET", flag "B" and 3 lines write "SENET 1.TAKSİT" to "SENET 3.TAKSİT" with
    // flag "-" and type "SENET". With kind "KREDİ KARTI" the rows get flag "A" and type "TAKSİT".
    // Each row keeps the main row's date and its own line's due date and amount.
    for (size_t i = 0; i < plan_.size(); ++i)
        writeMovement(
            {{QStringLiteral("TARIH"), date},
             {QStringLiteral("ACIKLAMA"),
              kind + u' ' + QString::number(i + 1) + QStringLiteral(".TAKSİT")},
             {QStringLiteral("BORC_ALACAK"), card ? opposite : QVariant(QStringLiteral("-"))},
             {QStringLiteral("EVRAK_TIPI"), card ? QStringLiteral("TAKSİT") : kind},
             {QStringLiteral("VADE_TARIHI"), plan_[i].dueDate},
             {place, ch}},
            plan_[i].amount);
}

}  // namespace ortelan::movements
