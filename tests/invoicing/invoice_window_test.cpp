// The invoice window on the DEMO company, driven through its commands, its property list
// and the grids' own editors, as a user drives it.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include "EventLoop.h"
#include "GridTyping.h"
#include "InvoiceScreenTest.h"
#include "ModalSteps.h"
#include "Snapshot.h"
#include "db/Money.h"
#include "invoicing/TFrm_Stok_Karti.h"
#include "invoicing/TFrm_Tanimlar.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "ui/PropertyGrid.h"

using namespace ortelan;
using invoicing::TFrm_Fatura;

namespace {

// Separators become "|", so the expected lists below show where each menu's groups break.
QStringList menuTexts(const QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

// Types into one row of the header's property list and leaves it with Enter.
void typeIntoHeader(TFrm_Fatura& window, const char* field, const QString& text) {
    // The editor of one row in the header's property list. ASSERT_TRUE ends only this helper when
    // the field has no line edit.
    auto* line = qobject_cast<QLineEdit*>(window.headerGrid()->editor(QString::fromLatin1(field)));
    ASSERT_TRUE(line) << field;
    line->setFocus();
    // Selecting all before inserting replaces the field's old text, as typing over it would.
    line->selectAll();
    line->insert(text);
    // Enter leaves the editor, which is the step that writes the text into the header.
    QTest::keyClick(line, Qt::Key_Return);
}

// Money values are compared in whole cents, so rounding is tested exactly, never through doubles.
qint64 cents(const QVariant& v) { return db::Money::fromValue(v).cents(); }

}  // namespace

// header and lines refer to the data module's invoice datasets, which the window works on
// directly.
class InvoiceWindowTest : public test::InvoiceScreenTest {
  protected:
    db::Dataset& header = dm.Tbl_Fatura_Ust;
    db::Dataset& lines = dm.Tbl_Fatura_Alt;

    // A free line typed into the grid, as Ins gives it.
    void typeLine(TFrm_Fatura& window, const QStringList& values) {
        // AddLine runs first, then the values fill the fields in the order listed. A shorter list
        // leaves the remaining cells as the new line has them.
        window.command(TFrm_Fatura::AddLine)->trigger();
        const char* const fields[] = {"STOK_ADI", "MIKTAR", "BIRIM_FIYAT", "ISKONTO_ORANI",
                                      "KDV_ORANI"};
        for (int i = 0; i < values.size(); ++i)
            test::typeIntoCell(*window.grid(), fields[i], values[i]);
    }
};

TEST_F(InvoiceWindowTest, OpensOnTheNewestInvoiceWithItsMenusAsWritten) {
    auto window = open();
    EXPECT_EQ(window->windowTitle(), "Fatura Yazdır");
    EXPECT_EQ(shownNumber(*window), "125");
    EXPECT_EQ(window->headerGrid()->shownText("UNVANI"), "GÜNEŞ KONUT YAPI KOOPERATİFİ");
    EXPECT_EQ(lines.rowCount(), 2);
    ui::BandedGrid& grid = *window->grid();
    // Footers are summed on the next event loop turn, so they are read only after settling.
    test::settle(50);  // footers are summed on the next turn
    // Header texts end in a space (see "0,00 " further down), hence the space appended to the
    // footer text.
    EXPECT_EQ(grid.footerText(grid.columnOfField("TUTAR")) + u' ',
              window->headerGrid()->shownText("ARA_TOPLAM"))
        << "the lines' footer and the header's total agree";

    QStringList menus;
    for (QAction* a : window->findChild<QMenuBar*>()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"işlemler", "Tanmlar", "Filtre Uygula", "Gönder", "Yazdır"}));
    const QMenuBar* bar = window->findChild<QMenuBar*>();
    // By position, the menu bar's actions 0, 2 and 4 are the "işlemler", "Filtre Uygula" and
    // "Yazdır" menus.
    EXPECT_EQ(menuTexts(bar->actions()[0]->menu()),
              QStringList({"F2 Kaydet", "F3 Vazgeç", "|", "F5 Fatura Ekle", "F6 Fatura Sil", "|",
                           "Fatura Satır Ekle", "Fatura Satır Sil"}));
    EXPECT_EQ(menuTexts(bar->actions()[2]->menu()), QStringList({"Tarih : Dün",
                                                                 "Tarih : Bugün",
                                                                 "|",
                                                                 "Tarih : Bu hafta içinde",
                                                                 "Tarih : Bu ay içinde",
                                                                 "Tarih : Bu yıl içinde",
                                                                 "|",
                                                                 "Vade Tarihi : Dün",
                                                                 "Vade Tarihi : Bugün",
                                                                 "Vade Tarihi : Yarın",
                                                                 "|",
                                                                 "Vade Tarihi : Bu hafta içinde",
                                                                 "Vade Tarihi : Bir sonraki hafta",
                                                                 "|",
                                                                 "Vade Tarihi : Bu ay içinde",
                                                                 "Vade Tarihi : Bir sonraki ay",
                                                                 "|",
                                                                 "Vade Tarihi : Bu yıl içinde",
                                                                 "Vade Tarihi : Bir sonraki yıl",
                                                                 "|",
                                                                 "Filtre Yok"}));
    EXPECT_EQ(
        menuTexts(bar->actions()[4]->menu()),
        QStringList({"Fatura (Nokta Vuruşlu Yazıcı)", "Fatura (Grafik)", "|", "Proforma Fatura",
                     "|", "İrsaliye (Nokta Vuruşlu Yazıcı)", "İrsaliye (Grafik)", "|",
                     "Satış Teklifi", "Satınalma İsteği", "|", "Tanımlı Raporlar"}));
    EXPECT_FALSE(window->command(TFrm_Fatura::TemplateReports)->isEnabled())
        << "the launcher is the navigator's, and this one was given no report module";
    QStringList tabs;
    for (int i = 0; i < window->tabs()->count(); ++i) tabs << window->tabs()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Fatura Kalemleri", "Cariyi Listeden Seç",
                                 "Fatura Satırını Listeden Ekle"}));
    // Renders the window for comparison with the stored "fatura" image.
    test::snapshot(window.get(), "fatura");
    window->command(TFrm_Fatura::Cancel)->trigger();
    // Cancel closes the header dataset as the window goes.
    EXPECT_FALSE(header.isOpen());
}

// DEMO's counter stands at 125, the number of its one invoice.
TEST_F(InvoiceWindowTest, NewInvoicesTakeNumbersThatNeverRepeat) {
    auto window = open();
    for (const char* expected : {"126", "127", "128"}) {
        window->command(TFrm_Fatura::NewInvoice)->trigger();
        EXPECT_EQ(shownNumber(*window), expected);
        EXPECT_EQ(header.value("TARIH").toDate(), QDate::currentDate());
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << "an empty new invoice is nothing to save";
    // Three new invoices, none saved, already moved the counter from 125 to 128.
    EXPECT_EQ(counter(), 128) << "taken at once, before any save";
    // Another workstation's insert is numbered 129 while 126 to 128 are still unsaved here, so it
    // shares none of them.
    test::exec(*otherTr,
               "INSERT INTO SATIS_FATURASI_UST (ID) VALUES (GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1))");
    EXPECT_EQ(test::scalar(*otherTr, "SELECT MAX(EVRAK_NO) FROM SATIS_FATURASI_UST").toString(),
              "129")
        << "another workstation, while these three are not saved";
    otherTr->commit();
    window->command(TFrm_Fatura::Cancel)->trigger();
    // Cancel drops 126 to 128. 128 is not the last number issued, since 129 is in use, so the
    // counter stays at 129.
    EXPECT_EQ(counter(), 129) << "128 lies below a number in use: the gap stays";

    window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    EXPECT_EQ(shownNumber(*window), "130");
    window->command(TFrm_Fatura::Back)->trigger();  // nothing typed: no question, nothing kept
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(window->isVisible());
    // 130 was the last number issued and was never printed, so it was given back.
    EXPECT_EQ(counter(), 129) << "the last number issued, never printed, comes back";

    window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    // Printing 130 fixes it. Cancel then drops the invoice, but the counter keeps 130, and only
    // 125 and 129 are saved.
    window->printCommand("Fatura (Grafik)")->trigger();
    window->command(TFrm_Fatura::Cancel)->trigger();
    EXPECT_EQ(counter(), 130) << "a printed number is never issued again";
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_UST").toInt(), 2);
}

TEST_F(InvoiceWindowTest, QuantityBoxAddsALineOnlyForANumberWrittenTheTurkishWay) {
    auto window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    window->tabs()->setCurrentIndex(TFrm_Fatura::StockTab);
    ASSERT_TRUE(dm.Tbl_Stok_Liste.isOpen()) << "the stock list is read while it is shown";
    EXPECT_EQ(dm.Tbl_Stok_Liste.value("STOK_ADI").toString(), "EKSKAVATÖR ÇALIŞMASI")
        << "sorted by name";
    // typed is what the quantity box returns, added says whether a line appears, quantity is the
    // stored amount, and warned says whether the invalid-quantity message is shown. For example,
    // "1.250,5" uses a dot for thousands and is read as 1250,5.
    const struct {
        std::optional<QString> typed;  // nullopt: İptal
        bool added;
        double quantity;
        bool warned;
    } cases[] = {{QString(), false, 0, false},    {std::nullopt, false, 0, false},
                 {"0", false, 0, false},          {"0,0", true, 0, false},
                 {"1,5", true, 1.5, false},       {" 2 ", true, 2, false},
                 {"1.5", false, 0, true},         {"abc", false, 0, true},
                 {"1.250,5", true, 1250.5, false}};
    for (const auto& c : cases) {
        // Names the case in failures; a cancelled box appears as "İptal".
        SCOPED_TRACE(c.typed.value_or("İptal").toStdString());
        const int before = lines.rowCount();
        messages.shown.clear();
        // One input per pick: the next quantity box returns this value.
        messages.inputs = {c.typed};
        window->command(TFrm_Fatura::PickStock)->trigger();
        EXPECT_EQ(lines.rowCount(), before + (c.added ? 1 : 0));
        EXPECT_EQ(messages.shown.size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(messages.lastText(), "Geçerli bir miktar giriniz.");
        }
        if (!c.added) continue;
        EXPECT_DOUBLE_EQ(lines.value("MIKTAR").toDouble(), c.quantity);
        EXPECT_EQ(lines.value("STOK_KODU").toString(), "HZM-001")
            << "the card's data arrive with the line";
        // The picked card costs 1800 per unit. For 1,5 that is 2700,00, or 270000 cents; for
        // 1250,5 it is 225090000 cents.
        EXPECT_EQ(cents(lines.value("TUTAR")), qint64(std::llround(c.quantity * 1800 * 100)));
    }
    EXPECT_EQ(window->tabs()->currentIndex(), int(TFrm_Fatura::StockTab))
        << "ready for the next pick";
    EXPECT_TRUE(window->hasUnsavedChanges());
    window->command(TFrm_Fatura::ShowLines)->trigger();
    // Going back to the lines closes the stock list, which is open only while its tab is shown.
    EXPECT_FALSE(dm.Tbl_Stok_Liste.isOpen());
    window->command(TFrm_Fatura::Cancel)->trigger();
}

// Each line as the database computes it, in cents, and the header as the sum of its lines.
TEST_F(InvoiceWindowTest, LinesAndHeaderAgreeToTheCent) {
    // Each case is one line's expected cents: amount, discount, base, VAT and total. For the
    // second row: 3 × 0,335 = 1,005 rounds to 101; 10% of that is 10; the base is 91; 18% VAT is
    // 0,1638, or 16; the total is 107.
    const struct {
        const char* quantity;
        const char* price;
        const char* discount;
        const char* vat;
        qint64 amount, reduction, base, tax, total;
    } cases[] = {
        {"8", "1800", "0", "20", 1440000, 0, 1440000, 288000, 1728000},
        {"3", "0,335", "10", "18", 101, 10, 91, 16, 107},  // 1,005 is a cent up, 0,1638 a cent
        {"1", "0,25", "0", "10", 25, 0, 25, 3, 28},        // 0,025 VAT rounds away from zero
        {"-2", "12,345", "5", "20", -2469, -123, -2346, -469,
         -2815},  // a return: rounded as its mirror
        {"7", "33,3333", "12,5", "8", 23333, 2917, 20416, 1633, 22049},
    };
    auto window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        typeLine(*window, {"Kalem", c.quantity, c.price, c.discount, c.vat});
        EXPECT_EQ(cents(lines.value("TUTAR")), c.amount);
        EXPECT_EQ(cents(lines.value("INDIRIM_TUTARI")), c.reduction);
        EXPECT_EQ(cents(lines.value("MATRAH")), c.base);
        EXPECT_EQ(cents(lines.value("KDV_TUTARI")), c.tax);
        EXPECT_EQ(cents(lines.value("KDVLI_MATRAH")), c.total);
    }
    ui::BandedGrid& grid = *window->grid();
    test::settle(50);  // footers are summed on the next turn
    const std::pair<const char*, const char*> sums[] = {{"TUTAR", "ARA_TOPLAM"},
                                                        {"INDIRIM_TUTARI", "ISKONTO_TOPLAM"},
                                                        {"KDV_TUTARI", "KDV_TOPLAM"},
                                                        {"KDVLI_MATRAH", "GENEL_TOPLAM"}};
    // Each header total must equal the sum of its line column, in the header value, the grid
    // footer and the text shown.
    for (const auto& [line, total] : sums) {
        qint64 sum = 0;
        for (const auto& c : cases)
            sum += std::string_view(line) == "TUTAR"            ? c.amount
                   : std::string_view(line) == "INDIRIM_TUTARI" ? c.reduction
                   : std::string_view(line) == "KDV_TUTARI"     ? c.tax
                                                                : c.total;
        EXPECT_EQ(cents(header.value(total)), sum) << total;
        EXPECT_EQ(grid.footerSum(grid.columnOfField(line)).cents(), sum) << line;
        EXPECT_EQ(window->headerGrid()->shownText(total),
                  db::Money::fromCents(sum).toString() + u' ')
            << total;
    }
    // The grand total is the subtotal minus discounts plus VAT. For the first row alone: 1440000 -
    // 0 + 288000 = 1728000.
    EXPECT_EQ(cents(header.value("GENEL_TOPLAM")), cents(header.value("ARA_TOPLAM")) -
                                                       cents(header.value("ISKONTO_TOPLAM")) +
                                                       cents(header.value("KDV_TOPLAM")));

    while (!lines.isEmpty())
        window->command(TFrm_Fatura::DeleteLine)->trigger();  // each asked, answered Yes
    // With every line gone, all four header totals return to zero.
    for (const char* total : {"ARA_TOPLAM", "ISKONTO_TOPLAM", "KDV_TOPLAM", "GENEL_TOPLAM"}) {
        EXPECT_EQ(cents(header.value(total)), 0) << total;
        EXPECT_EQ(window->headerGrid()->shownText(total), "0,00 ") << total;
    }
    EXPECT_EQ(messages.lastText(), "Fatura kalemini silmek istiyor musunuz?");
    window->command(TFrm_Fatura::Cancel)->trigger();
}

TEST_F(InvoiceWindowTest, EscAsksOnlyAboutWorkThatWouldBeLost) {
    // The three cases share one database, so savedInvoices counts up. The dropped case still finds
    // 2, because the invoice saved in the case before it stays.
    const struct {
        const char* name;
        bool typed;
        ui::Answer answer;
        int savedInvoices;
    } cases[] = {{"nothing typed", false, ui::Answer::Yes, 1},
                 {"saved", true, ui::Answer::Yes, 2},
                 {"dropped", true, ui::Answer::No, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        messages.answers = {c.answer};
        auto window = open();
        window->command(TFrm_Fatura::NewInvoice)->trigger();
        if (c.typed) typeIntoHeader(*window, "UNVANI", QStringLiteral("ELDEN SATIŞ"));
        EXPECT_EQ(window->hasUnsavedChanges(), c.typed);
        // Esc is sent to the header grid, not to the window itself.
        QTest::keyClick(window->headerGrid(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(messages.shown.size(), c.typed ? 1 : 0);
        if (c.typed) {
            EXPECT_EQ(messages.lastText(), "Yaptığınız değişiklikleri kaydetmek istiyor musunuz?");
            EXPECT_EQ(messages.shown.last().caption, "Onay");
        }
        EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_UST").toInt(), c.savedInvoices);
    }
    // The saved case took 126, since the untouched first case had given 126 back.
    EXPECT_EQ(committed("SELECT UNVANI FROM SATIS_FATURASI_UST WHERE EVRAK_NO = '126'").toString(),
              "ELDEN SATIŞ");
    // The dropped case had taken 127, which came back as the last number issued.
    EXPECT_EQ(counter(), 126) << "the dropped invoice gave its number back";
}

// F5 with unsaved work asks, and either way the window goes on with a new invoice.
TEST_F(InvoiceWindowTest, NewInvoiceSavesOrDropsTheUnsavedOneFirst) {
    auto window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();  // 126
    typeIntoHeader(*window, "UNVANI", QStringLiteral("BİRİNCİ"));
    messages.answers = {ui::Answer::Yes};
    // The first answer, Yes, saves 126 before 127 is issued.
    window->command(TFrm_Fatura::NewInvoice)->trigger();  // 127
    EXPECT_EQ(committed("SELECT UNVANI FROM SATIS_FATURASI_UST WHERE EVRAK_NO = '126'").toString(),
              "BİRİNCİ");
    EXPECT_EQ(shownNumber(*window), "127");
    EXPECT_FALSE(window->hasUnsavedChanges());
    typeIntoHeader(*window, "UNVANI", QStringLiteral("İKİNCİ"));
    messages.answers = {ui::Answer::No};
    // Answering No drops 127. Being the last number issued and unprinted, it comes back, and the
    // new invoice takes 127 again.
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    EXPECT_EQ(shownNumber(*window), "127") << "127 was dropped and given back, then taken again";
    EXPECT_TRUE(window->isVisible());
    // Both F5 presses with unsaved work asked once; the list was not cleared between them.
    EXPECT_EQ(messages.shown.size(), 2);
    window->command(TFrm_Fatura::Save)->trigger();
    // 125, 126 and the second 127 are saved.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_UST").toInt(), 3);
}

TEST_F(InvoiceWindowTest, OtherScreensSaveOrDropOnlyTheirOwnWork) {
    auto window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    typeIntoHeader(*window, "UNVANI", QStringLiteral("YARIM FATURA"));
    typeLine(*window, {"Kazı", "2", "100"});
    const QVariant invoice = header.value("ID");

    // The ledger, opened while the invoice is half typed, adds a movement and drops it.
    db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
    // Restricts the ledger's account to the one with the lowest ID before the ledger opens.
    account.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    account.setParam(QStringLiteral("ID"),
                     test::scalar(dm.IBTransaction, "SELECT MIN(ID) FROM CARI_KART"));
    account.open();
    {
        // The ledger lives only inside the braces, so it is destroyed before the stock cards open.
        movements::TFrm_Cari_Hareket ledger(dm, context);
        ledger.show();
        ledger.command(movements::MovementEntry::AddMovement)->trigger();
        ledger.command(movements::MovementEntry::Cancel)->trigger();
    }
    // The stock cards: one added and dropped, one added and saved.
    for (const bool keep : {false, true}) {
        // The handler runs on the stock card window that DefineStock opens below. The first pass
        // cancels its new card; the second saves it.
        test::onModal<invoicing::TFrm_Stok_Karti>([keep](invoicing::TFrm_Stok_Karti& stock) {
            stock.command(invoicing::TFrm_Stok_Karti::AddRow)->trigger();
            test::typeIntoCell(
                *stock.grid(), "STOK_ADI",
                keep ? QStringLiteral("DOLGU TOPRAĞI") : QStringLiteral("VAZGEÇİLEN"));
            stock.command(keep ? ui::EntryScreen::Save : ui::EntryScreen::Cancel)->trigger();
        });
        window->command(TFrm_Fatura::DefineStock)->trigger();
    }
    // The invoice is found again by its ID. After the other screens, it must still hold its
    // unsaved title and its one line.
    ASSERT_TRUE(header.locate("ID", invoice));
    EXPECT_EQ(header.value("UNVANI").toString(), "YARIM FATURA");
    EXPECT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM STOK_KARTI WHERE STOK_ADI = 'DOLGU TOPRAĞI'").toInt(),
              1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM STOK_KARTI WHERE STOK_ADI = 'VAZGEÇİLEN'").toInt(),
              0);
    EXPECT_EQ(
        committed("SELECT COUNT(*) FROM SATIS_FATURASI_UST WHERE UNVANI = 'YARIM FATURA'").toInt(),
        0)
        << "none of them saved the invoice either";
    window->tabs()->setCurrentIndex(TFrm_Fatura::StockTab);
    // The card saved in the stock window can be picked at once from the invoice's stock tab.
    EXPECT_TRUE(dm.Tbl_Stok_Liste.locate("STOK_ADI", QStringLiteral("DOLGU TOPRAĞI")))
        << "picked from at once";

    window->command(TFrm_Fatura::Save)->trigger();
    EXPECT_FALSE(window->isVisible());
    // The saved line is 2 × 100, so its TUTAR is 200.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_ALT L JOIN SATIS_FATURASI_UST H ON "
                        "H.ID = L.FATURA_ID "
                        "WHERE H.UNVANI = 'YARIM FATURA' AND L.TUTAR = 200")
                  .toInt(),
              1);
}

TEST_F(InvoiceWindowTest, QuickInvoiceGoesFromAccountToStockCards) {
    auto window = open();
    window->command(TFrm_Fatura::QuickInvoice)->trigger();
    EXPECT_TRUE(window->isQuickInvoice());
    EXPECT_EQ(window->tabs()->currentIndex(), int(TFrm_Fatura::AccountsTab));
    ASSERT_TRUE(dm.Tbl_Fatura_Cari.isOpen());
    ASSERT_TRUE(dm.Tbl_Fatura_Cari.locate("CARI_KODU", QStringLiteral("120.001")));
    // Enter on the chosen account fills the header, then moves on to the stock tab.
    QTest::keyClick(window->accountList()->view(ui::Band::Middle), Qt::Key_Return);
    EXPECT_EQ(header.value("UNVANI").toString(), "YILDIZ İNŞAAT TAAHHÜT LTD. ŞTİ.");
    EXPECT_EQ(window->headerGrid()->shownText("VERGI_NO"), "9870123456")
        << "the account's data, copied by the database";
    EXPECT_EQ(window->tabs()->currentIndex(), int(TFrm_Fatura::StockTab));
    EXPECT_FALSE(dm.Tbl_Fatura_Cari.isOpen());
    // Answers the quantity box that picking a stock card brings up.
    messages.inputs = {QStringLiteral("4")};
    QTest::keyClick(window->stockList()->view(ui::Band::Middle), Qt::Key_Return);
    EXPECT_EQ(lines.rowCount(), 1);
    window->command(TFrm_Fatura::ShowLines)->trigger();
    EXPECT_FALSE(window->isQuickInvoice());
    window->command(TFrm_Fatura::Cancel)->trigger();
}

// A filter preset that hides every invoice leaves the window without one: every command
// that needs one says so and writes nothing.
TEST_F(InvoiceWindowTest, CommandsWithoutAnInvoiceSayWhyAndWriteNothing) {
    auto window = open();
    // Under the due-date preset for yesterday no invoice is listed, so the window has none to work
    // on.
    window->preset("Vade Tarihi : Dün")->trigger();
    ASSERT_EQ(header.rowCount(), 0);
    const struct {
        int command;
        const char* message;
    } cases[] = {{TFrm_Fatura::AddLine,
                  "Fatura bulunamadı ! Önce \"F5 Fatura Ekle\" ile bir fatura ekleyiniz."},
                 {TFrm_Fatura::PickStock,
                  "Fatura bulunamadı ! Önce \"F5 Fatura Ekle\" ile bir fatura ekleyiniz."},
                 {TFrm_Fatura::PickAccount,
                  "Fatura bulunamadı ! Önce \"F5 Fatura Ekle\" ile bir fatura ekleyiniz."},
                 {TFrm_Fatura::DeleteLine, "Silinecek kayıt bulunamadı !"},
                 {TFrm_Fatura::DeleteInvoice, "Silinecek kayıt bulunamadı !"}};
    for (const auto& c : cases) {
        messages.shown.clear();
        // A quantity is ready in case a box is asked. Only the warning may appear, so exactly one
        // message is expected.
        messages.inputs = {QStringLiteral("1")};
        window->command(c.command)->trigger();
        ASSERT_EQ(messages.shown.size(), 1) << c.command;
        EXPECT_EQ(messages.lastText(), c.message);
        EXPECT_EQ(messages.shown.last().caption, "Uyarı");
    }
    EXPECT_FALSE(window->headerGrid()->editor("UNVANI")->focusPolicy() & Qt::TabFocus)
        << "nothing to type into";
    // DEMO's two lines stay as they were.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_ALT").toInt(), 2);
    window->command(TFrm_Fatura::Back)->trigger();
    // Still the one warning from the last case: Back had nothing to save and asked nothing.
    EXPECT_TRUE(messages.shown.size() == 1) << "nothing to save";
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_ALT WHERE FATURA_ID IS NULL").toInt(),
              0);
}

TEST_F(InvoiceWindowTest, DeletingAnInvoiceTakesItsLinesWithIt) {
    auto window = open();
    // No keeps the invoice. The second delete request is not answered No, and the invoice goes
    // from the list.
    messages.answers = {ui::Answer::No};
    window->command(TFrm_Fatura::DeleteInvoice)->trigger();
    EXPECT_EQ(messages.lastText(), "Faturayı silmek istiyor musunuz?");
    EXPECT_EQ(header.rowCount(), 1);
    window->command(TFrm_Fatura::DeleteInvoice)->trigger();
    EXPECT_EQ(header.rowCount(), 0);
    EXPECT_TRUE(window->hasUnsavedChanges());
    window->command(TFrm_Fatura::Save)->trigger();
    // Saving the delete removed invoice 125's lines with it.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_ALT").toInt(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_UST").toInt(), 0);
}

// A saved line deleted on another workstation, then changed here: the change is refused
// with a message, never reported as saved.
TEST_F(InvoiceWindowTest, AChangeToARowGoneElsewhereIsRefused) {
    auto window = open();
    // DEMO's line with quantity 6 is deleted and committed elsewhere, while this window still
    // lists it.
    test::exec(*otherTr, "DELETE FROM SATIS_FATURASI_ALT WHERE MIKTAR = 6");
    otherTr->commit();
    ASSERT_TRUE(lines.locate("MIKTAR", 6));
    test::typeIntoCell(*window->grid(), "MIKTAR", QStringLiteral("7"));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_TRUE(messages.lastText().contains("başka bir iş istasyonunda silinmiş"))
        << messages.lastText().toStdString();
    // Only the other line remains, so the changed line was not written back.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_ALT").toInt(), 1);
    window->command(TFrm_Fatura::Cancel)->trigger();
}

TEST_F(InvoiceWindowTest, SettingsWriteOnlyWhatTheUserChanged) {
    auto window = open();
    auto takeNumberElsewhere = [this] {
        test::exec(
            *otherTr,
            "INSERT INTO SATIS_FATURASI_UST (ID) VALUES (GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1))");
        otherTr->commit();
    };
    const auto close = [](invoicing::TFrm_Tanimlar& settings) { settings.cancel(); };
    test::onModal<invoicing::TFrm_Tanimlar>(
        [&](invoicing::TFrm_Tanimlar& settings) {
            EXPECT_EQ(settings.windowTitle(), "Tanımlar");
            EXPECT_EQ(settings.properties()->shownText("FATURA_NO"), "125");
            auto* note = qobject_cast<QLineEdit*>(settings.properties()->editor("DIP_NOT_1"));
            note->setFocus();
            note->setText(QStringLiteral("Teşekkür ederiz."));
            // The counter moves to 126 while only the footnote is edited.
            takeNumberElsewhere();  // 126, while the footnote is being typed
            QTest::keyClick(&settings, Qt::Key_F2);
            EXPECT_FALSE(settings.isVisible());
        },
        close);
    window->command(TFrm_Fatura::Settings)->trigger();
    EXPECT_EQ(committed("SELECT DIP_NOT_1 FROM TANIMLAR").toString(), "Teşekkür ederiz.");
    // Saving must leave the counter at 126, not write back the 125 it showed when opened.
    EXPECT_EQ(counter(), 126) << "saving the footnotes left the counter alone";

    test::onModal<invoicing::TFrm_Tanimlar>(
        [&](invoicing::TFrm_Tanimlar& settings) {
            auto* number = qobject_cast<QLineEdit*>(settings.properties()->editor("FATURA_NO"));
            number->setFocus();
            number->setText(QStringLiteral("500"));
            // The counter changed to 127 after the settings read it. Saving 500 is refused, and
            // the form stays open showing 127.
            takeNumberElsewhere();  // 127: the counter changed since it was read
            QTest::keyClick(&settings, Qt::Key_F2);
            ASSERT_TRUE(test::waitUntil([&] { return messages.shown.size() == 1; }));
            EXPECT_TRUE(messages.lastText().contains("başka bir iş istasyonunda değiştirildi"))
                << messages.lastText().toStdString();
            EXPECT_TRUE(settings.isVisible());
            EXPECT_EQ(settings.properties()->shownText("FATURA_NO"), "127")
                << "the saved counter is shown";
        },
        close);
    window->command(TFrm_Fatura::Settings)->trigger();
    EXPECT_EQ(counter(), 127);
    window->command(TFrm_Fatura::Cancel)->trigger();
}

// No way through the window gives two invoices one number: a number dropped with its
// invoice comes back, the counter cannot be set back over saved numbers, and a number
// typed by hand that another invoice carries is refused.
TEST_F(InvoiceWindowTest, NoNumberIsLostOrGivenTwice) {
    auto window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    EXPECT_EQ(shownNumber(*window), "126");
    // The new invoice is deleted before anything is saved. 126 is still the last number issued and
    // unprinted, so it returns.
    window->command(TFrm_Fatura::DeleteInvoice)->trigger();
    window->command(TFrm_Fatura::Save)->trigger();
    EXPECT_EQ(counter(), 125) << "126 was never printed nor saved";

    window = open();
    window->command(TFrm_Fatura::NewInvoice)->trigger();
    EXPECT_EQ(shownNumber(*window), "126");
    messages.shown.clear();
    // Typing 125, a number invoice 125 already carries, brings up the refusal.
    typeIntoHeader(*window, "EVRAK_NO", QStringLiteral("125"));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(messages.lastText(),
              "Fatura No 125 başka bir faturada kullanılıyor; başka bir numara yazın.");
    window->command(TFrm_Fatura::Cancel)->trigger();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_UST WHERE EVRAK_NO = '125'").toInt(),
              1);
    // Cancel gave back 126, so the counter is at 125 again.
    EXPECT_EQ(counter(), 125);

    window = open();

    messages.shown.clear();
    test::onModal<invoicing::TFrm_Tanimlar>(
        [&](invoicing::TFrm_Tanimlar& settings) {
            auto* number = qobject_cast<QLineEdit*>(settings.properties()->editor("FATURA_NO"));
            number->setFocus();
            // The counter may not go below the saved invoice 125; the form stays open to change
            // it.
            number->setText(QStringLiteral("124"));
            QTest::keyClick(&settings, Qt::Key_F2);
            ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
            EXPECT_EQ(messages.lastText(),
                      "Fatura No 124 olamaz: 125 numaralı fatura kayıtlı, sayaç onun altına "
                      "indirilemez.");
            EXPECT_TRUE(settings.isVisible());
        },
        [](invoicing::TFrm_Tanimlar& settings) { settings.cancel(); });
    window->command(TFrm_Fatura::Settings)->trigger();
    EXPECT_EQ(counter(), 125);
    window->command(TFrm_Fatura::Cancel)->trigger();
}

// Another workstation deleted the invoice on screen: a line added to it is refused with
// a message and nothing is stored without its invoice.
TEST_F(InvoiceWindowTest, ALineForAnInvoiceDeletedElsewhereIsRefused) {
    auto window = open();
    // Deleting invoice 125 elsewhere takes its lines too, as the count below shows.
    test::exec(*otherTr, "DELETE FROM SATIS_FATURASI_UST WHERE EVRAK_NO = '125'");
    otherTr->commit();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_ALT").toInt(), 0)
        << "its lines went with it";
    // The window still shows 125. The line added to it is refused, and saving afterwards stores no
    // line without an invoice.
    window->command(TFrm_Fatura::AddLine)->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(messages.lastText(),
              "Bu fatura başka bir iş istasyonunda silinmiş; satırı kaydedilemedi. Faturayı "
              "yeniden yazın.");
    window->command(TFrm_Fatura::Save)->trigger();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SATIS_FATURASI_ALT").toInt(), 0);
}

TEST_F(InvoiceWindowTest, StockCardsAreAddedAndDeletedInTheirOwnList) {
    invoicing::TFrm_Stok_Karti stock(dm, context);
    stock.show();
    QApplication::setActiveWindow(&stock);
    EXPECT_EQ(stock.windowTitle(), "Fatura Satır Tanımları");
    db::Dataset& cards = dm.Tbl_Stok_Kart;
    ASSERT_EQ(cards.rowCount(), 5);
    // F7 adds a card row and F8 deletes the current one; only F2 and F3 close the window.
    QTest::keyClick(&stock, Qt::Key_F7);
    EXPECT_EQ(cards.rowCount(), 6);
    test::typeIntoCell(*stock.grid(), "STOK_ADI", QStringLiteral("KIRICI ÇALIŞMASI"));
    // Turkish form: the dot groups thousands and the comma marks decimals, so the price becomes
    // 2100.5.
    test::typeIntoCell(*stock.grid(), "BIRIM_FIYAT", QStringLiteral("2.100,5"));
    EXPECT_DOUBLE_EQ(cards.value("BIRIM_FIYAT").toDouble(), 2100.5);
    while (!cards.isEmpty()) QTest::keyClick(&stock, Qt::Key_F8);  // each asked, answered Yes
    EXPECT_EQ(messages.lastText(), "Bu kaydı silmek istiyor musunuz?");
    messages.shown.clear();
    QTest::keyClick(&stock, Qt::Key_F8);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.lastText(), "Silinecek kayıt bulunamadı !");
    QTest::keyClick(&stock, Qt::Key_Escape);
    EXPECT_TRUE(stock.isVisible()) << "only F2 and F3 close it";
    QTest::keyClick(&stock, Qt::Key_F3);
    EXPECT_FALSE(stock.isVisible());
    // F3 dropped the new card and every delete, so all five cards are still saved.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM STOK_KARTI").toInt(), 5);
}
