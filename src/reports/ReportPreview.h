#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

#include "MailSender.h"
#include "PreparedReport.h"
#include "ReportExport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace ortelan::reports {

class PageThumbnails;
class ReportRun;

// Prints prepared pages through the print dialog (page range and copies there); false when
// the user cancelled it.
bool printReport(const PreparedReport& report, QWidget* parent);

// The modal preview of prepared pages: thumbnails, page navigation, zoom (100 % at start),
// find with highlight, print, export, and open and save of prepared pages.
//
// Given a report run, it lays the rest of the report out in slices between turns of its
// event loop: each page shows as soon as it is finished, a bar tells how far the layout
// is and "Durdur" stops it, keeping the pages made so far to look at. Print, export and
// save wait for the whole report; they walk the very pages shown. The pages go with the
// window.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    explicit ReportPreview(PreparedReport report, QWidget* parent = nullptr);
    explicit ReportPreview(std::unique_ptr<ReportRun> run, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const { return shownPages_; }  // the pages there are to look at
    int currentPage() const { return page_; }      // from 0
    void showPage(int page);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);  // 1.0 is the page's real size on the screen
    // Goes to the next text holding `text` after the one found last, marks it; false when
    // there is none.
    bool find(const QString& text);
    // Writes the pages; errors reach the user as a message.
    bool exportTo(ExportFormat format, const QString& path);
    // Sends the pages as a PDF attached to `message` through the SMTP server, showing how far
    // it is with a way to cancel; success and failure reach the user as a message.
    bool sendByMail(const QString& server, MailMessage message, quint16 port = SmtpClient::kPort);
    // Where the e-mail settings are remembered: the Ayarlar folder beside the program.
    void setSettingsFolder(const QString& folder) { settingsFolder_ = folder; }
    bool savePrepared(const QString& path);
    bool openPrepared(const QString& path);
    const PreparedReport& report() const;
    const QString& message() const { return message_; }  // the last line of the status band

    bool isPreparing() const { return run_ != nullptr; }
    // Stops laying out; the pages finished stay to look at, the report is left incomplete.
    void stopPreparing();
    // Why the layout stopped on its own (an expression that ran away), else empty.
    const QString& failure() const { return failure_; }

  private:
    void buildUi();
    void prepareMore();
    void showPreparedPages(bool anew);
    QString pageMessage() const;
    void endPreparing();
    void renderCurrent();
    void chooseExport(ExportFormat format);
    void chooseSave();
    void chooseMail();
    void chooseOpen();
    void setMessage(const QString& text);
    void enableOutputs();
    double screenDpi() const;

    std::unique_ptr<ReportRun> run_;
    QTimer slices_;
    PreparedReport report_;
    bool complete_ = true;
    int shownPages_ = 0;
    int page_ = 0;
    double zoom_ = 1.0;
    QString highlight_;
    int foundPage_ = 0, foundItem_ = -1;
    QString message_;
    QString failure_;
    QString settingsFolder_;

    PageThumbnails* thumbnailModel_ = nullptr;
    QListView* thumbnails_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* canvas_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::vector<QWidget*> outputs_;  // print, save, export: the whole report only
    std::vector<QAction*> outputActions_;
    QAction* openAction_ = nullptr;
};

}  // namespace ortelan::reports
