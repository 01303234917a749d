#pragma once

#include <QDialog>

class QTextEdit;

namespace ortelan::reports {

// A rich text's content edited as it prints: bold, italic, underline, colour and alignment
// by the buttons (or Ctrl+B, Ctrl+I, Ctrl+U); expressions in brackets are typed as text.
// The markup kept is the body of the document, without its default font, which is the
// object's own.
class RichTextDialog : public QDialog {
    Q_OBJECT
  public:
    RichTextDialog(const QString& markup, const QFont& font, QWidget* parent = nullptr);
    QString markup() const;
    QTextEdit* editor() const { return edit_; }

  private:
    void buildTools();

    QTextEdit* edit_;
};

// The body of an HTML document as QTextDocument writes it, or `html` when it has none.
QString bodyOf(const QString& html);

}  // namespace ortelan::reports
