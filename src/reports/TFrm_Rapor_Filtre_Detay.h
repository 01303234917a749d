#pragma once

#include <array>

#include "ReportFilterDialog.h"

namespace ortelan::reports {

// The document types the detailed filter offers: caption and the stored text.
struct DocumentType {
    const char* caption;
    const char* stored;
};
inline constexpr size_t kDocumentTypeCount = 20;
extern const std::array<DocumentType, kDocumentTypeCount> kDocumentTypes;

// What the detailed filter narrows the movements to. Blank dates and codes, no ticked
// type and an empty side narrow nothing.
struct MovementCriteria {
    QDate from, to;        // TARIH
    QDate dueFrom, dueTo;  // VADE_TARIHI
    std::array<bool, kDocumentTypeCount> types{};
    QString code1, code2, code3;  // prefixes of OZEL_KOD_1..3, any of them matching
    QString side;                 // BORC_ALACAK: "B", "A", "-" or empty for all
};

// The movements of Tbl_Rapor_Alt (:id from the current account of Tbl_Rapor_Ust) under
// the criteria. Typed values and dates travel as parameters; a range with one date is
// bounded on that side only; the types are the fixed texts of the list.
struct MovementStatement {
    QString sql;
    Params params;
};
MovementStatement movementStatement(const MovementCriteria& criteria);

// The detailed filter of the account reports: movement and due-date ranges, document
// types, special codes and the debit/credit side, over all accounts (kind 1) or those
// of the group chosen in the account list's tree (kind 2).
class TFrm_Rapor_Filtre_Detay : public ReportFilterDialog {
    Q_OBJECT
  public:
    TFrm_Rapor_Filtre_Detay(data::Frm_DataModule& dm, const ReportAccess& access, int kind,
                            QWidget* parent = nullptr);
    // "BORÇLU", "ALACAKLI", "-" or "TÜMÜ".
    void chooseSide(const QString& text);

  protected:
    bool run() override;
    void markOpen(bool open) override;
};

}  // namespace ortelan::reports
