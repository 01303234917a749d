/*
 * Edits a rich text object's HTML in a QTextEdit, with toolbar buttons for bold, italic,
 * underline, alignment and text colour. It also holds the function that cuts QTextDocument's HTML
 * down to its body. The editor opens on the given markup with the object's font as the document
 * default. markup() passes the editor's HTML through bodyOf, so the head and its default font
 * never reach the stored markup.
 */
#include "RichTextDialog.h"

#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/GridTools.h"

namespace ortelan::reports {

// A paragraph with Qt's default margins and indent is written as a plain <p>.
QString bodyOf(const QString& html) {
    // Greedy and spanning lines: captures everything from after the body's start tag, and the
    // whitespace after it, up to the last </body>.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>\\s*(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = body.match(html);
    if (!m.hasMatch()) return html;
    // Only Qt's exact default paragraph style becomes "<p>"; a paragraph with another margin or an
    // alignment keeps its style attribute.
    return m.captured(1).trimmed().replace(
        QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
                       "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">"),
        QStringLiteral("<p>"));
}

RichTextDialog::RichTextDialog(const QString& markup, const QFont& font, QWidget* parent)
    : QDialog(parent), edit_(new QTextEdit(this)) {
    setWindowTitle(QStringLiteral("Zengin Metin"));
    resize(560, 320);
    // Set before setHtml, so text with no font of its own shows in the object's font.
    edit_->document()->setDefaultFont(font);
    edit_->setHtml(markup);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    // Must follow the layout's creation, since buildTools adds to layout(); the toolbar goes in
    // before the editor, so it stands above it.
    buildTools();
    column->addWidget(edit_, 1);
    column->addWidget(ui::dialogButtons(this));
    edit_->setFocus();
}

QString RichTextDialog::markup() const { return bodyOf(edit_->toHtml()); }

void RichTextDialog::buildTools() {
    auto* tools = new QToolBar(this);
    layout()->addWidget(tools);
    // Each button merges its format into the selection or the typing position, and its checked
    // state follows the cursor through currentCharFormatChanged.
    const auto toggle = [this, tools](const QString& text, const QKeySequence& keys, auto isOn,
                                      auto apply) {
        QAction* a = tools->addAction(text);
        a->setCheckable(true);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [this, apply](bool on) {
            QTextCharFormat f;
            apply(f, on);
            edit_->mergeCurrentCharFormat(f);
        });
        connect(edit_, &QTextEdit::currentCharFormatChanged, a,
                [a, isOn](const QTextCharFormat& f) { a->setChecked(isOn(f)); });
        return a;
    };
    toggle(
        QStringLiteral("Kalın"), QKeySequence::Bold,
        [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; },
        [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    toggle(
        QStringLiteral("İtalik"), QKeySequence::Italic,
        [](const QTextCharFormat& f) { return f.fontItalic(); },
        [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    toggle(
        QStringLiteral("Altı Çizili"), QKeySequence::Underline,
        [](const QTextCharFormat& f) { return f.fontUnderline(); },
        [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    tools->addSeparator();
    const std::pair<const char*, Qt::Alignment> aligns[] = {{"Sola", Qt::AlignLeft},
                                                            {"Ortaya", Qt::AlignHCenter},
                                                            {"Sağa", Qt::AlignRight},
                                                            {"İki Yana", Qt::AlignJustify}};
    // Alignment applies to the paragraphs under the cursor or selection; these buttons are not
    // checkable.
    for (const auto& [text, align] : aligns)
        connect(tools->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, align] { edit_->setAlignment(align); });
    tools->addSeparator();
    connect(tools->addAction(QStringLiteral("Yazı Rengi…")), &QAction::triggered, this, [this] {
        // A cancelled colour dialog gives an invalid colour, which leaves the text as it was.
        const QColor chosen = QColorDialog::getColor(edit_->textColor(), this);
        if (chosen.isValid()) edit_->setTextColor(chosen);
    });
}

}  // namespace ortelan::reports
