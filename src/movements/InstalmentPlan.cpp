#include "movements/InstalmentPlan.h"

#include <cstdlib>

#include "db/Money.h"

namespace ortelan::movements {

namespace {

// numerator / denominator rounded to a whole number, exact halves to the even one.
qint64 divideHalfEven(qint64 numerator, qint64 denominator) {
    const bool negative = numerator < 0;
    const qint64 magnitude = std::llabs(numerator);
    qint64 quotient = magnitude / denominator;
    const qint64 twiceRemainder = 2 * (magnitude % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return negative ? -quotient : quotient;
}

}  // namespace

std::vector<InstalmentLine> instalmentPlan(double amount, double downPayment, int count,
                                           const QDate& firstDueDate, int intervalDays) {
    std::vector<InstalmentLine> lines;
    if (count <= 0 || !(amount > 0)) return lines;
    // Whole cents keep the shares and the remainder exact; doubles would drift.
    const qint64 netCents =
        (db::Money::fromDouble(amount) - db::Money::fromDouble(downPayment)).cents();
    const qint64 partCents = divideHalfEven(netCents, count);
    const qint64 restCents = netCents - partCents * count;
    lines.reserve(count);
    QDate due = firstDueDate;
    for (int i = 1; i <= count; ++i) {
        lines.push_back(
            {due, db::Money::fromCents(i == count ? partCents + restCents : partCents).toDouble()});
        due = due.addDays(intervalDays);
    }
    return lines;
}

}  // namespace ortelan::movements
