#pragma once

#include "MovementEntry.h"

#include <QTimer>

class QLabel;

namespace ortelan::movements {

// "Cari Hareket": the movements of the account the data module's Tbl_Cari_Hareket_Cari
// holds, with a banner when the account has notes, instalment entry and the statements.
class TFrm_Cari_Hareket : public MovementEntry {
    Q_OBJECT
public:
    TFrm_Cari_Hareket(data::Frm_DataModule& dm, const ui::ScreenContext& context, QWidget* parent = nullptr);

    QLabel* notesBanner() const { return banner_; }
    QWidget* header() const { return header_; }

    void showAccountNotes();
    void showMovementNotes();

protected:
    void openData() override;
    void lockSaved(db::Query& lock) override;
    void closeData() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolbar(QMenu* print);
    QWidget* buildHeader();
    QString accountTitle() const;
    void blink();
    void showBanner();

    QWidget* header_ = nullptr;
    QLabel* banner_ = nullptr;
    QTimer blinkTimer_;
};

}  // namespace ortelan::movements
