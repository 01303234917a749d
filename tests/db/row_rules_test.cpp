// Filters, sorting and money sums as the grids, footers and printouts see them.

#include <gtest/gtest.h>

#include <QDate>

#include "Sql.h"
#include "TestDatabases.h"
#include "db/Dataset.h"
#include "db/MemoryTable.h"
#include "db/Money.h"

using namespace ortelan;
using db::FilterOp;
using db::RowFilter;

namespace {

// Five rows of every kind a filter meets: Turkish letters in both cases, a NULL date,
// an empty text, amounts with cents.
const char* kRows =
    "select 1 as N, cast('Işık Yapı' as varchar(20)) as AD, date '2026-12-01' as T, cast(100.10 as "
    "numeric(15,2)) as M from rdb$database union all "
    "select 2, 'ışıl inşaat', date '2026-12-31', 200.20 from rdb$database union all "
    "select 3, 'İzmir Hafriyat', null, -300.30 from rdb$database union all "
    "select 4, '', date '2027-01-01', 0 from rdb$database union all "
    "select 5, 'Çınar', date '2026-11-30', 5 from rdb$database";

class RowRulesTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction tr{database.get()};
    db::Dataset rows{"Tbl_Satir", &tr};

    void SetUp() override {
        rows.setSelectSql(kRows);
        rows.open();
    }
    std::vector<int> shown(int column = 0) {
        std::vector<int> out;
        for (int r = 0; r < rows.rowCount(); ++r) out.push_back(rows.value(r, column).toInt());
        return out;
    }
};

}  // namespace

TEST_F(RowRulesTest, FilterOperatorsOnTextDatesAndNumbers) {
    const QDate dec1(2026, 12, 1), dec31(2026, 12, 31);
    using db::FilterCondition;
    const std::vector<std::pair<db::FilterCondition, std::vector<int>>> cases{
        {{"AD", FilterOp::BeginsWith, "ış"}, {1, 2}},  // dotless ı matches I, not İ
        {{"AD", FilterOp::BeginsWith, "İZ"}, {3}},
        {{"AD", FilterOp::Contains, "HAFRİYAT"}, {3}},
        {{"AD", FilterOp::EndsWith, "AAT"}, {2}},
        {{"AD", FilterOp::Equal, "çınar"}, {5}},
        {{"AD", FilterOp::IsEmpty, {}}, {4}},
        {{"T", FilterOp::IsEmpty, {}}, {3}},
        {{"T", FilterOp::Between, dec1, dec31}, {1, 2}},  // a row without a date is in no period
        {{"T", FilterOp::Less, dec1}, {5}},
        {{"T", FilterOp::NotEqual, dec1}, {2, 4, 5}},
        {{"M", FilterOp::GreaterOrEqual, 100.10}, {1, 2}},
        {{"M", FilterOp::Less, 0}, {3}},
    };
    for (const auto& [condition, expected] : cases) {
        rows.setFilter({RowFilter::Join::All, {condition}, {}});
        EXPECT_EQ(shown(), expected) << qPrintable(rows.filter().describe());
    }

    // (date in December and amount over 150) or an empty name
    RowFilter december{RowFilter::Join::All,
                       {{"T", FilterOp::GreaterOrEqual, dec1},
                        {"T", FilterOp::LessOrEqual, dec31},
                        {"M", FilterOp::Greater, 150}},
                       {}};
    rows.setFilter({RowFilter::Join::Any, {{"AD", FilterOp::IsEmpty, {}}}, {december}});
    EXPECT_EQ(shown(), (std::vector<int>{2, 4}));
    EXPECT_EQ(
        rows.filter().describe([](const QString& c) { return c == "T" ? QString("Tarih") : c; }),
        "AD boş veya (Tarih >= 01.12.2026 ve Tarih <= 31.12.2026 ve M > 150)");
    rows.clearFilter();
    EXPECT_EQ(rows.rowCount(), 5);
    EXPECT_THROW(rows.setFilter({RowFilter::Join::All, {{"YOK", FilterOp::Equal, 1}}, {}}),
                 db::DbError);
}

TEST_F(RowRulesTest, SortFollowsTheTurkishAlphabetOverSeveralColumnsAndClears) {
    rows.setSort({{"AD", Qt::AscendingOrder}});
    EXPECT_EQ(shown(), (std::vector<int>{4, 5, 1, 2, 3})) << "empty first, Ç after C, I/ı before İ";
    rows.setSort({{"T", Qt::DescendingOrder}, {"N", Qt::AscendingOrder}});
    EXPECT_EQ(shown(), (std::vector<int>{4, 2, 1, 5, 3})) << "a missing date last when descending";
    rows.clearSort();
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5})) << "back to the select's order";
}

TEST_F(RowRulesTest, MoneyColumnsKeepTheirScale) {
    EXPECT_EQ(rows.columnScale(rows.columnIndex("M")), 2) << "from the metadata, for sums in cents";
}

TEST(MemoryTableSource, ReadsLikeADatasetThroughTheRowSource) {
    db::MemoryTable table("Tbl_Bellek",
                          {{"ACIKLAMA", db::FieldType::Text}, {"TUTAR", db::FieldType::Double}});
    for (const char* text : {"şantiye", "Sondaj", "çek"})
        table.setValue(table.append(), "ACIKLAMA", text);
    table.setSortColumn("ACIKLAMA");
    const db::RowSource& source = table;
    QStringList seen;
    for (int r = 0; r < source.rowCount(); ++r)
        seen << source.value(r, source.columnIndex("aciklama")).toString();
    EXPECT_EQ(seen, (QStringList{"çek", "Sondaj", "şantiye"}));
    EXPECT_EQ(source.columnType(1), db::FieldType::Double);
}
