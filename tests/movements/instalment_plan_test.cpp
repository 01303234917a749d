/*
 * Checks instalmentPlan, which splits the amount less the down payment into count lines. A
 * parameterised suite compares each line's amount and checks that the lines add up to the net
 * amount to the cent. A second test checks that due dates step by the interval, in days, from the
 * first due date.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "movements/InstalmentPlan.h"

using ortelan::movements::instalmentPlan;

namespace {

// One plan request and its expected amounts; name becomes the test's suffix through the
// instantiation's name generator, so it must stay a valid gtest name.
struct PlanCase {
    const char* name;
    double amount;
    double downPayment;
    int count;
    std::vector<double> amounts;  // expected, in order
};

class InstalmentAmounts : public testing::TestWithParam<PlanCase> {};

// For example, 100 in 6 gives shares of 16.666…, each rounded to 16.67, and the last line takes
// 100 − 5 × 16.67 = 16.65.
TEST_P(InstalmentAmounts, SharesRoundHalfEvenAndTheLastLineTakesTheRest) {
    const PlanCase& c = GetParam();
    const auto lines = instalmentPlan(c.amount, c.downPayment, c.count, QDate(2025, 1, 15), 30);
    ASSERT_EQ(lines.size(), c.amounts.size());
    qint64 sumCents = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_DOUBLE_EQ(lines[i].amount, c.amounts[i]) << "line " << i + 1;
        // The sum is kept in whole cents through llround, so float error in the doubles cannot
        // fail the total.
        sumCents += std::llround(lines[i].amount * 100);
    }
    // Empty plans skip the sum check, since their net amount, such as 1000, would never match
    // zero.
    if (!lines.empty()) {
        EXPECT_EQ(sumCents, std::llround((c.amount - c.downPayment) * 100))
            << "lines must add up to the net amount";
    }
}

// 0.25 / 2 = 0.125 rounds to the even 0.12 and the last line gets 0.13. 0.06 / 4 = 0.015 rounds up
// to 0.02, leaving 0.00 for the last line. A count or amount of zero or below gives no lines, but
// a down payment above the amount still gives lines, negative ones.
INSTANTIATE_TEST_SUITE_P(
    Plans, InstalmentAmounts,
    testing::Values(
        PlanCase{"ThirdsPutTheCentOnTheLast", 1000, 0, 3, {333.33, 333.33, 333.34}},
        PlanCase{"SixthsRoundUpAndTheLastGivesBack",
                 100,
                 0,
                 6,
                 {16.67, 16.67, 16.67, 16.67, 16.67, 16.65}},
        PlanCase{"ExactHalfCentGoesToEven", 0.25, 0, 2, {0.12, 0.13}},
        PlanCase{"HalfCentOddGoesUp", 0.06, 0, 4, {0.02, 0.02, 0.02, 0.00}},
        PlanCase{"DownPaymentComesOffFirst", 1000, 100, 3, {300, 300, 300}},
        PlanCase{"SingleLineTakesEverything", 1234.56, 0, 1, {1234.56}},
        PlanCase{"DownPaymentAboveAmountGivesNegativeLines", 100, 160, 4, {-15, -15, -15, -15}},
        PlanCase{"NegativeHalfCentGoesToEven", 100, 100.25, 2, {-0.12, -0.13}},
        PlanCase{"CountZeroGivesNoPlan", 1000, 0, 0, {}},
        PlanCase{"NegativeCountGivesNoPlan", 1000, 0, -2, {}},
        PlanCase{"AmountZeroGivesNoPlan", 0, 0, 3, {}},
        PlanCase{"NegativeAmountGivesNoPlan", -50, 0, 3, {}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// Line i falls due on first + i × interval days. From 15 January 2025, 60 days later is 16 March,
// but in leap 2024 it is 15 March; an interval of 0 puts every line on the first date.
TEST(InstalmentDates, StepByTheIntervalFromTheFirstDueDate) {
    struct {
        QDate first;
        int interval;
        std::vector<QDate> expected;
    } cases[] = {
        {QDate(2025, 1, 15),
         30,
         {QDate(2025, 1, 15), QDate(2025, 2, 14), QDate(2025, 3, 16)}},  // not a leap year
        {QDate(2024, 1, 15),
         30,
         {QDate(2024, 1, 15), QDate(2024, 2, 14), QDate(2024, 3, 15)}},  // leap year
        {QDate(2025, 12, 20),
         7,
         {QDate(2025, 12, 20), QDate(2025, 12, 27), QDate(2026, 1, 3)}},  // over the year end
        {QDate(2025, 5, 1), 0, {QDate(2025, 5, 1), QDate(2025, 5, 1), QDate(2025, 5, 1)}},
    };
    for (const auto& c : cases) {
        // Only the dates vary here; 300 in 3 keeps the amounts trivial.
        const auto lines = instalmentPlan(300, 0, 3, c.first, c.interval);
        ASSERT_EQ(lines.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i].dueDate, c.expected[i])
                << c.first.toString(Qt::ISODate).toStdString() << " + " << c.interval << ", line "
                << i + 1;
    }
}

}  // namespace
