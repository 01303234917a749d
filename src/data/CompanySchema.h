#pragma once

#include <QString>

namespace ortelan::db {
class Database;
}

namespace ortelan::data::schema {

// The layout of company database this program works with. Each company database says
// which layout it has (the function SEMA_SURUMU); one built before layouts were
// numbered is layout 1.
inline constexpr int kCompanyVersion = 9;

int companyVersion(db::Database& database);

// After company.sql: the keys that hold between workstations, and the layout number.
void finishNewCompany(db::Database& database);

// Brings a company built by an older version to this one at login: first the repairs
// each newer layout needs (harmless on their own), then, in one transaction, its new
// keys, every rule of company.sql again and the new number. A failure leaves the layout
// as it was and says so in Turkish (DbError); so does a company newer than the program.
void upgradeCompany(db::Database& database);

// Marks as saved ("P") the rows of `table` (CARI_HAREKET, IS_KARTI) that are not saved
// yet: of the account :CARI_KART_ID, or of every account. Written as ranges on either
// side of 'P', which the indexes on EDIT_RECORD serve, so that the saved rows, nearly all
// of them, are never read.
QString markSavedSql(const QString& table, bool oneAccount);

}  // namespace ortelan::data::schema
