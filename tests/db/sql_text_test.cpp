/*
 * Checks the text helpers that prepare SQL, with no database involved. They turn named parameters
 * into positional ones, build insert, update and delete statements from a column list and build a
 * refresh select for one key. They also split a script into statements and take a single-table
 * select apart. Each test is a table of inputs with the exact strings or lists expected, and the
 * loop labels a failure with the case.
 */
#include <gtest/gtest.h>

#include "db/SqlText.h"

using namespace ortelan::db;

// One parameter case: the label shown on failure, the input SQL, the text expected after every
// named parameter became a question mark, and the names expected in order of appearance.
struct ParamCase {
    const char* name;
    QString sql;
    QString positional;
    QStringList names;
};

TEST(SqlText, NamedParametersAreFoundOnlyOutsideLiteralsAndComments) {
    // Names come back upper-cased and once per use, repeats included, so values bind by position;
    // ":a" and ":A" both give "A". Colons inside string literals, double-quoted identifiers and
    // line or block comments are left alone. A doubled quote keeps the literal open. Digits may
    // follow the first letter, as in ":n2" giving "N2". An unterminated literal runs to the end,
    // so nothing after it counts as a parameter and the text is unchanged.
    const ParamCase cases[] = {
        {"plain",
         "select * from CARI_HAREKET where cari_kart_id=:id",
         "select * from CARI_HAREKET where cari_kart_id=?",
         {"ID"}},
        {"old key and repeats",
         "update T set A = :a, B = :A where ID = :OLD_ID",
         "update T set A = ?, B = ? where ID = ?",
         {"A", "A", "OLD_ID"}},
        {"colon in string literal",
         "select 'saat 10:30 :x' from T where A=:p",
         "select 'saat 10:30 :x' from T where A=?",
         {"P"}},
        {"doubled quote inside literal",
         "select 'it''s :no' , :yes from T",
         "select 'it''s :no' , ? from T",
         {"YES"}},
        {"quoted identifier",
         "select \"A:B\" from T where X = :x",
         "select \"A:B\" from T where X = ?",
         {"X"}},
        {"line comment",
         "select 1 -- :not here\nfrom T where a=:a",
         "select 1 -- :not here\nfrom T where a=?",
         {"A"}},
        {"block comment", "select /* :no */ :yes from T", "select /* :no */ ? from T", {"YES"}},
        {"digit after colon is no name",
         "select x from T where t = '1' || :n2",
         "select x from T where t = '1' || ?",
         {"N2"}},
        {"unterminated literal swallows the rest", "select ':a", "select ':a", {}},
    };
    for (const auto& c : cases) {
        // The parse result carries both the rewritten SQL and the name list checked below.
        const ParsedSql p = parseNamedParams(c.sql);
        EXPECT_EQ(p.positional, c.positional) << c.name;
        EXPECT_EQ(p.names, c.names) << c.name;
    }
}

TEST(SqlText, ModificationStatementsFollowTheColumnList) {
    // The first column given is the key in the update and delete cases below.
    const QStringList cols{"PR_ID", "PR_PARENT", "PR_NAME"};
    // The insert binds every listed column under its own name.
    EXPECT_EQ(
        insertSql("CARI_GRUP", cols),
        "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (:PR_ID, :PR_PARENT, :PR_NAME)");
    // The update sets every column but the key, and finds the row by ":OLD_" plus the key name, so
    // a row whose key was edited is still found by its old value.
    EXPECT_EQ(
        updateSql("CARI_GRUP", cols, "PR_ID"),
        "UPDATE CARI_GRUP SET PR_PARENT = :PR_PARENT, PR_NAME = :PR_NAME WHERE PR_ID = :OLD_PR_ID");
    EXPECT_EQ(deleteSql("CARI_GRUP", "PR_ID"), "DELETE FROM CARI_GRUP WHERE PR_ID = :OLD_PR_ID");
}

TEST(SqlText, RefreshStatementAddsTheKeyAfterWhere) {
    // Each case is a select, the table being refreshed, its key column and the statement expected
    // back.
    const struct {
        QString select, table, key, expected;
    } cases[] = {
        {"select * from cari_grup", "CARI_GRUP", "PR_ID",
         "select * from cari_grup WHERE CARI_GRUP.PR_ID = :OLD_PR_ID"},
        {"select * from satis_faturasi_ust order by id", "SATIS_FATURASI_UST", "ID",
         "select * from satis_faturasi_ust WHERE SATIS_FATURASI_UST.ID = :OLD_ID"},
        {"select * from CARI_KART WHERE CARI_GRUP_ID=:PR_ID ORDER BY ID", "CARI_KART", "ID",
         "select * from CARI_KART WHERE (CARI_GRUP_ID=:PR_ID) AND (CARI_KART.ID = :OLD_ID)"},
        {"select a.*, (select max(x) from y where y.z = a.id order by 1) from IS_KARTI a "
         "where a.c=:id order by a.tarih",
         "IS_KARTI", "ID",
         "select a.*, (select max(x) from y where y.z = a.id order by 1) from IS_KARTI a "
         "WHERE (a.c=:id) AND (a.ID = :OLD_ID)"},
        {"select k.* from CARI_KART AS k join CARI_GRUP g on g.pr_id = k.cari_grup_id", "CARI_KART",
         "ID",
         "select k.* from CARI_KART AS k join CARI_GRUP g on g.pr_id = k.cari_grup_id WHERE k.ID = "
         ":OLD_ID"},
        {"select * from CARI_KART, CARI_GRUP where 1=1", "CARI_KART", "ID",
         "select * from CARI_KART, CARI_GRUP WHERE (1=1) AND (CARI_KART.ID = :OLD_ID)"},
        {"select is_karti.* from is_karti left outer join cari_kart on (is_karti.cari_kart_id = "
         "cari_kart.id)",
         "IS_KARTI", "ID",
         "select is_karti.* from is_karti left outer join cari_kart on (is_karti.cari_kart_id = "
         "cari_kart.id) "
         "WHERE IS_KARTI.ID = :OLD_ID"},
    };
    // The top-level ORDER BY is dropped but one inside a subquery stays. The key is qualified by
    // the table's alias when it has one ("a", "k"), or else by the table name as passed, so
    // "is_karti" in the select becomes "IS_KARTI.ID". An existing WHERE is wrapped in parentheses
    // and joined to the key test with AND; with no WHERE, one is added.
    for (const auto& c : cases)
        EXPECT_EQ(refreshSql(c.select, c.table, c.key), c.expected) << qPrintable(c.select);
}

TEST(SqlText, ScriptsSplitOnTheCurrentTerminator) {
    // The semicolon in the header comment, the semicolons inside the trigger body while the
    // terminator is "^", and the one inside the quoted value must not split anything.
    const QString script = QStringLiteral(
        "-- header; with a semicolon\n"
        "CREATE TABLE T (A VARCHAR(10));\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER X FOR T BEFORE INSERT AS BEGIN NEW.A = ';'; END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO T VALUES ('a;b');\n"
        "COMMIT;\n");
    // Statements come back without their terminators. The SET TERM lines and the comment only
    // steer the split and are not returned.
    EXPECT_EQ(splitScript(script),
              (QStringList{"CREATE TABLE T (A VARCHAR(10))",
                           "CREATE TRIGGER X FOR T BEFORE INSERT AS BEGIN NEW.A = ';'; END",
                           "INSERT INTO T VALUES ('a;b')", "COMMIT"}));
}

TEST(SqlText, OnlyASelectOverOneTableSplitsForReReadingWhatChanged) {
    // Each case lists the parts expected: the select list, the FROM text as written, WHERE and
    // ORDER BY without their keywords, and the alias. The alias falls back to the table name as
    // written.
    const struct {
        QString select, list, from, where, order, alias;
    } cases[] = {
        {"select * from CARI_HAREKET where cari_kart_id=:id", "*", "CARI_HAREKET",
         "cari_kart_id=:id", "", "CARI_HAREKET"},
        {"select * from cari_grup order by pr_id", "*", "cari_grup", "", "pr_id", "cari_grup"},
        {"SELECT h.ID, h.TUTAR FROM CARI_HAREKET AS h WHERE (h.TUTAR > 0) ORDER BY h.TARIH DESC, "
         "h.ID",
         "h.ID, h.TUTAR", "CARI_HAREKET AS h", "(h.TUTAR > 0)", "h.TARIH DESC, h.ID", "h"},
        {"select k.*, (select count(*) from cari_hareket x where x.cari_kart_id = k.id) from "
         "CARI_KART k",
         "k.*, (select count(*) from cari_hareket x where x.cari_kart_id = k.id)", "CARI_KART k",
         "", "", "k"},
        {"select * from CARI_KART where unvani = 'a from b, c join d'", "*", "CARI_KART",
         "unvani = 'a from b, c join d'", "", "CARI_KART"},
    };
    for (const auto& c : cases) {
        // Keywords inside a string literal, as in the last case, do not end the WHERE part.
        const TableSelect parts = splitTableSelect(c.select);
        EXPECT_EQ(parts.list, c.list) << qPrintable(c.select);
        EXPECT_EQ(parts.from, c.from) << qPrintable(c.select);
        EXPECT_EQ(parts.where, c.where) << qPrintable(c.select);
        EXPECT_EQ(parts.order, c.order) << qPrintable(c.select);
        EXPECT_EQ(parts.alias, c.alias) << qPrintable(c.select);
    }
    // Joins, comma lists, FIRST, DISTINCT, GROUP BY, UNION, derived tables, quoted names, WITH
    // LOCK and a leading WITH each give an empty table, the result these tests treat as not
    // splittable.
    for (const QString more : {
             "select * from CARI_KART, CARI_GRUP where 1=1",
             "select * from is_karti left outer join cari_kart on (is_karti.cari_kart_id = "
             "cari_kart.id)",
             "select first 10 * from CARI_HAREKET order by id desc",
             "select distinct cari_kart_id from CARI_HAREKET",
             "select cari_kart_id, sum(tutar) from CARI_HAREKET group by cari_kart_id",
             "select * from CARI_KART union all select * from CARI_KART",
             "select * from CARI_KART k, CARI_GRUP g",
             "select * from (select * from CARI_KART) k",
             "select * from \"CARI_KART\"",
             "select * from CARI_KART with lock",
             "with k as (select * from CARI_KART) select * from k",
         })
        EXPECT_TRUE(splitTableSelect(more).table.isEmpty()) << qPrintable(more);
}
