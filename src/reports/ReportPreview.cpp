/*
 * Previews a prepared report and sends it to the printer, to export files, to mail and to saved
 * .orp files. One constructor takes finished pages. The other takes a ReportRun that a
 * zero-interval timer lays out in 40 ms slices, and report() reads from that run until
 * endPreparing or stopPreparing moves its pages into report_. Print, save and export stay disabled
 * until complete_ is set, and opening a file is blocked while a run exists. showPage is the single
 * place that moves the current page: it keeps the spin box and thumbnail list in step while their
 * signals are blocked. find walks the text items from the last hit.
 */
#include "ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Expressions.h"
#include "MailDialog.h"
#include "PageRenderer.h"
#include "PageThumbnails.h"
#include "ReportEngine.h"
#include "ui/GridScreen.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

namespace {

// The save and open dialogs both use this filter, so the ".orp" that chooseSave appends matches
// what chooseOpen lists.
const QString kPreparedFilter = QStringLiteral("Hazır Rapor (*.orp)");

// Laid out between turns of the event loop: short enough that scrolling, paging and the
// stop button answer at once.
constexpr std::chrono::milliseconds kLayoutSlice{40};

// Busy cursor for the length of an export or a print.
struct BusyCursor {
    // The cursor is restored in the destructor, so early returns and a thrown ExportError in
    // exportTo still put it back.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// What files and mails made of the report are called: the template's name.
QString baseName(const PreparedReport& report) {
    // completeBaseName drops only the last suffix, so "aylik.rapor.tpl" gives "aylik.rapor". An
    // empty name gives "Rapor".
    const QString base = QFileInfo(report.name).completeBaseName();
    return base.isEmpty() ? QStringLiteral("Rapor") : base;
}

// QPageSize is given the portrait dimensions plus an orientation. A 297×210 mm page becomes
// 210×297 marked Landscape. There are no margins because the printer is set to full page.
QPageLayout layoutOf(const PreparedPage& page) {
    const bool landscape = page.size.width() > page.size.height();
    return QPageLayout(
        QPageSize(landscape ? page.size.transposed() : page.size, QPageSize::Millimeter),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace

// Returns false when there are no pages, when the dialog is cancelled or when painting cannot
// begin; otherwise it returns QPainter::end's result.
bool printReport(const PreparedReport& report, QWidget* parent) {
    if (report.pages.empty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(report.name);
    printer.setPageLayout(layoutOf(report.pages.front()));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    dialog.setMinMax(1, int(report.pages.size()));
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog counts pages from 1 and pages[] from 0, hence i - 1. A chosen range is capped at
    // the page count: 3..99 on a 10-page report prints 3..10.
    int from = 1, to = int(report.pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        from = printer.fromPage(), to = std::min(to, printer.toPage());
    BusyCursor busy;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int i = from; i <= to; ++i) {
        // The first page's layout was set before begin(). Each later page sets its own layout
        // before newPage(), so a report that mixes portrait and landscape prints each page its own
        // way.
        if (i > from) {
            printer.setPageLayout(layoutOf(report.pages[size_t(i - 1)]));
            printer.newPage();
        }
        // Dots per inch become pixels per millimetre; 1200 dpi gives about 47.2.
        paintPage(painter, report.pages[size_t(i - 1)], printer.resolution() / 25.4);
    }
    return painter.end();
}

ReportPreview::ReportPreview(PreparedReport report, QWidget* parent)
    : QDialog(parent),
      report_(std::move(report)),
      settingsFolder_(QCoreApplication::applicationDirPath() + QStringLiteral("/Ayarlar")) {
    buildUi();
    showPreparedPages(true);
}

ReportPreview::ReportPreview(std::unique_ptr<ReportRun> run, QWidget* parent)
    : QDialog(parent),
      run_(std::move(run)),
      settingsFolder_(QCoreApplication::applicationDirPath() + QStringLiteral("/Ayarlar")) {
    // The outputs stay disabled until endPreparing sets complete_.
    complete_ = false;
    buildUi();
    progress_->show();
    stop_->show();
    enableOutputs();
    showPreparedPages(true);
    // A timer, not a posted call: the views' own deferred layouts and repaints take their
    // turns between slices instead of waiting for the whole report.
    connect(&slices_, &QTimer::timeout, this, &ReportPreview::prepareMore);
    // A run that is already done skips the timer and hands over its pages at once.
    if (run_->isDone())
        endPreparing();
    else
        slices_.start(0);
}

ReportPreview::~ReportPreview() = default;

// While a run exists its report is the one shown, and only its first finishedPages() pages are
// listed.
const PreparedReport& ReportPreview::report() const { return run_ ? run_->report() : report_; }

// On each timer tick the run lays out for about 40 ms. A TemplateError keeps its message in
// failure_, keeps the pages finished so far and closes the dialog with reject().
void ReportPreview::prepareMore() {
    if (!run_) return;
    try {
        if (run_->layOut(kLayoutSlice)) {
            endPreparing();
            return;
        }
    } catch (const TemplateError& e) {  // the command that opened the preview says it
        failure_ = e.message();
        stopPreparing();
        reject();
        return;
    }
    // progress() is scaled onto the bar's 0..1000 range; 0.25 becomes 250, which the bar shows as
    // 25%.
    progress_->setValue(int(run_->progress() * progress_->maximum()));
    showPreparedPages(false);
}

// The pages finished so far join the page list; the first shows as soon as it is there.
// `anew`: other pages than those shown before.
void ReportPreview::showPreparedPages(bool anew) {
    const int pages = run_ ? run_->finishedPages() : int(report_.pages.size());
    // With anew, or before any page has arrived, before is 0 and the first page is shown. Once the
    // run is gone, the current page is shown again so its message drops the " …". Otherwise only
    // the message changes, so the page being read is not re-rendered on every slice.
    const int before = anew ? 0 : shownPages_;
    shownPages_ = pages;
    thumbnailModel_->setPages(&report(), pages, !anew);
    pageBox_->setRange(1, std::max(1, pages));
    pageCountLabel_->setText(
        QStringLiteral(" / %1%2 ").arg(pages).arg(run_ ? QStringLiteral(" …") : QString()));
    if (before == 0 || !run_)
        showPage(before == 0 ? 0 : page_);  // once done, every page has its count
    else
        setMessage(pageMessage());
}

QString ReportPreview::pageMessage() const {
    if (pageCount() == 0)
        return run_ ? QStringLiteral("Rapor hazırlanıyor...")
                    : QStringLiteral("Raporda sayfa yok.");
    return QStringLiteral("Sayfa %1 / %2%3")
        .arg(page_ + 1)
        .arg(pageCount())
        .arg(run_ ? QStringLiteral(" …") : QString());
}

// takeReport must come before run_.reset(), because the pages still belong to the run. complete_
// must be set before enableOutputs reads it.
void ReportPreview::endPreparing() {
    slices_.stop();
    report_ = run_->takeReport();
    run_.reset();
    complete_ = true;
    progress_->hide();
    stop_->hide();
    enableOutputs();
    showPreparedPages(false);
}

void ReportPreview::stopPreparing() {
    if (!run_) return;
    slices_.stop();
    // The finished count is read before the pages are taken. Any page past that count is dropped,
    // so only finished pages remain.
    const int finished = run_->finishedPages();
    report_ = run_->takeReport();
    run_.reset();  // the sources stand where they stood and may be re-read again
    report_.pages.resize(size_t(finished));
    progress_->hide();
    stop_->hide();
    enableOutputs();
    showPreparedPages(false);
    setMessage(QStringLiteral("Rapor hazırlanması durduruldu: %1 sayfa hazır, rapor eksik.")
                   .arg(finished));
}

void ReportPreview::enableOutputs() {
    for (QWidget* w : outputs_) w->setEnabled(complete_);
    for (QAction* a : outputActions_) a->setEnabled(complete_);
    // Opening a file would replace report_, so it waits until no run owns the pages.
    openAction_->setEnabled(!run_);
}

void ReportPreview::buildUi() {
    const QString name = report().name;
    setWindowTitle(name.isEmpty() ? QStringLiteral("Önizleme")
                                  : QStringLiteral("Önizleme - %1").arg(name));
    setModal(true);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is added to the dialog as well as the toolbar, so its shortcut works wherever
    // the focus is in the window.
    auto add = [&](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    QAction* print = add(QStringLiteral("print"), QStringLiteral("Yazdır"), QKeySequence::Print,
                         [this] { printReport(report_, this); });
    openAction_ = add(QStringLiteral("open"), QStringLiteral("Aç"), QKeySequence::Open,
                      [this] { chooseOpen(); });
    // These actions, together with the export button in outputs_, are the controls that
    // enableOutputs switches with complete_.
    outputActions_ = {print, add(QStringLiteral("save"), QStringLiteral("Kaydet"),
                                 QKeySequence::Save, [this] { chooseSave(); })};
    auto* exportMenu = new QMenu(this);
    for (const ExportFormatInfo& f : exportFormats())
        exportMenu->addAction(f.caption, this, [this, format = f.format] { chooseExport(format); });
    exportMenu->addSeparator();
    exportMenu->addAction(QStringLiteral("E-posta ile Gönder..."), this, [this] { chooseMail(); })
        ->setObjectName(QStringLiteral("mail"));
    auto* exportButton = new QToolButton(bar);
    exportButton->setText(QStringLiteral("Dışa Aktar"));
    exportButton->setObjectName(QStringLiteral("export"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(exportButton);
    outputs_.push_back(exportButton);
    bar->addSeparator();
    add(QStringLiteral("first"), QStringLiteral("İlk"), QKeySequence(Qt::CTRL | Qt::Key_Home),
        [this] { showPage(0); });
    add(QStringLiteral("previous"), QStringLiteral("Önceki"), QKeySequence(Qt::Key_PageUp),
        [this] { showPage(page_ - 1); });
    pageBox_ = new QSpinBox(bar);
    pageBox_->setRange(1, std::max(1, pageCount()));
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    bar->addWidget(pageBox_);
    pageCountLabel_ = new QLabel(QStringLiteral(" / %1 ").arg(pageCount()), bar);
    bar->addWidget(pageCountLabel_);
    add(QStringLiteral("next"), QStringLiteral("Sonraki"), QKeySequence(Qt::Key_PageDown),
        [this] { showPage(page_ + 1); });
    add(QStringLiteral("last"), QStringLiteral("Son"), QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { showPage(pageCount() - 1); });
    bar->addSeparator();
    zoomBox_ = new QComboBox(bar);
    // Each item carries its factor as data: 50..300% as 0.5..3.0, -1 for page width and -2 for
    // whole page. Index 2 is 100%.
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        zoomBox_->addItem(QStringLiteral("%%1").arg(percent), percent / 100.0);
    zoomBox_->addItem(QStringLiteral("Sayfa Genişliği"), -1.0);
    zoomBox_->addItem(QStringLiteral("Tam Sayfa"), -2.0);
    zoomBox_->setCurrentIndex(2);
    // activated fires even when the same item is picked again, so a fit is recomputed on demand;
    // it is not recomputed on resize. Pixels per mm are dpi / 25.4, and room is the viewport less
    // 24 px each way. At 96 dpi an A4 width of 210 mm is about 794 px, so an 818 px viewport gives
    // byWidth ≈ 1.0. Whole page takes the smaller of the two factors. With no pages, a fit falls
    // back to 1.0.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        const double z = zoomBox_->itemData(index).toDouble();
        if (z > 0 || pageCount() == 0) {
            setZoom(z > 0 ? z : 1.0);
            return;
        }
        const QSizeF mm = report().pages[size_t(page_)].size;
        const double k = screenDpi() / 25.4;
        const QSize room = scroll_->viewport()->size() - QSize(24, 24);
        const double byWidth = room.width() / (mm.width() * k),
                     byHeight = room.height() / (mm.height() * k);
        setZoom(z == -1.0 ? byWidth : std::min(byWidth, byHeight));
    });
    bar->addWidget(zoomBox_);
    bar->addSeparator();
    findEdit_ = new QLineEdit(bar);
    findEdit_->setPlaceholderText(QStringLiteral("Aranacak metin"));
    findEdit_->setMaximumWidth(180);
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] { find(findEdit_->text()); });
    bar->addWidget(findEdit_);
    add(QStringLiteral("find"), QStringLiteral("Bul"), QKeySequence(Qt::Key_F3),
        [this] { find(findEdit_->text()); });
    bar->addSeparator();
    add(QStringLiteral("close"), QStringLiteral("Kapat"), QKeySequence(Qt::Key_Escape),
        [this] { accept(); });

    thumbnailModel_ = new PageThumbnails(this);
    thumbnails_ = new QListView(this);
    thumbnails_->setModel(thumbnailModel_);
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setUniformItemSizes(true);  // a long report is not measured page by page
    thumbnails_->setIconSize(QSize(110, 150));
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setMaximumWidth(160);
    // showPage blocks this selection model's signals while it moves the selection, so choosing a
    // thumbnail does not come back here.
    connect(thumbnails_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) showPage(current.row());
            });

    canvas_ = new QLabel;
    canvas_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* split = new QSplitter(this);
    split->addWidget(thumbnails_);
    split->addWidget(scroll_);
    split->setStretchFactor(1, 1);

    status_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    // A range of 0..1000 lets progress() move the bar in tenths of a percent. The fixed width fits
    // the longest label plus 40 px, so the bar does not change width.
    progress_->setRange(0, 1000);
    progress_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("Hazırlanıyor 100%")) +
                             40);
    progress_->setFormat(QStringLiteral("Hazırlanıyor %p%"));
    progress_->hide();
    stop_ = new QPushButton(QStringLiteral("Durdur"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    stop_->hide();
    connect(stop_, &QPushButton::clicked, this, &ReportPreview::stopPreparing);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(progress_);
    statusRow->addWidget(stop_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addLayout(statusRow);
    ui::fitToWorkArea(this);  // an A4 page at 100 % beside the thumbnails
}

// Falls back to 96 when the widget reports no positive DPI.
double ReportPreview::screenDpi() const { return logicalDpiX() > 0 ? logicalDpiX() : 96; }

void ReportPreview::showPage(int page) {
    if (pageCount() == 0) {
        canvas_->clear();
        setMessage(pageMessage());
        return;
    }
    // Clamping turns "previous" on the first page and "next" on the last page into a re-render of
    // the same page.
    page_ = std::clamp(page, 0, pageCount() - 1);
    {
        const QSignalBlocker a(pageBox_), b(thumbnails_->selectionModel());
        pageBox_->setValue(page_ + 1);
        thumbnails_->setCurrentIndex(thumbnailModel_->index(page_));
        thumbnails_->scrollTo(thumbnailModel_->index(page_));
    }
    renderCurrent();
    setMessage(pageMessage());
}

void ReportPreview::setZoom(double zoom) {
    // Keeps zoom between 10% and 800%, so a fit on a tiny viewport still gives at least 0.1.
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    renderCurrent();
}

void ReportPreview::renderCurrent() {
    if (pageCount() == 0) return;
    const double ratio = devicePixelRatioF();
    // The page is rendered at the device's own pixel density and then tagged with that ratio, so
    // the label draws it at its logical size. For example, 96 dpi at 125% zoom and ratio 2 renders
    // at 240 dpi.
    QImage image =
        renderPage(report().pages[size_t(page_)], screenDpi() * zoom_ * ratio, highlight_);
    image.setDevicePixelRatio(ratio);
    canvas_->setPixmap(QPixmap::fromImage(image));
}

void ReportPreview::setMessage(const QString& text) {
    // message_ is kept so that sendByMail can show the same text in its confirmation.
    message_ = text;
    status_->setText(text);
}

bool ReportPreview::find(const QString& text) {
    if (text.isEmpty() || pageCount() == 0) return false;
    const QString wanted = foldName(text);
    // A different text, compared after foldName, restarts the search on the current page before
    // its first item. The same text again continues after the last hit.
    if (wanted != foldName(highlight_)) foundPage_ = page_, foundItem_ = -1;
    highlight_ = text;
    // from just after the last hit, round the whole report once
    const int pages = pageCount();
    // Step 0 scans the rest of the start page, and the middle steps wrap to the other pages. Step
    // == pages comes back to the start page from item 0, so hits above the last one are found too.
    // With 3 pages and foundPage_ 1, the order is 1, 2, 0, 1. Only Text and RichText items are
    // searched.
    for (int step = 0; step <= pages; ++step) {
        const int p = (foundPage_ + step) % pages;
        const PreparedPage& onPage = report().pages[size_t(p)];
        for (int i = step == 0 ? foundItem_ + 1 : 0; i < onPage.itemCount(); ++i) {
            if ((onPage.kind(i) == ObjectKind::Text || onPage.kind(i) == ObjectKind::RichText) &&
                foldName(onPage.text(i).toString()).contains(wanted)) {
                foundPage_ = p, foundItem_ = i;
                showPage(p);
                return true;
            }
        }
    }
    // The page is rendered again even when nothing was found, because highlight_ has already
    // changed to the new text.
    foundItem_ = -1;
    renderCurrent();
    setMessage(QStringLiteral("\"%1\" bulunamadı.").arg(text));
    return false;
}

bool ReportPreview::exportTo(ExportFormat format, const QString& path) {
    try {
        BusyCursor busy;
        // The maximum is at least 1, so a report without pages still gives a valid range. The
        // empty cancel text means the dialog has no cancel button, and it appears only after 400
        // ms.
        QProgressDialog progress(
            QStringLiteral("Dışa aktarılıyor: %1").arg(QFileInfo(path).fileName()), QString(), 0,
            std::max(1, pageCount()), this);
        progress.setWindowTitle(QStringLiteral("Dışa Aktar"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(400);
        const QStringList files =
            exportReport(report_, format, path, [&](int done, int) { progress.setValue(done); });
        setMessage(files.size() == 1 ? QStringLiteral("Dosya yazıldı: %1").arg(files.front())
                                     : QStringLiteral("%1 dosya yazıldı.").arg(files.size()));
        return true;
    } catch (const ExportError& e) {
        ui::showError(this, e.message());
        return false;
    }
}

bool ReportPreview::sendByMail(const QString& server, MailMessage message, quint16 port) {
    // The attachment is a PDF built in memory and named after the template. The busy cursor covers
    // only building it, not waiting for the server.
    message.attachmentName = baseName(report_) + QStringLiteral(".pdf");
    {
        BusyCursor busy;
        message.attachment = pdfBytes(report_);
    }
    // A range of 0..0 shows a busy bar, since the number of SMTP steps is not known. Cancel asks
    // the client to stop, and the client then reports through finished.
    QProgressDialog progress(QStringLiteral("E-posta gönderiliyor..."), QStringLiteral("İptal"), 0,
                             0, this);
    progress.setWindowTitle(QStringLiteral("E-posta ile Gönder"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setValue(0);
    SmtpClient client;
    QString error;
    QEventLoop loop;
    connect(&client, &SmtpClient::stepChanged, &progress, &QProgressDialog::setLabelText);
    connect(&progress, &QProgressDialog::canceled, &client, &SmtpClient::cancel);
    connect(&client, &SmtpClient::finished, &loop, [&](const QString& e) {
        error = e;
        loop.quit();
    });
    client.send(server, port, message);
    // The local loop is entered only while the client is still sending. If finished had already
    // been emitted inside send(), its quit() would have come before exec() and the loop would
    // never end.
    if (client.isSending()) loop.exec();
    progress.reset();
    // finished passes an empty text on success, and anything else is shown as the error.
    if (!error.isEmpty()) {
        ui::showError(this, error);
        return false;
    }
    setMessage(QStringLiteral("E-posta gönderildi: %1").arg(mailRecipients(message).join(", ")));
    ui::inform(this, message_);
    return true;
}

void ReportPreview::chooseMail() {
    MailDialog dialog(settingsFolder_, baseName(report_), this);
    if (dialog.exec() == QDialog::Accepted) sendByMail(dialog.server(), dialog.message());
}

bool ReportPreview::savePrepared(const QString& path) {
    // QSaveFile writes a temporary file and commit() replaces the target only when everything
    // succeeded. A failed save leaves any earlier file as it was, and failing to open and failing
    // to commit give the same message.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        report_.save(file);
        if (file.commit()) {
            setMessage(QStringLiteral("Dosya yazıldı: %1").arg(path));
            return true;
        }
    }
    ui::showError(this, QStringLiteral("Dosya yazılamadı: %1").arg(path));
    return false;
}

bool ReportPreview::openPrepared(const QString& path) {
    QFile file(path);
    // The file is loaded into a local report, so a file that cannot be read leaves the shown
    // report in place. A loaded file counts as complete, its old highlight is cleared and the view
    // returns to its first page.
    PreparedReport read;
    if (!file.open(QIODevice::ReadOnly) || !read.load(file)) {
        ui::showError(this, QStringLiteral("Dosya hazır rapor olarak açılamadı: %1").arg(path));
        return false;
    }
    report_ = std::move(read);
    complete_ = true;
    enableOutputs();
    highlight_.clear();
    showPreparedPages(true);
    return true;
}

void ReportPreview::chooseExport(ExportFormat format) {
    const auto& formats = exportFormats();
    const auto info = std::find_if(formats.begin(), formats.end(),
                                   [&](const auto& f) { return f.format == format; });
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name is the documents folder plus the template's name and the format's suffix:
    // a template "ekstre" exported as xlsx suggests ".../ekstre.xlsx".
    QString path = ui::messages().exportFileName(
        this, QStringLiteral("Dışa Aktar"), folder + u'/' + baseName(report_) + u'.' + info->suffix,
        QStringLiteral("%1 (*.%2)").arg(info->caption, info->suffix));
    if (path.isEmpty()) return;
    // A name typed without an extension gets the chosen format's suffix, so the written file
    // carries it.
    if (QFileInfo(path).suffix().isEmpty()) path += u'.' + info->suffix;
    exportTo(format, path);
}

void ReportPreview::chooseSave() {
    QString path = ui::messages().saveFileName(
        this, QStringLiteral("Kaydet"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), kPreparedFilter);
    if (path.isEmpty()) return;
    // A name without an extension gets ".orp", which matches the filter that chooseOpen lists.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".orp");
    savePrepared(path);
}

void ReportPreview::chooseOpen() {
    const QString path = ui::messages().openFileName(
        this, QStringLiteral("Aç"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), kPreparedFilter);
    // A cancelled dialog returns an empty path and leaves the shown report untouched.
    if (!path.isEmpty()) openPrepared(path);
}

}  // namespace ortelan::reports
