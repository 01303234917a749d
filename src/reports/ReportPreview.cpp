#include "ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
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
#include "PageRenderer.h"
#include "ui/GridScreen.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

namespace {

const QString kPreparedFilter = QStringLiteral("Hazır Rapor (*.orp)");

// Busy cursor for the length of an export or a print.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QPageLayout layoutOf(const PreparedPage& page) {
    const bool landscape = page.size.width() > page.size.height();
    return QPageLayout(
        QPageSize(landscape ? page.size.transposed() : page.size, QPageSize::Millimeter),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace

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
    int from = 1, to = int(report.pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        from = printer.fromPage(), to = std::min(to, printer.toPage());
    BusyCursor busy;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            printer.setPageLayout(layoutOf(report.pages[size_t(i - 1)]));
            printer.newPage();
        }
        paintPage(painter, report.pages[size_t(i - 1)], printer.resolution() / 25.4);
    }
    return painter.end();
}

ReportPreview::ReportPreview(PreparedReport report, QWidget* parent)
    : QDialog(parent), report_(std::move(report)) {
    setWindowTitle(report_.name.isEmpty() ? QStringLiteral("Önizleme")
                                          : QStringLiteral("Önizleme - %1").arg(report_.name));
    setModal(true);
    buildUi();
    ui::fitToWorkArea(this);  // an A4 page at 100 % beside the thumbnails
    fillThumbnails();
    showPage(0);
}

void ReportPreview::buildUi() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    add(QStringLiteral("print"), QStringLiteral("Yazdır"), QKeySequence::Print,
        [this] { printReport(report_, this); });
    add(QStringLiteral("open"), QStringLiteral("Aç"), QKeySequence::Open, [this] { chooseOpen(); });
    add(QStringLiteral("save"), QStringLiteral("Kaydet"), QKeySequence::Save,
        [this] { chooseSave(); });
    auto* exportMenu = new QMenu(this);
    for (const ExportFormatInfo& f : exportFormats())
        exportMenu->addAction(f.caption, this, [this, format = f.format] { chooseExport(format); });
    auto* exportButton = new QToolButton(bar);
    exportButton->setText(QStringLiteral("Dışa Aktar"));
    exportButton->setObjectName(QStringLiteral("export"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(exportButton);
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
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        zoomBox_->addItem(QStringLiteral("%%1").arg(percent), percent / 100.0);
    zoomBox_->addItem(QStringLiteral("Sayfa Genişliği"), -1.0);
    zoomBox_->addItem(QStringLiteral("Tam Sayfa"), -2.0);
    zoomBox_->setCurrentIndex(2);
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        const double z = zoomBox_->itemData(index).toDouble();
        if (z > 0 || pageCount() == 0) {
            setZoom(z > 0 ? z : 1.0);
            return;
        }
        const QSizeF mm = report_.pages[size_t(page_)].size;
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

    thumbnails_ = new QListWidget(this);
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setIconSize(QSize(110, 150));
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setMaximumWidth(160);
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) showPage(row);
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(status_);
}

double ReportPreview::screenDpi() const { return logicalDpiX() > 0 ? logicalDpiX() : 96; }

void ReportPreview::fillThumbnails() {
    const QSignalBlocker block(thumbnails_);
    thumbnails_->clear();
    for (int i = 0; i < pageCount(); ++i) {
        const QImage image = renderPage(report_.pages[size_t(i)], 18);
        thumbnails_->addItem(
            new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(i + 1)));
    }
    pageBox_->setRange(1, std::max(1, pageCount()));
    pageCountLabel_->setText(QStringLiteral(" / %1 ").arg(pageCount()));
}

void ReportPreview::showPage(int page) {
    if (pageCount() == 0) {
        canvas_->clear();
        setMessage(QStringLiteral("Raporda sayfa yok."));
        return;
    }
    page_ = std::clamp(page, 0, pageCount() - 1);
    {
        const QSignalBlocker a(pageBox_), b(thumbnails_);
        pageBox_->setValue(page_ + 1);
        thumbnails_->setCurrentRow(page_);
    }
    renderCurrent();
    setMessage(QStringLiteral("Sayfa %1 / %2").arg(page_ + 1).arg(pageCount()));
}

void ReportPreview::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    renderCurrent();
}

void ReportPreview::renderCurrent() {
    if (pageCount() == 0) return;
    const double ratio = devicePixelRatioF();
    QImage image =
        renderPage(report_.pages[size_t(page_)], screenDpi() * zoom_ * ratio, highlight_);
    image.setDevicePixelRatio(ratio);
    canvas_->setPixmap(QPixmap::fromImage(image));
}

void ReportPreview::setMessage(const QString& text) {
    message_ = text;
    status_->setText(text);
}

bool ReportPreview::find(const QString& text) {
    if (text.isEmpty() || pageCount() == 0) return false;
    const QString wanted = foldName(text);
    if (wanted != foldName(highlight_)) foundPage_ = page_, foundItem_ = -1;
    highlight_ = text;
    // from just after the last hit, round the whole report once
    const int pages = pageCount();
    for (int step = 0; step <= pages; ++step) {
        const int p = (foundPage_ + step) % pages;
        const auto& items = report_.pages[size_t(p)].items;
        for (int i = step == 0 ? foundItem_ + 1 : 0; i < int(items.size()); ++i) {
            if (items[size_t(i)].kind == ObjectKind::Text &&
                foldName(items[size_t(i)].text).contains(wanted)) {
                foundPage_ = p, foundItem_ = i;
                showPage(p);
                return true;
            }
        }
    }
    foundItem_ = -1;
    renderCurrent();
    setMessage(QStringLiteral("\"%1\" bulunamadı.").arg(text));
    return false;
}

bool ReportPreview::exportTo(ExportFormat format, const QString& path) {
    try {
        BusyCursor busy;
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

bool ReportPreview::savePrepared(const QString& path) {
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
    PreparedReport read;
    if (!file.open(QIODevice::ReadOnly) || !read.load(file)) {
        ui::showError(this, QStringLiteral("Dosya hazır rapor olarak açılamadı: %1").arg(path));
        return false;
    }
    report_ = std::move(read);
    highlight_.clear();
    fillThumbnails();
    showPage(0);
    return true;
}

void ReportPreview::chooseExport(ExportFormat format) {
    const auto& formats = exportFormats();
    const auto info = std::find_if(formats.begin(), formats.end(),
                                   [&](const auto& f) { return f.format == format; });
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString base = QFileInfo(report_.name).completeBaseName();
    QString path = ui::messages().saveFileName(
        this, QStringLiteral("Dışa Aktar"),
        folder + u'/' + (base.isEmpty() ? QStringLiteral("Rapor") : base) + u'.' + info->suffix,
        QStringLiteral("%1 (*.%2)").arg(info->caption, info->suffix));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += u'.' + info->suffix;
    exportTo(format, path);
}

void ReportPreview::chooseSave() {
    QString path = ui::messages().saveFileName(
        this, QStringLiteral("Kaydet"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), kPreparedFilter);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".orp");
    savePrepared(path);
}

void ReportPreview::chooseOpen() {
    const QString path = ui::messages().openFileName(
        this, QStringLiteral("Aç"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), kPreparedFilter);
    if (!path.isEmpty()) openPrepared(path);
}

}  // namespace ortelan::reports
