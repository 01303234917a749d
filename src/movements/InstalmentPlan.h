#pragma once

#include <QDate>
#include <vector>

namespace ortelan::movements {

struct InstalmentLine {
    QDate dueDate;
    double amount = 0;
    friend bool operator==(const InstalmentLine&, const InstalmentLine&) = default;
};

// Splits (amount - downPayment) into `count` lines due every `intervalDays` from
// firstDueDate. Each line is the share rounded to the cent, halves to the even cent;
// whatever the rounding leaves over (either sign) goes on the last line, so the lines
// always add up to the net amount. Empty when count or amount is not above zero.
std::vector<InstalmentLine> instalmentPlan(double amount, double downPayment, int count,
                                           const QDate& firstDueDate, int intervalDays);

}  // namespace ortelan::movements
