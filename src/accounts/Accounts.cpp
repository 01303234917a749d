/*
 * Account helpers: the footer balance of the account list, a check for whether an account is
 * referenced, a per-account recomputation of stored debit and credit totals, and the SQL of the
 * balance lists.
 */
#include "Accounts.h"

#include "data/Frm_DataModule.h"

namespace ortelan::accounts {

// For example, debit 100 and credit 250 give a balance of −150, shown as the amount 150 with
// balanceState(−150) as the state.
FooterBalance footerBalance(db::Money debit, db::Money credit) {
    const db::Money balance = debit - credit;
    return {balance < db::Money() ? -balance : balance,
            QStringLiteral("  ") + db::balanceState(balance)};
}

bool isInUse(data::Frm_DataModule& dm, const QVariant& accountId) {
    // Closes both queries on every return, including when execute() throws.
    struct Closer {
        db::Query& q;
        ~Closer() { q.close(); }
    };
    Closer movements{dm.Tbl_Tmp}, jobs{dm.Tbl_Temp};
    dm.Tbl_Tmp.setSql(QStringLiteral("Select * from CARI_HAREKET where  CARI_KART_ID = :ID"));
    dm.Tbl_Tmp.setParam(QStringLiteral("ID"), accountId);
    dm.Tbl_Tmp.execute();
    dm.Tbl_Temp.setSql(QStringLiteral("Select * from is_karti where  CARI_KART_ID = :ID"));
    dm.Tbl_Temp.setParam(QStringLiteral("ID"), accountId);
    dm.Tbl_Temp.execute();
    // Both queries have already run; Tbl_Temp is only stepped when no movement is found.
    return dm.Tbl_Tmp.next() || dm.Tbl_Temp.next();
}

// Reads the movement sums for one account per query and writes them into Tbl_Fix_Cari. Any
// exception cancels the pending edit, rolls back IBTransaction2, closes the dataset and is
// rethrown. With no accounts, progress is never called but the commit still runs.
void recalculateBalances(data::Frm_DataModule& dm, const std::function<void(int, int)>& progress) {
    db::Dataset& accounts = dm.Tbl_Fix_Cari;
    accounts.close();
    dm.Tbl_Fix_CHareket.close();
    accounts.open();
    db::Query sums(&dm.IBTransaction2);
    sums.setSql(
        QStringLiteral("select sum(borc_tutar) borc,sum(alacak_tutar) alacak from CARI_HAREKET\n"
                       " where cari_kart_id=:cari\n group by cari_kart_id"));
    const int total = accounts.rowCount();
    try {
        for (int row = 0; row < total; ++row) {
            accounts.setCurrentRow(row);
            sums.setParam(QStringLiteral("cari"), accounts.value(QStringLiteral("ID")));
            sums.execute();
            const bool found = sums.next();
            // An account without movements, or with empty amounts only, gets zero.
            const db::Money debit =
                found ? db::Money::fromValue(sums.value(QStringLiteral("BORC"))) : db::Money();
            const db::Money credit =
                found ? db::Money::fromValue(sums.value(QStringLiteral("ALACAK"))) : db::Money();
            // The query is closed each time so it can be executed again with the next parameter.
            sums.close();
            accounts.setValue(QStringLiteral("TOPLAM_BORC"), debit.toDouble());
            accounts.setValue(QStringLiteral("TOPLAM_ALACAK"), credit.toDouble());
            accounts.post();
            if (progress) progress(row + 1, total);
        }
        dm.IBTransaction2.commitRetaining();
    } catch (...) {
        accounts.cancel();
        dm.IBTransaction2.rollbackRetaining();
        accounts.close();
        throw;
    }
    accounts.refresh();
    accounts.close();
}

QString balanceListSql(bool debtors, bool oneGroup) {
    // Accounts with a zero balance appear in neither list.
    const QString comparison = debtors ? QStringLiteral("> 0") : QStringLiteral("< 0");
    if (oneGroup)
        return QStringLiteral(
                   "select * from CARI_KART where cari_grup_id=:id_no\n"
                   " and cast(toplam_bakiye as numeric(18,2)) %1 ORDER BY UNVANI")
            .arg(comparison);
    return QStringLiteral(
               "select * from CARI_KART where \n cast(toplam_bakiye as numeric(18,2)) %1 ORDER BY "
               "UNVANI")
        .arg(comparison);
}

}  // namespace ortelan::accounts
