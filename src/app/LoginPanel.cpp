/*
 * Builds the logged-out band: a banner painted in code, a login box with a company combo and user
 * and password fields, and a box of first-use values that shows the password it is given. Keyboard
 * handling goes through `eventFilter`, which moves focus through company, user and password. Enter
 * in the password field clicks OK, which emits `loginRequested`, and Cancel emits
 * `cancelRequested`. The owner reads the fields through the accessors and refills the companies
 * with `setCompanyCodes`.
 */
#include "LoginPanel.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "ui/Product.h"

namespace ortelan::app {

// Every shape is placed at a fraction of `size`, so the picture scales. For 260×134 the arm's base
// lands at (202.8, 104.52). The gradient fill covers the whole pixmap, so no uninitialized pixels
// show.
QPixmap bannerPicture(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1, QColor(0x6f, 0xa8, 0xdc));
    p.fillRect(pixmap.rect(), sky);
    // A low hill of earth and a bucket arm: the trade this program keeps books for.
    QPainterPath hill;
    // The hill starts at the bottom-left corner, curves to the right edge at 60% of the height,
    // then drops to the bottom-right corner so the filled shape closes along the bottom.
    hill.moveTo(0, size.height());
    hill.cubicTo(size.width() * 0.3, size.height() * 0.45, size.width() * 0.6, size.height() * 0.95,
                 size.width(), size.height() * 0.6);
    hill.lineTo(size.width(), size.height());
    p.fillPath(hill, QColor(0xb0, 0x7a, 0x3c));
    p.setPen(QPen(QColor(0xf2, 0xb7, 0x05), 6, Qt::SolidLine, Qt::RoundCap));
    const QPointF base(size.width() * 0.78, size.height() * 0.78);
    const QPointF elbow(size.width() * 0.66, size.height() * 0.40);
    const QPointF tip(size.width() * 0.52, size.height() * 0.62);
    p.drawLine(base, elbow);
    p.drawLine(elbow, tip);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"), 16, QFont::Bold);
    p.setFont(title);
    // The text rectangles keep a 12-pixel inset on both sides, hence the width minus 24.
    p.drawText(QRectF(12, 10, size.width() - 24, 30), Qt::AlignLeft, product::kName);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    p.drawText(QRectF(12, 38, size.width() - 24, 20), Qt::AlignLeft,
               QStringLiteral("Hesap Yönetim ") + product::kVersion);
    return pixmap;
}

// The banner is 134 high because it must fit the fixed height of 150 minus the top and bottom
// margins of 6 each. The closing stretch keeps the boxes packed to the left.
LoginPanel::LoginPanel(const QString& firstUserPassword, QWidget* parent) : QWidget(parent) {
    setFixedHeight(150);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* banner = new QLabel(this);
    banner->setPixmap(bannerPicture(QSize(260, 134)));
    layout->addWidget(banner);
    layout->addWidget(buildLoginBox());
    layout->addWidget(buildFirstUseBox(firstUserPassword));
    layout->addStretch();
}

QWidget* LoginPanel::buildLoginBox() {
    auto* box = new QGroupBox(QStringLiteral(" Kullanıcı Girişi "), this);
    auto* grid = new QGridLayout(box);
    company_ = new QComboBox(box);
    // The combo is editable, but `NoInsert` keeps typed text from becoming a new item. The
    // case-sensitive completer only completes codes typed with matching case.
    company_->setEditable(true);
    company_->setInsertPolicy(QComboBox::NoInsert);
    company_->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // The object names let the fields be found with `findChild`.
    company_->setObjectName(QStringLiteral("companyBox"));
    user_ = new QLineEdit(box);
    user_->setObjectName(QStringLiteral("userBox"));
    password_ = new QLineEdit(box);
    password_->setEchoMode(QLineEdit::Password);
    password_->setObjectName(QStringLiteral("passwordBox"));
    ok_ = new QPushButton(QStringLiteral("&Tamam"), box);
    cancel_ = new QPushButton(QStringLiteral("&Vazgeç"), box);
    grid->addWidget(new QLabel(QStringLiteral("Firma Kodu :"), box), 0, 0);
    grid->addWidget(company_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Kullanıcı Adı:"), box), 1, 0);
    grid->addWidget(user_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Şifre           :"), box), 2, 0);
    grid->addWidget(password_, 2, 1, 1, 2);
    grid->addWidget(ok_, 3, 1);
    grid->addWidget(cancel_, 3, 2);
    box->setMinimumWidth(300);

    for (QWidget* w : {static_cast<QWidget*>(company_), static_cast<QWidget*>(user_),
                       static_cast<QWidget*>(password_)})
        w->installEventFilter(this);
    // An editable combo delivers key presses to its line edit, so the filter is installed there as
    // well as on the combo itself.
    company_->lineEdit()->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, &LoginPanel::loginRequested);
    connect(cancel_, &QPushButton::clicked, this, &LoginPanel::cancelRequested);
    return box;
}

QWidget* LoginPanel::buildFirstUseBox(const QString& firstUserPassword) {
    auto* box = new QGroupBox(QStringLiteral(" İlk Kullanım Bilgileri "), this);
    auto* column = new QVBoxLayout(box);
    // Each label gets a stylesheet built from the two flags, with an empty sheet when both are
    // false.
    auto line = [&](const QString& text, bool bold, bool red) {
        auto* label = new QLabel(text, box);
        QString style;
        if (bold) style += QStringLiteral("font-weight: bold;");
        if (red) style += QStringLiteral("color: #c00000;");
        label->setStyleSheet(style);
        column->addWidget(label);
        return label;
    };
    line(QStringLiteral("Programı ilk kez kullanıyorsanız :"), true, false);
    line(QStringLiteral("Bu standart değerleri (Firma Bilgisi) ve "), false, false);
    line(QStringLiteral("(Kullanıcılar) bölümünü kullanarak değiştirebiliriz."), false, false);
    line(QStringLiteral("Firma Kodu: DEMO"), true, true);
    line(QStringLiteral("Kullanıcı Adı: 1"), true, true);
    line(QStringLiteral("Şifre : ") + firstUserPassword, true, true)
        ->setObjectName(QStringLiteral("firstUsePassword"));
    return box;
}

// Adding items to an empty combo would select the first one. Resetting the index and the text
// leaves no company chosen until the user picks or types one.
void LoginPanel::setCompanyCodes(const QStringList& codes) {
    company_->clear();
    company_->addItems(codes);
    company_->setCurrentIndex(-1);
    company_->setEditText(QString());
}

// Only the typed text is cleared; the list of company codes stays.
void LoginPanel::clearEntries() {
    company_->setEditText(QString());
    user_->clear();
    password_->clear();
}

// Returning true consumes the key so the field does not also handle it; every other key, and every
// non-key event, goes to the base class. Up and Down on the company combo are not caught, so they
// still step through its items.
bool LoginPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((watched == company_ || watched == company_->lineEdit()) && enter) {
        user_->setFocus();
        return true;
    }
    if (watched == user_) {
        if (enter || key == Qt::Key_Down) {
            password_->setFocus();
            return true;
        }
        if (key == Qt::Key_Up) {
            company_->setFocus();
            return true;
        }
    }
    if (watched == password_) {
        if (key == Qt::Key_Up) {
            user_->setFocus();
            return true;
        }
        // Enter in the password field clicks OK, which emits `loginRequested` through the
        // connection made in `buildLoginBox`.
        if (enter) {
            ok_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ortelan::app
