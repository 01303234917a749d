#include "TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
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
