/*
 * Tests the FRMHAKKINDA about box: its title and its two-column list of product and vendor
 * details, which no user action may edit, its frameless window centred on its parent, the three
 * ways to close it, and showModal, which must return once the box is closed and leave no box among
 * the top-level widgets. The vendor values come from the ui::vendor constants, so only the labels
 * and the fixed product lines are written out here.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "Printing.h"
#include "services/FRMHAKKINDA.h"
#include "ui/Vendor.h"

using namespace ortelan;
using services::FRMHAKKINDA;

namespace {

// Finds the list by its object name; returns null when the box has none.
QTreeWidget* infoList(const QWidget& box) {
    return box.findChild<QTreeWidget*>(QStringLiteral("infoList"));
}

TEST(FRMHAKKINDA, ListsProductAndVendor) {
    FRMHAKKINDA box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Hakkında"));
    const QTreeWidget* list = infoList(box);
    ASSERT_NE(list, nullptr);
    const std::pair<QString, QString> expected[] = {
        {QStringLiteral("Ürün Adı"), QStringLiteral(": Dravik Ortelan Hesap Yönetim Programı")},
        {QStringLiteral("Ürün Sürümü"), QStringLiteral(": 1.0.2")},
        {QStringLiteral("E-Mail"), QStringLiteral(": ") + ui::vendor::kSupportMail},
        {QStringLiteral("Web Adresi"), QStringLiteral(": ") + ui::vendor::kWebAddress},
        {QStringLiteral("GSM No"), QStringLiteral(": ") + ui::vendor::kGsm},
        {QStringLiteral("Telefon No"), QStringLiteral(": ") + ui::vendor::kPhone},
    };
    // The count is asserted first, so the loop never reads past the end of expected.
    ASSERT_EQ(list->topLevelItemCount(), int(std::size(expected)));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(0), expected[row].first) << row;
        EXPECT_EQ(list->topLevelItem(row)->text(1), expected[row].second) << row;
    }
}

TEST(FRMHAKKINDA, ListCannotBeEdited) {
    FRMHAKKINDA box;
    box.show();
    QTreeWidget* list = infoList(box);
    // Row 2 is the E-Mail row; its value column is the one the edit attempts below aim at.
    QTreeWidgetItem* item = list->topLevelItem(2);
    list->setCurrentItem(item, 1);
    // Double-click, F2 and a direct edit call cover the usual ways to start editing; an editor
    // started by any of them would be a QLineEdit inside the viewport.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTest::keyClick(list, Qt::Key_F2);
    list->edit(list->currentIndex());
    EXPECT_EQ(list->viewport()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(item->text(1), QStringLiteral(": ") + ui::vendor::kSupportMail);
}

TEST(FRMHAKKINDA, BorderlessAndCenteredOnItsParent) {
    QWidget mainWindow;
    mainWindow.setGeometry(40, 30, 700, 520);
    mainWindow.show();
    FRMHAKKINDA box(&mainWindow);
    box.show();
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    // Frameless, the box is still a window of its own, not a child drawn inside the parent.
    EXPECT_TRUE(box.isWindow());
    EXPECT_LE(
        (box.frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 2);
}

TEST(FRMHAKKINDA, EscAndKapatClose) {
    const std::pair<const char*, std::function<void(FRMHAKKINDA&)>> ways[] = {
        {"Esc", [](FRMHAKKINDA& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"Kapat",
         [](FRMHAKKINDA& box) {
             auto* close = box.findChild<QPushButton*>(QStringLiteral("closeButton"));
             ASSERT_NE(close, nullptr);
             EXPECT_EQ(close->text(), QStringLiteral("&Kapat"));
             QTest::mouseClick(close, Qt::LeftButton);
         }},
        {"Alt+K", [](FRMHAKKINDA& box) { QTest::keyClick(&box, Qt::Key_K, Qt::AltModifier); }},
    };
    // Each way closes a fresh box, so one way cannot hide the failure of another.
    for (const auto& [what, closeIt] : ways) {
        SCOPED_TRACE(what);
        FRMHAKKINDA box;
        box.show();
        // Key clicks reach only the active window, so the box is activated first.
        QApplication::setActiveWindow(&box);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        closeIt(box);
        // A mnemonic clicks the button with a short animation.
        EXPECT_TRUE(QTest::qWaitFor([&box] { return !box.isVisible(); }, 2000));
    }
}

TEST(FRMHAKKINDA, ShowModalReturnsAndFreesTheBox) {
    bool seen = false;
    // A zero-delay timer fires only once an event loop runs, here the modal loop of showModal,
    // where the box is the active modal widget.
    QTimer::singleShot(0, [&seen] {
        QWidget* box = QApplication::activeModalWidget();
        seen = qobject_cast<FRMHAKKINDA*>(box) != nullptr;
        if (box) QTest::keyClick(box, Qt::Key_Escape);
    });
    FRMHAKKINDA::showModal(nullptr);
    EXPECT_TRUE(seen);
    // No FRMHAKKINDA may be left among the top-level widgets after showModal returns.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<FRMHAKKINDA*>(w), nullptr);
}

}  // namespace
