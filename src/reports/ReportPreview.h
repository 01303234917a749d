#pragma once

#include <QDialog>

#include "PreparedReport.h"
#include "ReportExport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;

namespace ortelan::reports {

// Prints prepared pages through the print dialog (page range and copies there); false when
// the user cancelled it.
bool printReport(const PreparedReport& report, QWidget* parent);

// The modal preview of prepared pages: thumbnails, page navigation, zoom (100 % at start),
// find with highlight, print, export, and open and save of prepared pages.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    explicit ReportPreview(PreparedReport report, QWidget* parent = nullptr);

    int pageCount() const { return int(report_.pages.size()); }
    int currentPage() const { return page_; }  // from 0
    void showPage(int page);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);  // 1.0 is the page's real size on the screen
    // Goes to the next text holding `text` after the one found last, marks it; false when
    // there is none.
    bool find(const QString& text);
    // Writes the pages; errors reach the user as a message.
    bool exportTo(ExportFormat format, const QString& path);
    bool savePrepared(const QString& path);
    bool openPrepared(const QString& path);
    const PreparedReport& report() const { return report_; }
    const QString& message() const { return message_; }  // the last line of the status band

  private:
    void buildUi();
    void renderCurrent();
    void fillThumbnails();
    void chooseExport(ExportFormat format);
    void chooseSave();
    void chooseOpen();
    void setMessage(const QString& text);
    double screenDpi() const;

    PreparedReport report_;
    int page_ = 0;
    double zoom_ = 1.0;
    QString highlight_;
    int foundPage_ = 0, foundItem_ = -1;
    QString message_;

    QListWidget* thumbnails_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* canvas_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace ortelan::reports
