/*
 * Keeps a company database's layout number and brings older databases up to it. kSteps lists, per
 * layout, the bundled repair and structure scripts that layout adds. companyVersion reads the
 * number from the SEMA_SURUMU function, or 1 when there is none. finishNewCompany puts every
 * step's structure onto a database that company.sql has just built. upgradeCompany first runs the
 * repairs of newer steps, each committed on its own, then in one transaction the newer structures,
 * every CREATE OR ALTER statement of company.sql and the new stamp.
 */
#include "CompanySchema.h"

#include "DatabaseSetup.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace ortelan::data::schema {

using db::DbError;

namespace {

// What a layout adds to the one before it: data repairs that must be committed before its
// keys can be added, and the statements of its structure. Both are bundled scripts, and
// either may be missing.
struct Step {
    // The layout this step leads to: a database at layout `from` gets every step whose version is
    // greater.
    int version;
    const char* repairs;
    const char* structure;
};

// Kept in ascending version order, because both users walk it front to back. A number with no
// entry (5) adds nothing of its own, so an upgrade from 4 runs the entries 6 through 9.
constexpr Step kSteps[] = {
    {2, ":/sql/repair_orphans.sql", ":/sql/integrity.sql"},
    {3, ":/sql/repair_money.sql", nullptr},  // its triggers are company.sql's, installed again
    {4, nullptr, ":/sql/unsaved_rows.sql"},
    {6, ":/sql/repair_invoice_numbers.sql",
     nullptr},  // numbering rules: company.sql's, installed again
    {7, nullptr, ":/sql/job_dates.sql"},
    {8, ":/sql/repair_totals.sql", nullptr},  // totals follow by adding: company.sql's
    {9, ":/sql/repair_invoices.sql", ":/sql/invoice_keys.sql"},
};

// CREATE OR ALTER lets the same statement create the function or replace its body, e.g. stamp(9)
// makes SEMA_SURUMU() return 9.
QString stamp(int version) {
    return QStringLiteral(
               "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN %1; END")
        .arg(version);
}

// Functions, exceptions, procedures, triggers and views: every statement of the company
// script that may run again over an existing database.
QStringList companyRules() {
    QStringList rules;
    for (const QString& statement : setup::scriptStatements(QStringLiteral(":/sql/company.sql")))
        if (statement.startsWith(u"CREATE OR ALTER", Qt::CaseInsensitive)) rules << statement;
    return rules;
}

// An empty list for a step without structure lets callers loop without checking for null.
QStringList structureOf(const Step& step) {
    return step.structure ? setup::scriptStatements(QString::fromLatin1(step.structure))
                          : QStringList();
}

void runAll(db::Database& database, db::Transaction& transaction, const QStringList& statements) {
    // COMMIT lines of a script are dropped so that everything stays in the caller's one
    // transaction, which commits it or, on a failure, leaves none of it applied.
    for (const QString& statement : statements)
        if (statement.compare(u"COMMIT", Qt::CaseInsensitive) != 0)
            database.executeImmediate(statement, transaction);
}

}  // namespace

// The system table is asked first because calling a function that does not exist would fail; a
// database without SEMA_SURUMU counts as layout 1.
int companyVersion(db::Database& database) {
    db::Transaction tr(&database);
    db::Query q(&tr);
    q.setSql(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'SEMA_SURUMU'"));
    q.execute();
    const bool numbered = q.next() && q.value(0).toInt() > 0;
    q.close();
    int version = 1;
    if (numbered) {
        q.setSql(QStringLiteral("SELECT SEMA_SURUMU() FROM RDB$DATABASE"));
        q.execute();
        // If the function yields no row, the version stays 1.
        if (q.next()) version = q.value(0).toInt();
        q.close();
    }
    tr.commit();
    return version;
}

// No repairs here: a new database holds no data to repair. Every step's structure is applied
// whatever its version.
void finishNewCompany(db::Database& database) {
    db::Transaction tr(&database);
    for (const Step& step : kSteps) runAll(database, tr, structureOf(step));
    database.executeImmediate(stamp(kCompanyVersion), tr);
    tr.commit();
}

void upgradeCompany(db::Database& database) {
    const int from = companyVersion(database);
    if (from == kCompanyVersion) return;
    if (from > kCompanyVersion)
        throw DbError(
            QStringLiteral("Bu şirketin veri tabanı programın daha yeni bir sürümüyle güncellenmiş "
                           "(veri tabanı yapısı %1, program %2). Programın yeni sürümünü kurun.")
                .arg(from)
                .arg(kCompanyVersion));
    // Repairs run before the transaction and are committed one by one, so they stay even if the
    // structure below fails. From layout 3, this runs the repairs of 6, 8 and 9, then the
    // structures of 4, 7 and 9.
    try {
        for (const Step& step : kSteps)
            if (step.version > from && step.repairs)
                setup::runScript(database, QString::fromLatin1(step.repairs));
        db::Transaction tr(&database);
        for (const Step& step : kSteps)
            if (step.version > from) runAll(database, tr, structureOf(step));
        // Rules are installed again after the new structure, so triggers and procedures that steps
        // 3, 6 and 8 rely on match the new layout.
        runAll(database, tr, companyRules());
        database.executeImmediate(stamp(kCompanyVersion), tr);
        tr.commit();
    } catch (const DbError& e) {
        throw DbError(
            QStringLiteral(
                "Şirketin veri tabanı bu sürüme yükseltilemedi (yapı %1 → %2); veri tabanının "
                "yapısı değiştirilmedi. Şirketi kullanan başka iş istasyonlarında programı "
                "kapatıp yeniden girin.\n\n%3")
                .arg(from)
                .arg(kCompanyVersion)
                .arg(e.message()),
            e.sqlCode(), e.codes());
    }
}

// Each branch is a range on EDIT_RECORD; NULL needs its own branch because a comparison with NULL
// is never true. markSavedSql("IS_KARTI", false) gives "UPDATE IS_KARTI SET EDIT_RECORD = 'P'
// WHERE EDIT_RECORD < 'P' OR EDIT_RECORD > 'P' OR EDIT_RECORD IS NULL".
QString markSavedSql(const QString& table, bool oneAccount) {
    const QStringList notSaved{QStringLiteral("EDIT_RECORD < 'P'"),
                               QStringLiteral("EDIT_RECORD > 'P'"),
                               QStringLiteral("EDIT_RECORD IS NULL")};
    QStringList branches;
    // The account in every branch: each becomes one range of the (account, marker) index.
    for (const QString& branch : notSaved)
        branches << (oneAccount
                         ? QStringLiteral("(CARI_KART_ID = :CARI_KART_ID AND %1)").arg(branch)
                         : branch);
    return QStringLiteral("UPDATE %1 SET EDIT_RECORD = 'P' WHERE %2")
        .arg(table, branches.join(QStringLiteral(" OR ")));
}

}  // namespace ortelan::data::schema
