/*
 * Builds the detailed movement filter of the account reports and runs it. The grid rows come from
 * detailRows(), and run() reads the same field names back into a MovementCriteria, which
 * movementStatement() turns into a parameterised query on CARI_HAREKET. run() then fills
 * Tbl_Rapor_Ust with the accounts and Tbl_Rapor_Alt with the filtered movements, previews
 * Cari_Hareket.fr3 and closes both datasets on every exit. markOpen() lends the module the
 * dialog's movement dates only while the dialog is open.
 */
#include "TFrm_Rapor_Filtre_Detay.h"

#include <QComboBox>
#include <QScopeGuard>

#include "Frm_DataModule_Rapor.h"
#include "data/Frm_DataModule.h"
#include "ui/GridTools.h"

namespace ortelan::reports {

// Index i here is index i of MovementCriteria::types, and detailRows() adds the check rows in this
// order. The caption doubles as the grid field name, so captions must stay unique, and the stored
// text is what goes into the EVRAK_TIPI list.
const std::array<DocumentType, kDocumentTypeCount> kDocumentTypes{{
    {"Fatura", "FATURA"},
    {"Nakit", "NAKİT"},
    {"Çek", "ÇEK"},
    {"Senet", "SENET"},
    {"Kredi Kartı", "KREDİ KARTI"},
    {"Havale", "HAVALE"},
    {"Açık Hesap", "AÇIK HESAP"},
    {"Alış", "ALIŞ"},
    {"Vade Farkı", "VADE FARKI"},
    {"Açılış", "AÇILIŞ"},
    {"Dekont", "DEKONT"},
    {"Mutabakat", "MUTABAKAT"},
    {"Masraf", "MASRAF"},
    {"Devir", "DEVİR"},
    {"Satış", "SATIŞ"},
    {"Taksit", "TAKSİT"},
    {"İade", "İADE"},
    {"İşçilik", "İŞÇİLİK"},
    {"Poliçe", "POLİÇE"},
    {"Peşinat", "PEŞİNAT"},
}};

namespace {

// This is both the grid field of the side row and the SQL parameter that row binds, so the two
// names cannot drift apart.
const QString kSide = QStringLiteral("BORC_ALACAK");

// Adds one bracketed condition holding only the bounds that are valid dates. With only `from` set
// for TARIH it adds "AND (TARIH>=:TARIH1)". With both set it adds "AND (TARIH>=:TARIH1 AND
// TARIH<=:TARIH2)". With neither it adds no line and no parameter.
void addRange(QStringList& lines, Params& params, const QString& column, const QString& fromParam,
              const QString& toParam, const QDate& from, const QDate& to) {
    QStringList bounds;
    if (from.isValid()) {
        bounds << column + QStringLiteral(">=:") + fromParam;
        params.append({fromParam, from});
    }
    if (to.isValid()) {
        bounds << column + QStringLiteral("<=:") + toParam;
        params.append({toParam, to});
    }
    if (!bounds.isEmpty())
        lines << QStringLiteral("AND (") + bounds.join(QStringLiteral(" AND ")) + u')';
}

QString documentTypeField(const DocumentType& type) { return QString::fromUtf8(type.caption); }

}  // namespace

// Appends one line per active criterion to the base select, each starting with AND so that any
// subset joins cleanly; no entry of params here binds :id.
MovementStatement movementStatement(const MovementCriteria& c) {
    QStringList lines{QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id")};
    Params params;
    addRange(lines, params, QStringLiteral("TARIH"), QStringLiteral("TARIH1"),
             QStringLiteral("TARIH2"), c.from, c.to);
    addRange(lines, params, QStringLiteral("VADE_TARIHI"), QStringLiteral("VADE1"),
             QStringLiteral("VADE2"), c.dueFrom, c.dueTo);

    QStringList types;
    // Ticking Çek and Senet yields "AND  (EVRAK_TIPI IN ('ÇEK','SENET'))". Only the fixed stored
    // texts are quoted into the SQL, never typed input.
    for (size_t i = 0; i < kDocumentTypes.size(); ++i)
        if (c.types[i]) types << u'\'' + QString::fromUtf8(kDocumentTypes[i].stored) + u'\'';
    if (!types.isEmpty())
        lines << QStringLiteral("AND  (EVRAK_TIPI IN (") + types.join(u',') + QStringLiteral("))");

    // A prefix match that takes the typed text literally (no wildcards in it).
    bool opened = false;
    const QString codes[] = {c.code1, c.code2, c.code3};
    // The filled codes form one bracketed OR group, each parameter named after its column. With
    // only codes 2 and 3 given, the lines are "AND (OZEL_KOD_2 STARTING WITH :OZEL_KOD_2", "OR
    // OZEL_KOD_3 STARTING WITH :OZEL_KOD_3" and ")".
    for (int i = 0; i < 3; ++i) {
        if (codes[i].isEmpty()) continue;
        const QString column = QStringLiteral("OZEL_KOD_%1").arg(i + 1);
        lines << (opened ? QStringLiteral("OR ") : QStringLiteral("AND (")) + column +
                     QStringLiteral(" STARTING WITH :") + column;
        params.append({column, codes[i]});
        opened = true;
    }
    if (opened) lines << QStringLiteral(")");

    // An empty side adds no condition; both the "TÜMÜ" choice and an unselected box give one.
    if (!c.side.isEmpty()) {
        lines << QStringLiteral("AND BORC_ALACAK =:BORC_ALACAK");
        params.append({kSide, c.side});
    }
    lines << QStringLiteral(" ORDER BY TARIH");
    return {lines.join(u'\n'), params};
}

namespace {

std::vector<ui::PropertyRow> detailRows() {
    using ui::PropertyRow;
    std::vector<PropertyRow> rows{
        PropertyRow::category(QStringLiteral("HAREKET TARİHİ")),
        filterDateRow(QStringLiteral("Başlangıç Tarihi"), QStringLiteral("TARIH1")),
        filterDateRow(QStringLiteral("Bitiş Tarihi"), QStringLiteral("TARIH2")),
        PropertyRow::category(QStringLiteral("VADE TARİHİ")),
        filterDateRow(QStringLiteral("Başlangıç Tarihi"), QStringLiteral("VADE1")),
        filterDateRow(QStringLiteral("Bitiş Tarihi"), QStringLiteral("VADE2")),
        PropertyRow::category(QStringLiteral("İŞLEM ŞEKLİ")),
    };
    for (const DocumentType& type : kDocumentTypes) {
        PropertyRow row = PropertyRow::text(documentTypeField(type), documentTypeField(type));
        row.editor = ui::PropertyEditor::Check;
        rows.push_back(row);
    }
    rows.push_back(PropertyRow::category(QStringLiteral("DİĞER")));
    for (int i = 1; i <= 3; ++i)
        rows.push_back(PropertyRow::text(QStringLiteral("Özel Kod %1").arg(i),
                                         QStringLiteral("OZEL_KOD_%1").arg(i)));
    PropertyRow side = PropertyRow::text(QStringLiteral("Bakiye"), kSide);
    side.editor = ui::PropertyEditor::ValueList;
    rows.push_back(side);
    return rows;
}

}  // namespace

TFrm_Rapor_Filtre_Detay::TFrm_Rapor_Filtre_Detay(data::Frm_DataModule& dm,
                                                 const ReportAccess& access, int kind,
                                                 QWidget* parent)
    : ReportFilterDialog(dm, access, kind, detailRows(), QStringLiteral("OZEL_KOD_3"), parent) {
    setFixedSize(380, 590);
    // The choices in their order, with the ledger's colours; "TÜMÜ" holds no value.
    auto* box = qobject_cast<QComboBox*>(fields()->editor(kSide));
    box->clear();
    box->addItem(ui::letterIcon(QStringLiteral("B"), Qt::red), QStringLiteral("BORÇLU"),
                 QStringLiteral("B"));
    box->addItem(ui::letterIcon(QStringLiteral("A"), Qt::blue), QStringLiteral("ALACAKLI"),
                 QStringLiteral("A"));
    box->addItem(ui::letterIcon(QStringLiteral("-"), Qt::darkGreen), QStringLiteral("-"),
                 QStringLiteral("-"));
    box->addItem(QStringLiteral("TÜMÜ"), QVariant());
    // With no item current, currentData() is invalid, so run() reads an empty side until the user
    // picks one.
    box->setCurrentIndex(-1);
}

// findText() gives -1 for a text not in the list, which clears the choice and so filters no side.
void TFrm_Rapor_Filtre_Detay::chooseSide(const QString& text) {
    auto* box = qobject_cast<QComboBox*>(fields()->editor(kSide));
    box->setCurrentIndex(box->findText(text));
}

// While the dialog is open, the module asks it for dates by row: row 0 gets the movement start and
// every other row the movement end. Clearing the filter on close leaves the module no callback
// into this dialog. Without a module, nothing is set.
void TFrm_Rapor_Filtre_Detay::markOpen(bool open) {
    if (!access_.module) return;
    if (open)
        access_.module->setDetailFilter([this](int row) {
            return dateValue(row == 0 ? QStringLiteral("TARIH1") : QStringLiteral("TARIH2"));
        });
    else
        access_.module->setDetailFilter({});
}

// Every field is read before any dataset is touched, so a date that fails readDate() returns false
// and leaves both report datasets as they were.
bool TFrm_Rapor_Filtre_Detay::run() {
    MovementCriteria criteria;
    for (const auto& [field, date] :
         {std::pair{"TARIH1", &criteria.from}, std::pair{"TARIH2", &criteria.to},
          std::pair{"VADE1", &criteria.dueFrom}, std::pair{"VADE2", &criteria.dueTo}})
        if (!readDate(QString::fromLatin1(field), *date)) return false;
    for (size_t i = 0; i < kDocumentTypes.size(); ++i)
        criteria.types[i] = fields()->value(documentTypeField(kDocumentTypes[i])).toBool();
    criteria.code1 = fields()->value(QStringLiteral("OZEL_KOD_1")).toString();
    criteria.code2 = fields()->value(QStringLiteral("OZEL_KOD_2")).toString();
    criteria.code3 = fields()->value(QStringLiteral("OZEL_KOD_3")).toString();
    const auto* box = qobject_cast<QComboBox*>(fields()->editor(kSide));
    criteria.side = box->currentData().toString();

    db::Dataset& ust = dm_.Tbl_Rapor_Ust;
    db::Dataset& alt = dm_.Tbl_Rapor_Alt;
    // Runs on every exit after this point, including a throw from a fill or from the preview, so
    // both report datasets end closed, the detail before the master.
    const auto closeBoth = qScopeGuard([&] {
        alt.close();
        ust.close();
    });
    alt.close();
    // Only kind 2 looks up the group, taken from the PR_ID of the group list's current row; other
    // kinds pass a null value.
    const QVariant group =
        kind() == 2 ? currentValue(dm_.Tbl_Cari_Grup_Liste, QStringLiteral("PR_ID")) : QVariant();
    const PrintedGroup printed(access_, *ust.transaction(), group);
    if (kind() == 2) {
        fillReportDataset(
            ust,
            QStringLiteral("select * from CARI_KART WHERE cari_grup_id =:id_no\n ORDER BY UNVANI"),
            {{QStringLiteral("id_no"), group}});
    } else {
        fillReportDataset(ust, QStringLiteral("select * from CARI_KART\n ORDER BY UNVANI"), {});
    }
    const MovementStatement movements = movementStatement(criteria);
    fillReportDataset(alt, movements.sql, movements.params);
    previewReport(access_, this, QStringLiteral("Cari_Hareket.fr3"), nullptr, &ust, &alt);
    return true;
}

}  // namespace ortelan::reports
