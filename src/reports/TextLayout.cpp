#include "TextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace ortelan::reports {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kLayoutDpi = 1200;
constexpr double kPxPerMm = kLayoutDpi / kMmPerInch;

// Texts are laid out at a printer's resolution, whatever they are drawn on.
const QImage& layoutDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dpm = int(std::lround(kLayoutDpi / kMmPerInch * 1000));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return device;
}

}  // namespace

double textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font, const_cast<QImage*>(&layoutDevice())).horizontalAdvance(text) /
           kPxPerMm;
}

double measureTextHeight(const QFont& font, double width, const QString& text) {
    return WrappedText(font, width, text).height() + 0.6;
}

WrappedText::WrappedText(const QFont& font, double width, const QString& text) : flow_(text) {
    flow_.replace(u'\n', QChar::LineSeparator);
    QPaintDevice* device = const_cast<QImage*>(&layoutDevice());
    lineHeight_ = QFontMetricsF(font, device).lineSpacing() / kPxPerMm;
    QTextLayout layout(flow_, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, width - 2 * kTextInset) * kPxPerMm);
        starts_.push_back(line.textStart());
    }
    layout.endLayout();
}

std::unique_ptr<QTextDocument> richTextDocument(const QString& markup, const QFont& font,
                                                double width, QPaintDevice* device,
                                                double dotsPerMm) {
    if (!device) device = const_cast<QImage*>(&layoutDevice()), dotsPerMm = kPxPerMm;
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(device);
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    document->setHtml(markup);
    document->setTextWidth(std::max(0.0, width - 2 * kTextInset) * dotsPerMm);
    return document;
}

double richTextHeight(const QFont& font, double width, const QString& markup) {
    return richTextDocument(markup, font, width)->size().height() / kPxPerMm + 0.6;
}

QString richTextPlain(const QString& markup) {
    QTextDocument document;
    document.setHtml(markup);
    return document.toPlainText();
}

QString WrappedText::line(int i) const {
    QString s = text(i, i + 1);
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

QString WrappedText::text(int from, int to) const {
    const int begin = from < lineCount() ? starts_[size_t(from)] : int(flow_.size());
    const int end = to < lineCount() ? starts_[size_t(to)] : int(flow_.size());
    return flow_.mid(begin, end - begin).replace(QChar::LineSeparator, u'\n');
}

}  // namespace ortelan::reports
