#pragma once

#include <QVariant>

#include <cmath>
#include <cstdint>

namespace ortelan::db {

// Money is summed and compared as whole cents: 100,10 + 200,20 - 300,30 is exactly zero,
// which a sum of doubles is not.
inline qint64 toCents(double amount) { return std::llround(amount * 100.0); }
inline qint64 toCents(const QVariant& amount) { return amount.isNull() ? 0 : toCents(amount.toDouble()); }
inline double fromCents(qint64 cents) { return double(cents) / 100.0; }

// "B" the account owes us, "A" we owe the account, "K" settled.
inline QString balanceState(qint64 balanceCents) {
    return balanceCents > 0 ? QStringLiteral("B") : balanceCents < 0 ? QStringLiteral("A") : QStringLiteral("K");
}

}  // namespace ortelan::db
