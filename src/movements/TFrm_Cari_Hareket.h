#pragma once

#include <QTimer>

#include "MovementEntry.h"
#include "reports/ReportAccess.h"

class QLabel;

namespace ortelan::movements {

// "Cari Hareket": the movements of the account the data module's Tbl_Cari_Hareket_Cari
// holds, with a banner when the account has notes, instalment entry and the statements.
class TFrm_Cari_Hareket : public MovementEntry {
    Q_OBJECT
  public:
    enum Command { Instalments = kEntryCommands, Notes, JobCards, JobReport };

    // With the report module the "Yazdır" items print; without it they stay disabled.
    TFrm_Cari_Hareket(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                      const reports::ReportAccess& reports = {}, QWidget* parent = nullptr);

    // The items of "Yazdır" by their caption, which names the report.
    QAction* reportCommand(const QString& caption) const { return reportCommands_.value(caption); }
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
    void fillPrintItems(QMenu* menu) const;
    void buildToolbar(QMenu* print);
    QWidget* buildHeader();
    QString accountTitle() const;
    void blink();
    void showBanner();

    reports::ReportAccess reports_;
    QWidget* header_ = nullptr;
    QHash<QString, QAction*> reportCommands_;
    QLabel* banner_ = nullptr;
    QTimer blinkTimer_;
};

}  // namespace ortelan::movements
