#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "ReportTemplate.h"

class QPaintDevice;
class QTextDocument;

namespace ortelan::reports {

// Millimetres between a text box's left and right edges and its text.
constexpr double kTextInset = 0.6;

// The smallest point size a text shrinks to before it wraps instead.
constexpr double kSmallestPointSize = 4;

// How wide a text is on one line, in millimetres, measured as the layout measures.
double textWidth(const QFont& font, const QString& text);

// How tall a wrapped text of this font is in a box `width` millimetres wide, with a little
// air under its last line.
double measureTextHeight(const QFont& font, double width, const QString& text);

// The lines a wrapped text prints as in a box `width` millimetres wide. The engine measures
// and splits with it and the renderer draws these very lines, one by one, on any device:
// a printer or PDF writer whose fonts measure a little wider than the layout's must not
// wrap a line again and print more lines than the band was made tall for.
// A rich text (HTML: b, i, u, font, span styles, p align, br, lists, tables) as a document
// laid out `width` millimetres wide in `font` for `device`, whose resolution is `dotsPerMm`;
// the layout's own device when none is given.
std::unique_ptr<QTextDocument> richTextDocument(const QString& markup, const QFont& font,
                                                double width, QPaintDevice* device = nullptr,
                                                double dotsPerMm = 0);
// How tall a rich text is, in millimetres, as the layout measures it.
double richTextHeight(const QFont& font, double width, const QString& markup);
QString richTextPlain(const QString& markup);

class WrappedText {
  public:
    WrappedText(const QFont& font, double width, const QString& text);

    int lineCount() const { return int(starts_.size()); }
    QString line(int i) const;                         // without the break at its end
    double lineHeight() const { return lineHeight_; }  // mm
    double height() const { return lineCount() * lineHeight_; }
    // Lines [from, to) as the text they were made of, newlines kept.
    QString text(int from, int to) const;
    // A word wider than the box had to be cut between two lines.
    bool breaksWord() const { return breaksWord_; }

  private:
    // the text with its newlines as line separators, and a zero-width break between the
    // words of an amount written in words
    QString flow_;
    bool breaksWord_ = false;
    std::vector<int> starts_;
    double lineHeight_ = 0;
};

// How a text prints in its box: the font it fits in, whether it wraps, how tall it is.
struct FittedText {
    QFont font;
    bool wrap = false;
    double height = 0;
};

// What a text may do when it is wider than its box.
struct TextRoom {
    QSizeF box;           // mm
    bool wrap = false;    // it may take more lines
    bool grow = false;    // and the box grows with them
    bool number = false;  // a number shrinks first and never wraps above the smallest size
};

// Nothing is cut: a number shrinks until it fits one line; a text wraps between words,
// shrinking first where a word is wider than the box or the box may not grow, and shrinks
// on one line where it may not wrap. At the smallest size whatever still does not fit
// wraps, inside a word if it must, and the box grows to hold it.
FittedText fitText(const QString& text, const QFont& font, const TextRoom& room);

// The widest a text object prints, as far as its template tells: its literal pieces; for
// an expression giving an amount, one as large as its band holds (-99.999.999,99 in a row,
// -999.999.999,99 in a total or a heading), a rate 99,99, a quantity 9.999.999,99; a date in
// its format; otherwise the longest text quoted in the expression (an IIF's answers).
QString sampleText(const ReportObject& o, BandKind band);
// That sample, when it would not print whole at the object's own size: the designer marks
// the object. Empty when it fits, for a text meant to shrink and for other objects.
QString overflowingSample(const ReportObject& o, BandKind band);

// A printed value that reads as a number: digits with their sign and separators.
bool looksLikeNumber(const QString& text);

}  // namespace ortelan::reports
