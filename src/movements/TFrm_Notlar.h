#pragma once

#include <QDialog>

#include "data/Frm_DataModule.h"

class QPlainTextEdit;
class QPushButton;

namespace ortelan::movements {

// "Notlar": the free-text notes of one row (an account or a movement), edited in the
// caller's own dataset row. "&Kaydet" writes the notes alone in a transaction of their own;
// closing leaves a pending edit to the caller's save or cancel.
class TFrm_Notlar : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Account, Movement };

    // `row` is the dataset whose current row holds the notes: the account the caller shows
    // (Account) or the ledger's movements (Movement); `accountTitle` names the account.
    TFrm_Notlar(data::Frm_DataModule& dm, Mode mode, db::Dataset& row, const QString& accountTitle,
                QWidget* parent = nullptr);

    QPlainTextEdit* text() const { return text_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* okButton() const { return ok_; }

  private:
    void typed();
    void save();

    data::Frm_DataModule& dm_;
    db::Dataset& row_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool loading_ = false;
    QVariant key_;         // of the row whose notes are shown
    QString startedFrom_;  // the stored notes this window's text was typed over
};

}  // namespace ortelan::movements
