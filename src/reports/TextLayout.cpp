/*
 * Measures and breaks report text the same way for the layout engine, the renderer and the
 * designer. Every measurement goes through one 1×1 image set to 1200 dots per inch, so millimetre
 * sizes do not depend on the device that draws later. WrappedText fixes the line starts once.
 * fitText() uses those measurements to shrink a font and to decide on wrapping. sampleText() and
 * overflowingSample() build a widest-case text from a template object and test it with fitText().
 */
#include "TextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "AmountInWords.h"
#include "BandTree.h"

namespace ortelan::reports {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kLayoutDpi = 1200;
constexpr double kPxPerMm = kLayoutDpi / kMmPerInch;
constexpr QChar kWordBreak{0x200B};  // zero width space: a break the printed text never shows

// Texts are laid out at a printer's resolution, whatever they are drawn on.
const QImage& layoutDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 1200 / 25.4 × 1000 ≈ 47244.09 dots per metre, rounded to 47244, which is the resolution
        // kPxPerMm converts by.
        const int dpm = int(std::lround(kLayoutDpi / kMmPerInch * 1000));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return device;
}

bool isDateFormat(const QString& format) {
    return format.contains(u'd') || format.contains(u'M') || format.contains(u'y');
}

QString dateSample(const QString& format) {
    // the longest month name and two-digit day and hour
    const QDateTime widest(QDate(2024, 8, 28), QTime(23, 58));
    return QLocale(QLocale::Turkish).toString(widest, format);
}

// The checks run in a fixed order. A FormatDateTime call samples its own format; a FormatFloat
// call gives the amount; next comes the object's format, as a date or an amount; only then does
// the longest quoted literal win. For example, IIF(<x> > 0,'BORÇLU','ALACAKLI') gives "ALACAKLI".
QString expressionSample(const QString& expression, const ReportObject& o, BandKind band) {
    static const QRegularExpression dateCall(
        QStringLiteral("FormatDateTime\\(\\s*['\"]([^'\"]*)['\"]"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    // rates and quantities are not amounts
    const QString number = expression.contains(QStringLiteral("ORAN"), Qt::CaseInsensitive)
                               ? QStringLiteral("99,99")
                           : expression.contains(QStringLiteral("MIKTAR"), Qt::CaseInsensitive)
                               ? QStringLiteral("9.999.999,99")
                           : band == BandKind::Data ? QStringLiteral("-99.999.999,99")
                                                    : QStringLiteral("-999.999.999,99");
    if (const auto call = dateCall.match(expression); call.hasMatch())
        return dateSample(call.captured(1));
    if (expression.contains(QStringLiteral("FormatFloat"), Qt::CaseInsensitive)) return number;
    if (!o.format.isEmpty()) return isDateFormat(o.format) ? dateSample(o.format) : number;
    QString longest;
    for (auto m = quoted.globalMatch(expression); m.hasNext();) {
        const QString text = m.next().captured(1);
        if (text.size() > longest.size()) longest = text;
    }
    return longest;
}

}  // namespace

QString sampleText(const ReportObject& o, BandKind band) {
    QString sample;
    for (const TextPiece& piece : textPieces(o.text))
        sample += piece.expression ? expressionSample(piece.text, o, band) : piece.text;
    return sample;
}

QString overflowingSample(const ReportObject& o, BandKind band) {
    if (o.kind != ObjectKind::Text || o.shrink) return {};  // shrinking is meant there
    const QString sample = sampleText(o, band).trimmed();
    if (sample.isEmpty()) return {};
    const FittedText fit =
        fitText(sample, o.font,
                {QSizeF(o.w, o.h), o.wrap || o.stretch, o.stretch, looksLikeNumber(sample)});
    // Whole means fitText() kept the object's font and forced no wrap; either change means the
    // sample overflows.
    const bool whole = fit.font == o.font && fit.wrap == (o.wrap || o.stretch);
    return whole ? QString() : sample;
}

double textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font, const_cast<QImage*>(&layoutDevice())).horizontalAdvance(text) /
           kPxPerMm;
}

double measureTextHeight(const QFont& font, double width, const QString& text) {
    return WrappedText(font, width, text).height() + 0.6;
}

WrappedText::WrappedText(const QFont& font, double width, const QString& text) : flow_(text) {
    flow_.replace(u'\n', QChar::LineSeparator);
    const std::vector<qsizetype> breaks = amountWordBreaks(flow_);
    // Inserting from the last position backwards keeps every earlier position valid, since an
    // insert only shifts what follows it.
    for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) flow_.insert(*at, kWordBreak);
    QPaintDevice* device = const_cast<QImage*>(&layoutDevice());
    lineHeight_ = QFontMetricsF(font, device).lineSpacing() / kPxPerMm;
    QTextLayout layout(flow_, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line gets the box width less the inset on both sides, in device pixels: a 50 mm box
        // leaves 48.8 mm, about 2305 px.
        line.setLineWidth(std::max(0.0, width - 2 * kTextInset) * kPxPerMm);
        starts_.push_back(line.textStart());
    }
    layout.endLayout();
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Line, flow_);
    // A line start that falls inside a word, is not after a space or an inserted break and is not
    // on a break itself, means a word was cut. The first such start ends the search.
    for (size_t i = 1; i < starts_.size() && !breaksWord_; ++i) {
        const int start = starts_[i];
        boundaries.setPosition(start);
        const QChar before = flow_[start - 1];
        breaksWord_ = !boundaries.isAtBoundary() && !before.isSpace() && before != kWordBreak &&
                      flow_[start] != kWordBreak;
    }
}

std::unique_ptr<QTextDocument> richTextDocument(const QString& markup, const QFont& font,
                                                double width, QPaintDevice* device,
                                                double dotsPerMm) {
    // With no device given, both the device and its resolution fall back to the layout's, whatever
    // dotsPerMm said.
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

// Trailing whitespace is dropped, including the space a wrap leaves and a newline that ended the
// line.
QString WrappedText::line(int i) const {
    QString s = text(i, i + 1);
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

QString WrappedText::text(int from, int to) const {
    const int begin = from < lineCount() ? starts_[size_t(from)] : int(flow_.size());
    const int end = to < lineCount() ? starts_[size_t(to)] : int(flow_.size());
    return flow_.mid(begin, end - begin).replace(QChar::LineSeparator, u'\n').remove(kWordBreak);
}

FittedText fitText(const QString& text, const QFont& font, const TextRoom& room) {
    const bool wraps = room.wrap && !room.number;
    FittedText fit{font, wraps, room.box.height()};
    // Without a wrap, the one-line width is checked against the box less 1.2 mm of insets. With a
    // wrap, no word may be cut and, unless the box grows, the lines must fit its height. The 1e-6
    // absorbs rounding.
    const auto fits = [&] {
        if (!wraps) return textWidth(fit.font, text) <= room.box.width() - 2 * kTextInset + 1e-6;
        const WrappedText lines(fit.font, room.box.width(), text);
        return !lines.breaksWord() && (room.grow || lines.height() <= room.box.height() + 1e-6);
    };
    bool whole = fits();
    // Shrinks in 0.25 pt steps, clamped at kSmallestPointSize, so a 10 pt text that first fits at
    // 9.5 pt takes two steps.
    while (!whole && fit.font.pointSizeF() > kSmallestPointSize) {
        fit.font.setPointSizeF(std::max(kSmallestPointSize, fit.font.pointSizeF() - 0.25));
        whole = fits();
    }
    // fit.height changes only where the text wraps and either grows or failed to fit, and even
    // then it never drops below the box height.
    fit.wrap = wraps || !whole;
    if (fit.wrap && (room.grow || !whole))
        fit.height = std::max(fit.height, measureTextHeight(fit.font, room.box.width(), text));
    return fit;
}

bool looksLikeNumber(const QString& text) {
    // Accepts an optional sign (plus, hyphen or U+2212 minus), a digit, then only digits, dots and
    // commas. "-99.999.999,99" matches; "12 kg" does not.
    static const QRegularExpression number(QStringLiteral("^[-+\\x{2212}]?\\d[\\d.,]*$"));
    return number.match(text.trimmed()).hasMatch();
}

}  // namespace ortelan::reports
