/*
 * Asks the user for a rating and a topic and hands them to the desktop as a help-request link. The
 * rating buttons sit in one button group whose ids are the ratings. Choosing one enables the send
 * button, and send() builds the link from rating() and the topic text, opens it and closes the
 * form. When shown, the form centres itself on its parent's screen.
 */
#include "FrmOnlineYardim.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "HelpRequest.h"
#include "ui/Desktop.h"

namespace ortelan::services {

// Title bar with a close button only: the customised hints leave out minimise and maximise.
FrmOnlineYardim::FrmOnlineYardim(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmOnlineYardim"));
    setWindowTitle(QStringLiteral("Online Yardım İsteme"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Dravik Yazılım Ortelan Puanlama :"), this));

    auto* ratingRow = new QHBoxLayout;
    ratingRow->addWidget(new QLabel(QStringLiteral("Kötü"), this));
    ratingRow->addStretch();
    ratings_ = new QButtonGroup(this);
    // Each radio button's id in the group is its value, so checkedId() gives the rating directly;
    // the stretch after each button spreads the buttons between the two end labels.
    for (int value = 1; value <= 5; ++value) {
        auto* choice = new QRadioButton(QString::number(value), this);
        choice->setObjectName(QStringLiteral("rating%1").arg(value));
        ratings_->addButton(choice, value);
        ratingRow->addWidget(choice);
        ratingRow->addStretch();
    }
    ratingRow->addWidget(new QLabel(QStringLiteral("Mükemmel"), this));
    layout->addLayout(ratingRow);

    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("Online Yardım İstenen Konu :"), this));
    topic_ = new QPlainTextEdit(this);
    topic_->setObjectName(QStringLiteral("topicEdit"));
    topic_->setTabChangesFocus(true);
    // Stretch factor 1: the topic box takes the extra height when the form is resized.
    layout->addWidget(topic_, 1);

    send_ = new QPushButton(QStringLiteral("Gönder..."), this);
    send_->setObjectName(QStringLiteral("sendButton"));
    // Stays disabled until a rating button is clicked; the connection below enables it on the
    // first click.
    send_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send_);
    layout->addLayout(buttons);

    connect(ratings_, &QButtonGroup::idClicked, send_, [this] { send_->setEnabled(true); });
    connect(send_, &QPushButton::clicked, this, &FrmOnlineYardim::send);

    resize(420, 300);
}

// checkedId() is -1 while no button is checked; qMax turns that into 0.
int FrmOnlineYardim::rating() const { return qMax(0, ratings_->checkedId()); }

void FrmOnlineYardim::send() {
    // Whatever the desktop does, the cursor comes back and the form closes.
    struct Finish {
        FrmOnlineYardim* form;
        ~Finish() {
            QApplication::restoreOverrideCursor();
            form->accept();
        }
    };
    // Set before Finish is built, so this override is always paired with the restore in Finish's
    // destructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Finish finish{this};
    ui::desktop().open(helpRequestUrl(rating(), topic_->toPlainText()));
}

void FrmOnlineYardim::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In the middle of the screen, not over the main window.
    const QScreen* where = parentWidget() ? parentWidget()->screen() : screen();
    if (!where) where = QGuiApplication::primaryScreen();
    // frameGeometry includes the title bar; subtracting its centre and adding pos() moves the
    // whole window frame to the centre of the available area.
    if (where) move(where->availableGeometry().center() - frameGeometry().center() + pos());
}

void FrmOnlineYardim::showModal(QWidget* parent) {
    FrmOnlineYardim form(parent);
    form.exec();
}

}  // namespace ortelan::services
