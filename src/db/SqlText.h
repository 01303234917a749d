#pragma once

#include <QString>
#include <QStringList>

namespace ortelan::db {

// A statement with named parameters (":CARI_KART_ID") turned into the client's
// positional form. Names are upper-cased; a name used twice appears twice.
struct ParsedSql {
    QString positional;
    QStringList names;
};

// Colons inside string literals, quoted identifiers and comments are left alone.
ParsedSql parseNamedParams(const QString& sql);

// The standard modification statements of an editable dataset over a column list.
QString insertSql(const QString& table, const QStringList& columns);
QString updateSql(const QString& table, const QStringList& columns, const QString& key);
// An update of `columns` that finds its row only while each of `checked` still holds the
// value it had when the edit began (parameter OLD_<column>).
QString guardedUpdateSql(const QString& table, const QStringList& columns,
                         const QStringList& checked, const QString& key);
QString deleteSql(const QString& table, const QString& key);

// Re-reads one row: the select without its ordering, with "TABLE.KEY = :OLD_KEY" added
// after WHERE (both conditions parenthesised when the select has its own).
QString refreshSql(const QString& select, const QString& table, const QString& key);

// A select over one table alone, cut into its parts: "SELECT list FROM from WHERE where
// ORDER BY order". `table` is empty when the select is anything more (a join, a second
// table, grouping, a union, DISTINCT, FIRST, SKIP, ROWS, a plan or a lock).
struct TableSelect {
    QString list, from, where, order;
    QString table;
    QString alias;  // what its columns are qualified with: the alias, else the table
};
TableSelect splitTableSelect(const QString& select);

// The statements of a schema script, in order. Understands "SET TERM x ;" for bodies
// that contain semicolons; comment-only pieces and the terminators are dropped.
QStringList splitScript(const QString& script);

}  // namespace ortelan::db
