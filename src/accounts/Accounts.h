#pragma once

#include <QString>
#include <QVariant>
#include <functional>

#include "db/Money.h"

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::accounts {

// The balance under the account list: debit minus credit as an absolute amount, and
// "  K" (settled), "  B" (the accounts owe us) or "  A" (we owe them).
struct FooterBalance {
    db::Money amount;
    QString state;
};
FooterBalance footerBalance(db::Money debit, db::Money credit);

// An account with a movement or a job card cannot be deleted.
bool isInUse(data::Frm_DataModule& dm, const QVariant& accountId);

// Sets every account's debit and credit totals from its movements, account by account,
// and commits. `progress(done, total)` is called after each account.
void recalculateBalances(data::Frm_DataModule& dm,
                         const std::function<void(int done, int total)>& progress = {});

// The accounts of a balance list: debtors or creditors by the balance rounded to cents,
// of one group (:id_no) or of all.
QString balanceListSql(bool debtors, bool oneGroup);

}  // namespace ortelan::accounts
