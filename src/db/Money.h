#pragma once

#include <QString>
#include <QVariant>
#include <compare>

namespace ortelan::db {

// An amount of money in whole cents, so 100,10 + 200,20 - 300,30 is exactly zero, which a
// sum of doubles is not. A double (the database stores amounts as doubles) becomes cents
// by the rule of the database's ROUND_MONEY: snapped to six decimals first, which takes
// away the binary noise of what was typed (1,005 is held as 1,00499…), then rounded half
// away from zero. The grid, its footers, the printouts and the triggers therefore never
// disagree by a cent.
class Money {
  public:
    // The largest amount the program takes, 999.999.999.999,99: far beyond any business
    // this program serves, and every sum of such amounts stays exact in cents.
    static constexpr qint64 kMaxCents = 99'999'999'999'999;

    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    static Money fromDouble(double amount);
    static Money fromValue(const QVariant& amount);  // an empty value is zero

    constexpr qint64 cents() const { return cents_; }
    double toDouble() const { return double(cents_) / 100.0; }
    constexpr bool isWithinLimit() const { return cents_ <= kMaxCents && cents_ >= -kMaxCents; }
    // "1.234.567,89": grouped, two decimals, a minus for a negative, in Turkish.
    QString toString() const;

    constexpr Money& operator+=(Money other) {
        cents_ += other.cents_;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        cents_ -= other.cents_;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    constexpr Money operator-() const { return Money(-cents_); }
    friend constexpr auto operator<=>(Money, Money) = default;

  private:
    constexpr explicit Money(qint64 cents) : cents_(cents) {}
    qint64 cents_ = 0;
};

// "B" the account owes us, "A" we owe the account, "K" settled.
inline QString balanceState(Money balance) {
    return balance > Money()   ? QStringLiteral("B")
           : balance < Money() ? QStringLiteral("A")
                               : QStringLiteral("K");
}

}  // namespace ortelan::db
