#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <vector>

class QPaintDevice;
class QTextDocument;

namespace ortelan::reports {

// Millimetres between a text box's left and right edges and its text.
constexpr double kTextInset = 0.6;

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

  private:
    QString flow_;  // the text with its newlines as line separators
    std::vector<int> starts_;
    double lineHeight_ = 0;
};

}  // namespace ortelan::reports
