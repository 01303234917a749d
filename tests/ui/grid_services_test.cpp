// The grid's shared services on a real database: date presets, exports, the layout
// file, footers and moving through the bands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "EventLoop.h"
#include "GridTyping.h"
#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "ui/BandedGrid.h"
#include "ui/DatePresets.h"
#include "ui/GridExport.h"

using namespace ortelan;
using ui::Band;
using ui::GridColumn;

// 13 December 2026 is a Sunday and weeks start on Monday, so ThisWeek runs from the 7th to the
// 13th. NextMonth from December crosses into January 2027. The last check uses 2028, a leap year,
// so ThisMonth for February ends on the 29th.
TEST(DatePresets, PeriodsAroundToday) {
    const QDate sunday(2026, 12, 13);
    struct Case {
        ui::Period period;
        QDate from, to;
    };
    const Case cases[] = {
        {ui::Period::ThisWeek, {2026, 12, 7}, {2026, 12, 13}},  // Monday to that Sunday
        {ui::Period::NextWeek, {2026, 12, 14}, {2026, 12, 20}},
        {ui::Period::Yesterday, {2026, 12, 12}, {2026, 12, 12}},
        {ui::Period::NextMonth, {2027, 1, 1}, {2027, 1, 31}},
        {ui::Period::ThisYear, {2026, 1, 1}, {2026, 12, 31}},
    };
    for (const Case& c : cases) {
        const auto [from, to] = ui::periodRange(c.period, sunday);
        EXPECT_EQ(from, c.from) << int(c.period);
        EXPECT_EQ(to, c.to) << int(c.period);
    }
    EXPECT_EQ(ui::periodRange(ui::Period::ThisMonth, QDate(2028, 2, 10)).second,
              QDate(2028, 2, 29));
}

// The binding wraps the fixture's dataset; the grid is built in SetUp, only after the dataset is
// open.
class GridServicesTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction tr{database.get()};
    db::Dataset movements{"Tbl_Hareket", &tr};
    ui::GridBinding binding{&movements};
    std::unique_ptr<ui::BandedGrid> grid;
    test::RecordingMessages messages;
    QTemporaryDir dir;

    // IDs 1 to 4 with amounts 100,10, 200,20, 300,30 and 400,40. Dates and due dates are relative
    // to today: yesterday/today, today/today+3, yesterday/no due date, and today-9/today.
    void SetUp() override {
        test::exec(tr, "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (1, 'K1', 'A')");
        const QDate today = QDate::currentDate();
        const QDate days[][2] = {{today.addDays(-1), today},
                                 {today, today.addDays(3)},
                                 {today.addDays(-1), {}},
                                 {today.addDays(-9), today}};
        for (int i = 0; i < 4; ++i) {
            db::Query q(&tr);
            q.setSql(
                "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, VADE_TARIHI, ACIKLAMA, "
                "BORC_ALACAK, TUTAR) "
                "VALUES (:ID, 1, :T, :V, :A, 'B', :M)");
            q.setParam("ID", i + 1);
            q.setParam("T", days[i][0]);
            // A missing due date is bound as an empty QVariant, so VADE_TARIHI is stored as NULL.
            q.setParam("V", days[i][1].isValid() ? QVariant(days[i][1]) : QVariant());
            q.setParam("A", QString("satır %1").arg(i + 1));
            q.setParam("M", 100.10 * (i + 1));
            q.execute();
        }
        movements.setSelectSql("select * from CARI_HAREKET order by id");
        // VADE_TARIHI is shown but is not among the written columns.
        movements.setModify({"CARI_HAREKET",
                             {"ID", "CARI_KART_ID", "TARIH", "ACIKLAMA", "BORC_ALACAK", "TUTAR"},
                             {},
                             "ID",
                             "GEN_CARI_HAREKET_ID"});
        movements.open();
        GridColumn date = GridColumn::text("Tarih", "TARIH", 80, Band::Left);
        date.editor = ui::EditorKind::Date;
        std::vector<GridColumn> columns{
            GridColumn::rowNumber(40).counted(), date,
            GridColumn::text("Açıklama", "ACIKLAMA", 150),
            GridColumn::text("Vade Tarihi", "VADE_TARIHI", 80),
            GridColumn::money("Tutar", "TUTAR", 90, Band::Right).summed()};
        // A column is marked editable exactly when its kind is Field.
        for (GridColumn& c : columns) c.editable = c.kind == GridColumn::Kind::Field;
        grid = std::make_unique<ui::BandedGrid>(&binding, std::move(columns));
        grid->resize(600, 300);
        grid->show();
    }
    // Column 0 of select * is ID, so this lists the IDs in the dataset's current order.
    std::vector<int> ids() {
        std::vector<int> out;
        for (int r = 0; r < movements.rowCount(); ++r) out.push_back(movements.value(r, 0).toInt());
        return out;
    }
    // Triggers the first action whose text equals the caption exactly; records a failure if none
    // matches.
    void choose(QMenu& menu, const QString& caption) {
        for (QAction* a : menu.actions())
            if (a->text() == caption) return a->trigger();
        ADD_FAILURE() << qPrintable(caption);
    }
};

// "Tarih : Dün" keeps IDs 1 and 3. The due-today preset must replace that filter, not narrow it,
// so it gives 1 and 4; narrowing would have left only 1. The footers then show 100,10 + 400,40 =
// 500,50 and a count of 2.
TEST_F(GridServicesTest, PresetsReplaceTheWholeFilterAndFootersFollow) {
    QMenu menu;
    ui::fillFilterMenu(&menu, &movements, {{"Tarih", "TARIH"}, {"Vade Tarihi", "VADE_TARIHI"}});
    EXPECT_EQ(menu.actions().size(), 18 + 8 + 1) << "18 presets, 8 separators, Filtre Yok";
    choose(menu, "Tarih : Dün");
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
    choose(menu, "Vade Tarihi : Bugün");
    EXPECT_EQ(ids(), (std::vector<int>{1, 4})) << "only today's due rows, whatever their date";
    grid->recomputeFooters();
    EXPECT_EQ(grid->footerText(4), "500,50");
    EXPECT_EQ(grid->footerText(0), " 2");
    choose(menu, "Filtre Yok");
    EXPECT_EQ(ids().size(), 4u);
}

// Each 0,10 is cast to NUMERIC(15,2); the footer must sum them exactly and never show a negative
// zero.
TEST(GridFooter, SumsMoneyToTheCentWithoutANegativeZero) {
    test::TestDatabases dbs;
    auto database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction tr(database.get());
    db::Dataset rows("Tbl_Tutar", &tr);
    // Ten times 0,10 less 1,00: added as doubles this leaves -1.1e-16, shown "-0,00".
    QStringList select(10,
                       QStringLiteral("select cast(0.10 as numeric(15,2)) as M from rdb$database"));
    select << QStringLiteral("select -1.00 from rdb$database");
    rows.setSelectSql(select.join(QStringLiteral(" union all ")));
    rows.open();
    ui::GridBinding binding(&rows);
    ui::BandedGrid grid(&binding, {GridColumn::money("Tutar", "M", 90).summed()});
    grid.recomputeFooters();
    EXPECT_EQ(grid.footerText(0), "0,00");
}

// The filter ID <= 2 leaves two rows. The text export must hold only those rows, and row 1 shows
// yesterday's date, today's due date and 100,10. An empty nextFileName acts as a cancelled dialog.
// A name without an extension is written as grid.xlsx, and its sheet must hold a header row plus
// the two data rows, with ID 2's amount stored as the number 200.2.
TEST_F(GridServicesTest, ExportsWriteEveryFilteredRowAndNothingOnCancel) {
    movements.setFilter({db::RowFilter::Join::All, {{"ID", db::FilterOp::LessOrEqual, 2}}, {}});
    const QString text = dir.filePath("grid.txt");
    ui::writeExport(ui::ExportKind::Text, *grid, text);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "|" + QDate::currentDate().addDays(-1).toString("dd.MM.yyyy") +
                            "|satır 1|" + QDate::currentDate().toString("dd.MM.yyyy") + "|100,10 ");

    messages.nextFileName.clear();  // the user cancels the dialog
    EXPECT_FALSE(ui::exportGrid(nullptr, *grid, ui::ExportKind::Excel));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.xlsx"}).isEmpty());

    messages.nextFileName = dir.filePath("grid");
    ASSERT_TRUE(ui::exportGrid(nullptr, *grid, ui::ExportKind::Excel));
    QProcess unzip;
    unzip.start("unzip", {"-p", dir.filePath("grid.xlsx"), "xl/worksheets/sheet1.xml"});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_EQ(sheet.count("<row "), 3) << "a header and one row per grid row";
    EXPECT_TRUE(sheet.contains("<v>200.2</v>")) << qPrintable(sheet.left(2000));

    for (auto kind : {ui::ExportKind::Html, ui::ExportKind::Xml}) {
        const QString out = dir.filePath(kind == ui::ExportKind::Html ? "g.html" : "g.xml");
        ui::writeExport(kind, *grid, out);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()).count("satır "), 2);
    }
}

// Column 3 is Vade Tarihi. The reopened grid shows it first, so only the restored layout can hide
// it again.
TEST_F(GridServicesTest, HiddenColumnStaysHiddenAfterReopening) {
    const QString layout = dir.filePath("Ayarlar_Test");
    grid->setColumnVisible(3, false);
    grid->saveLayout(layout);
    ui::BandedGrid reopened(&binding, grid->columns());
    reopened.setColumnVisible(3, true);
    reopened.restoreLayout(layout);
    EXPECT_FALSE(reopened.isColumnVisible(3));
    reopened.restoreLayout(dir.filePath("yok"));  // a missing file changes nothing
    EXPECT_FALSE(reopened.isColumnVisible(3));
}

// Tab from TARIH in the left band reaches ACIKLAMA in the middle. Two more Tabs pass VADE_TARIHI
// and land on TUTAR in the right band, taking the focus there. One more Tab wraps to row 1.
TEST_F(GridServicesTest, TabWalksTheBandsInOrderAndABadDateIsOfferedAgain) {
    ui::BandView* left = grid->view(Band::Left);
    left->setFocus();
    left->setCurrentIndex(binding.model()->index(0, movements.columnIndex("TARIH")));
    QTest::keyClick(left, Qt::Key_Tab);
    EXPECT_EQ(binding.selectionModel()->currentIndex().column(), movements.columnIndex("ACIKLAMA"));
    QTest::keyClick(grid->view(Band::Middle), Qt::Key_Tab);
    QTest::keyClick(grid->view(Band::Middle), Qt::Key_Tab);
    EXPECT_EQ(binding.selectionModel()->currentIndex().column(), movements.columnIndex("TUTAR"));
    EXPECT_EQ(grid->window()->focusWidget(), grid->view(Band::Right));
    QTest::keyClick(grid->view(Band::Right), Qt::Key_Tab);
    EXPECT_EQ(binding.selectionModel()->currentIndex().row(), 1) << "wraps to the next row";

    // A date that is no date: refused with the message, the text offered again, nothing written.
    const QModelIndex date = binding.model()->index(1, movements.columnIndex("TARIH"));
    left->setCurrentIndex(date);
    left->edit(date);
    auto* editor = left->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("31.02.2026");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(messages.lastText(), "Geçersiz tarih girişi, tarihi kontrol ediniz !");
    EXPECT_EQ(movements.value(1, movements.columnIndex("TARIH")).toDate(), QDate::currentDate());
    auto* reopened = left->findChild<QLineEdit*>();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->text(), "31.02.2026");

    // Refused in the last column, where Enter would move on to the next row: the view
    // stays on the row and the cell opens again with what was typed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // the date is left as it was
    // Lets the Escape close the date editor before the old box is cleared, so the waits below
    // count only new boxes.
    QApplication::processEvents();
    messages.shown.clear();
    auto* right = grid->view(Band::Right);
    const QModelIndex amount = binding.model()->index(1, movements.columnIndex("TUTAR"));
    movements.setCurrentRow(1);
    auto* amountEditor = qobject_cast<QLineEdit*>(test::openCellEditor(*grid, "TUTAR"));
    ASSERT_NE(amountEditor, nullptr);
    amountEditor->setText("on iki");
    QTest::keyClick(amountEditor, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(movements.currentRow(), 1) << "still on the row the value was typed in";
    EXPECT_EQ(binding.selectionModel()->currentIndex(), amount);
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto* again : right->viewport()->findChildren<QLineEdit*>())
            if (again->isVisible() && again->text() == "on iki") return true;
        return false;
    }));
}

// Amounts rise with ID, so ascending by TUTAR gives 1 to 4 and the second click reverses it.
// clearSort must empty the dataset's sort and hide the header's indicator.
TEST_F(GridServicesTest, HeaderClicksSortAndSortCancelRestoresTheSelectOrder) {
    QHeaderView* header = grid->view(Band::Right)->horizontalHeader();
    const int tutar = movements.columnIndex("TUTAR");
    const auto click = [&](Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(tutar) + 5, header->height() / 2));
    };
    click();
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));
    click();
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 2, 1})) << "a second click turns the order";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    grid->clearSort();
    EXPECT_TRUE(movements.sort().empty());
    EXPECT_FALSE(header->isSortIndicatorShown());
}

// Account 2 is inserted and the accounts dataset refreshed, so the lookup offers both titles.
// grid.reset() drops the fixture's grid, leaving this grid with its own binding as the only view
// of the dataset.
TEST_F(GridServicesTest, LookupMemoAndSuggestionEditorsWriteTheirValues) {
    db::Dataset accounts("Tbl_Hesaplar", &tr);
    accounts.setSelectSql("select * from CARI_KART order by id");
    accounts.open();
    test::exec(tr, "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (2, 'K2', 'İKİNCİ')");
    accounts.refresh();
    GridColumn account = GridColumn::text("Hesap", "CARI_KART_ID", 100);
    account.editor = ui::EditorKind::Lookup;
    account.lookup = &accounts;
    account.lookupKey = "ID";
    account.lookupText = "UNVANI";
    GridColumn memo = GridColumn::text("Açıklama", "ACIKLAMA", 150);
    memo.editor = ui::EditorKind::Memo;
    int buttonPressed = 0;
    GridColumn bank = GridColumn::text("Banka", "BANKA", 100);
    bank.suggestions = std::make_shared<QStringList>(QStringList{"ZİRAAT BANKASI", "HALKBANK"});
    bank.pick = [&] { ++buttonPressed; };
    movements.setModify(
        {"CARI_HAREKET", {"ID", "CARI_KART_ID", "ACIKLAMA", "BANKA"}, {}, "ID", {}});
    grid.reset();
    ui::GridBinding own(&movements);
    for (GridColumn* c : {&account, &memo, &bank}) c->editable = true;
    ui::BandedGrid editing(&own, {account, memo, bank});
    editing.show();
    auto* view = editing.view(Band::Middle);

    // The editor just opened is taken as the viewport's last direct child, and commitData is then
    // emitted for it.
    const auto edit = [&](const char* field, const std::function<void(QWidget*)>& type) {
        const QModelIndex cell = own.model()->index(0, movements.columnIndex(field));
        view->setCurrentIndex(cell);
        view->edit(cell);
        QWidget* editor =
            view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).last();
        type(editor);
        emit view->itemDelegate()->commitData(editor);  // as leaving the cell does
    };
    // Row 0 belongs to account 1, whose title is "A". Picking "İKİNCİ" must write its key, 2, and
    // not the text.
    edit("CARI_KART_ID", [](QWidget* e) {
        auto* box = qobject_cast<QComboBox*>(e);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->itemText(box->currentIndex()), "A")
            << "the current account shown by its title";
        box->setCurrentIndex(box->findText("İKİNCİ"));
    });
    EXPECT_EQ(movements.value(0, movements.columnIndex("CARI_KART_ID")).toInt(), 2);
    edit("ACIKLAMA", [](QWidget* e) {
        auto* text = qobject_cast<QPlainTextEdit*>(e);
        ASSERT_NE(text, nullptr);
        text->setPlainText("iki\nsatır");
    });
    EXPECT_EQ(movements.value(0, movements.columnIndex("ACIKLAMA")).toString(), "iki\nsatır");
    // The suggestion editor must carry a completer with both bank names and an action that calls
    // the column's pick function; the typed text is what gets written.
    edit("BANKA", [&](QWidget* e) {
        auto* line = qobject_cast<QLineEdit*>(e);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->completer(), nullptr);
        EXPECT_EQ(line->completer()->model()->rowCount(), 2);
        ASSERT_FALSE(line->actions().isEmpty()) << "the button in the cell";
        line->actions().first()->trigger();
        line->setText("HALKBANK");
    });
    EXPECT_EQ(buttonPressed, 1);
    EXPECT_EQ(movements.value(0, movements.columnIndex("BANKA")).toString(), "HALKBANK");
}

// What a cell keeps of the typed text: money to the cent, a one-line text without tabs or
// line breaks; a number beyond the limit, no number at all or a character the database
// cannot hold is refused with its reason and nothing is written.
TEST_F(GridServicesTest, TypedTextIsKeptAsTheCellShowsItOrRefusedWithItsReason) {
    // "1,005" rounds to 1,01. The dot is only a thousands separator: "1.500" is 1500, while "1.5"
    // is refused. Tabs and line breaks become single spaces, "\r\n" included, so the trailing "\n"
    // leaves a trailing space. ₺ is refused because the database's character set lacks it.
    const QString tooLarge = "Girilen değer çok büyük, en fazla 999.999.999.999,99 olabilir !";
    const struct {
        const char* field;
        const char* typed;
        QVariant kept;  // none: refused with `message`
        QString message;
    } cases[] = {
        {"TUTAR", "1,005", 1.01, {}},
        {"TUTAR", "1.234.567,885", 1234567.89, {}},
        {"TUTAR", "-999.999.999.999,99", -999999999999.99, {}},
        {"TUTAR", "1e15", {}, tooLarge},
        {"TUTAR", "1.000.000.000.000", {}, tooLarge},
        {"TUTAR", "on iki", {}, "Geçersiz sayı girişi, değeri kontrol ediniz !"},
        {"TUTAR", "1.5", {}, "Geçersiz sayı girişi, değeri kontrol ediniz !"},  // the dot groups
        {"TUTAR", "1.500", 1500.0, {}},
        {"ACIKLAMA", "Kazı\tbedeli\r\nNisan\n", "Kazı bedeli Nisan ", {}},
        {"ACIKLAMA",
         "Kazı bedeli 100 ₺",
         {},
         "“₺” (U+20BA) karakteri kullanılamaz: veritabanının Türkçe karakter setinde bu karakter "
         "yok."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int column = movements.columnIndex(c.field);
        const QVariant before = movements.value(0, column);
        // The count before typing lets the wait below look for a new box only.
        const qsizetype boxes = messages.shown.size();
        movements.setCurrentRow(0);
        test::typeIntoCell(*grid, c.field, QString::fromUtf8(c.typed));
        if (c.kept.isValid()) {
            EXPECT_EQ(movements.value(0, column), c.kept);
            EXPECT_EQ(messages.shown.size(), boxes);
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return messages.shown.size() > boxes; }));
        EXPECT_EQ(messages.lastText(), c.message);
        EXPECT_EQ(movements.value(0, column), before);
    }
}

// Money, counts and phone numbers are measured in the fonts they are drawn in: however
// narrow their design and however large the font, the largest value, the caption and the
// footer fit whole, and a money column cannot be dragged narrower than that.
TEST_F(GridServicesTest, MoneyCountsAndPhonesAreNeverCutOff) {
    test::exec(tr,
               "UPDATE CARI_HAREKET SET TUTAR = -999999999999.99, ACIKLAMA = '(532)999-9999' WHERE "
               "ID = 2");
    movements.refresh();
    grid.reset();
    ui::GridBinding own(&movements);
    ui::BandedGrid narrow(&own,
                          {GridColumn::rowNumber(8).counted(),
                           GridColumn::text("Telefon No", "ACIKLAMA", 20).fitting(ui::kPhoneSample),
                           GridColumn::money("İşlem Tutarı", "TUTAR", 20, Band::Right).summed()});
    QFont large = narrow.font();
    large.setPointSize(16);
    narrow.setFont(large);
    narrow.resize(900, 300);
    narrow.show();
    narrow.recomputeFooters();
    const QStringList footerTexts{narrow.footerText(0), narrow.footerText(1), narrow.footerText(2)};
    EXPECT_EQ(footerTexts[2], "-999.999.999.199,19");

    // Each text must fit with six pixels to spare: values in the view's font, the footer in bold,
    // and the caption in the header's font.
    const auto fits = [&](int column, const QString& text) {
        const ui::BandView* view = narrow.view(narrow.column(column).band);
        const int width = view->columnWidth(narrow.modelColumn(column));
        EXPECT_LT(view->fontMetrics().horizontalAdvance(text) + 6, width) << qPrintable(text);
        const QFontMetrics bold(
            QFont(view->font().family(), view->font().pointSize(), QFont::Bold));
        EXPECT_LT(bold.horizontalAdvance(footerTexts[column]) + 6, width)
            << qPrintable(footerTexts[column]);
        EXPECT_LE(view->horizontalHeader()->fontMetrics().horizontalAdvance(
                      narrow.column(column).caption.trimmed()),
                  width);
    };
    fits(0, "4");
    for (int r = 0; r < movements.rowCount(); ++r) {
        fits(1, movements.value(r, movements.columnIndex("ACIKLAMA")).toString());
        fits(2, ui::cellText(narrow.column(2), movements.value(r, movements.columnIndex("TUTAR"))));
    }
    ui::BandView* right = narrow.view(Band::Right);
    const int money = narrow.modelColumn(2), wide = right->columnWidth(money);
    // A request for 30 pixels is refused: the money column keeps its measured width, and the right
    // band is exactly as wide as that column.
    right->horizontalHeader()->resizeSection(money, 30);
    EXPECT_EQ(right->columnWidth(money), wide);
    EXPECT_EQ(right->width(), wide) << "the fixed band grows with its column";
}

// In the selected row the focused cell alone takes the selection colours; the row's other
// cells keep the colour of their row rule, on a lighter mark of the selection.
TEST_F(GridServicesTest, OnlyTheFocusedCellOfTheSelectedRowTakesTheSelectionColours) {
    // Every cell of every row is given a red colour rule, so any red inside a cell shows that the
    // rule, not the selection, drew its text.
    grid.reset();
    GridColumn text = GridColumn::text("Açıklama", "ACIKLAMA", 150);
    GridColumn amount = GridColumn::money("Tutar", "TUTAR", 120);
    for (GridColumn* c : {&text, &amount})
        c->rowColour = [](const db::Dataset&, int) { return QColor(Qt::red); };
    ui::BandedGrid coloured(&binding, {text, amount});
    coloured.resize(400, 200);
    coloured.show();
    ui::BandView* view = coloured.view(Band::Middle);
    view->setFocus();
    view->setCurrentIndex(binding.model()->index(1, movements.columnIndex("ACIKLAMA")));
    const QImage shot = view->viewport()->grab().toImage();
    const auto cell = [&](int row, const char* field) {
        return view->visualRect(binding.model()->index(row, movements.columnIndex(field)))
            .adjusted(1, 1, -2, -2);
    };
    // A pixel counts as red when its red channel is above 180 and its green and blue are both
    // below 90.
    const auto hasRed = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (const QColor p = shot.pixelColor(x, y);
                    p.red() > 180 && p.green() < 90 && p.blue() < 90)
                    return true;
        return false;
    };
    // Either highlight colour is accepted, whichever the window's activation state gives on the
    // offscreen platform.
    const QColor highlight = shot.pixelColor(cell(1, "ACIKLAMA").topLeft());
    EXPECT_TRUE(highlight == view->palette().color(QPalette::Active, QPalette::Highlight) ||
                highlight == view->palette().color(QPalette::Inactive, QPalette::Highlight))
        << qPrintable(highlight.name());
    EXPECT_FALSE(hasRed(cell(1, "ACIKLAMA")))
        << "the focused cell is written in the selection's text colour";
    EXPECT_TRUE(hasRed(cell(1, "TUTAR"))) << "the row's other cells keep their colour";
    EXPECT_NE(shot.pixelColor(cell(1, "TUTAR").topLeft()), highlight);
    EXPECT_NE(shot.pixelColor(cell(1, "TUTAR").topLeft()),
              shot.pixelColor(cell(0, "TUTAR").topLeft()))
        << "yet they are marked as the selected row";
    EXPECT_TRUE(hasRed(cell(0, "ACIKLAMA")));
}
