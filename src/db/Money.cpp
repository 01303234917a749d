#include "Money.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace ortelan::db {

namespace {

// ROUND_MONEY hands amounts this large back as they are; cents do not matter there.
constexpr double kUnrounded = 9.0e12;

// The engine's cast of a double to a scaled integer: multiply, add a half away from
// zero, cut. Doing it the same way keeps the odd last-bit cases on the same side.
qint64 scaled(double amount, double factor) {
    double d = amount * factor;
    d += d > 0 ? 0.5 : -0.5;
    return qint64(d);
}

}  // namespace

Money Money::fromDouble(double amount) {
    if (!std::isfinite(amount)) return {};
    if (std::abs(amount) >= kUnrounded) {
        const double cents = amount * 100.0;
        const auto most = std::numeric_limits<qint64>::max();
        return std::abs(cents) < 9.2e18 ? Money(std::llround(cents))
                                        : Money(cents > 0 ? most : -most);
    }
    const qint64 micros = scaled(amount, 1e6);
    const qint64 half = micros < 0 ? -5'000 : 5'000;
    return Money((micros + half) / 10'000);  // division cuts toward zero: half away from zero
}

Money Money::fromValue(const QVariant& amount) {
    return amount.isNull() || !amount.isValid() ? Money() : fromDouble(amount.toDouble());
}

QString Money::toString() const {
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const qint64 whole = cents_ / 100, rest = std::abs(cents_ % 100);
    const QString sign = cents_ < 0 ? QStringLiteral("-") : QString();
    return sign + turkish.toString(std::abs(whole)) + turkish.decimalPoint() +
           QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

}  // namespace ortelan::db
