/*
 * SQL text is scanned by hand: skipQuoted steps over string literals, quoted identifiers and both
 * comment styles, so nothing inside them is taken for a keyword, parameter or terminator.
 * topLevelWords lists the words outside parentheses with their positions, and refreshSql and
 * splitTableSelect find clauses in that list and cut the original string at those positions. The
 * statement builders produce SQL with named parameters, where OLD_ parameters carry the key and
 * checked values as they were before the edit; parseNamedParams turns such text into positional
 * form.
 */
#include "SqlText.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>

namespace ortelan::db {
namespace {

// Words start with a letter or underscore and may go on with digits, underscores and dollar signs.
bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Index just past a literal, quoted identifier or comment starting at i, or nullopt when
// nothing of the kind starts there.
std::optional<qsizetype> skipQuoted(const QString& s, qsizetype i) {
    const QChar c = s[i];
    // Single and double quotes are handled alike: a doubled quote stays inside, and an unclosed
    // quote runs to the end of the text.
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;  // doubled quote inside
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return s.size();
    }
    // A line comment ends just after its newline, or at the end of the text.
    if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
        const qsizetype end = s.indexOf(u'\n', i);
        return end < 0 ? s.size() : end + 1;
    }
    if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return std::nullopt;
}

// pos indexes the original string; upper is used for keyword tests, and text keeps the original
// case for aliases.
struct Word {
    qsizetype pos;
    QString upper;
    QString text;
};

// Keywords at parenthesis depth 0, outside literals and comments.
std::vector<Word> topLevelWords(const QString& s) {
    std::vector<Word> words;
    int depth = 0;
    for (qsizetype i = 0; i < s.size();) {
        if (auto next = skipQuoted(s, i)) {
            i = *next;
            continue;
        }
        const QChar c = s[i];
        // Depth changes only outside literals and comments, so a parenthesis inside a string does
        // not shift it.
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        // The check on the preceding character stops the E of 1E5 from being read as a word.
        if (isWordStart(c) && (i == 0 || !isWordChar(s[i - 1]))) {
            qsizetype j = i;
            while (j < s.size() && isWordChar(s[j])) ++j;
            // Words inside parentheses are stepped over but not recorded, so subqueries add no
            // keywords.
            if (depth == 0) words.push_back({i, s.mid(i, j - i).toUpper(), s.mid(i, j - i)});
            i = j;
            continue;
        }
        ++i;
    }
    return words;
}

// The name the select gives `table`: its alias ("from IS_KARTI a", "from IS_KARTI AS a")
// or the table name itself. Firebird refuses the table name once an alias is given.
QString tableAlias(const QString& select, const std::vector<Word>& words, const QString& table) {
    // Keywords that may follow the table name and must not be taken for its alias.
    static const QStringList notAliases{"WHERE", "JOIN",  "LEFT",    "RIGHT", "INNER", "FULL",
                                        "OUTER", "CROSS", "NATURAL", "ORDER", "GROUP", "HAVING",
                                        "PLAN",  "ROWS",  "UNION",   "ON"};
    const QString upper = table.toUpper();
    for (size_t k = 0; k + 1 < words.size(); ++k) {
        // Only an occurrence that is the first word or comes right after FROM or JOIN counts as
        // the table.
        if (words[k].upper != upper ||
            (k > 0 && words[k - 1].upper != u"FROM" && words[k - 1].upper != u"JOIN"))
            continue;
        size_t a = k + 1;
        if (words[a].upper == u"AS" && a + 1 < words.size()) ++a;
        const qsizetype tableEnd = words[k].pos + words[k].text.size();
        const QString between = select.mid(tableEnd, words[a].pos - tableEnd).trimmed();
        // Only whitespace or AS may lie between the table and the candidate, so in "from A, B" the
        // comma means A has no alias and the table name is returned.
        const bool adjacent = between.isEmpty() || between.compare(u"AS", Qt::CaseInsensitive) == 0;
        if (adjacent && !notAliases.contains(words[a].upper)) return words[a].text;
        // Only the first qualifying occurrence is examined.
        break;
    }
    return table;
}

}  // namespace

// Copies the statement one character at a time, replacing each :NAME outside quoted text and
// comments with ? and recording NAME in order.
ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql out;
    out.positional.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        if (auto next = skipQuoted(sql, i)) {
            out.positional += QStringView(sql).mid(i, *next - i);
            i = *next;
            continue;
        }
        // A colon followed by a space or a digit is copied unchanged.
        if (sql[i] == u':' && i + 1 < sql.size() && isWordStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < sql.size() && isWordChar(sql[j])) ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.positional += u'?';
            i = j;
            continue;
        }
        out.positional += sql[i++];
    }
    return out;
}

QString insertSql(const QString& table, const QStringList& columns) {
    QStringList params;
    // Each column becomes a parameter of the same name.
    for (const QString& c : columns) params << u':' + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(u", "), params.join(u", "));
}

QString updateSql(const QString& table, const QStringList& columns, const QString& key) {
    QStringList sets;
    for (const QString& c : columns)
        if (c.compare(key, Qt::CaseInsensitive) != 0) sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%3").arg(table, sets.join(u", "), key);
}

QString guardedUpdateSql(const QString& table, const QStringList& columns,
                         const QStringList& checked, const QString& key) {
    QString sql = updateSql(table, columns, key);
    for (const QString& c : checked)
        sql += QStringLiteral(" AND %1 IS NOT DISTINCT FROM :OLD_%1").arg(c);
    return sql;
}

QString deleteSql(const QString& table, const QString& key) {
    return QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%2").arg(table, key);
}

QString refreshSql(const QString& select, const QString& table, const QString& key) {
    const auto words = topLevelWords(select);
    qsizetype orderPos = -1, wherePos = -1, tailPos = -1;
    for (size_t k = 0; k < words.size(); ++k) {
        const QString& w = words[k].upper;
        // The last ORDER BY at depth 0 is the one used, and the first WHERE is kept; the first
        // GROUP, HAVING, PLAN, ROWS or UNION after any WHERE seen so far starts the tail that must
        // follow the added condition.
        if (w == u"ORDER" && k + 1 < words.size() && words[k + 1].upper == u"BY")
            orderPos = words[k].pos;
        else if (w == u"WHERE" && wherePos < 0)
            wherePos = words[k].pos;
        else if ((w == u"GROUP" || w == u"HAVING" || w == u"PLAN" || w == u"ROWS" ||
                  w == u"UNION") &&
                 tailPos < 0 && words[k].pos > wherePos)
            tailPos = words[k].pos;
    }
    // The ordering is dropped because the result is a single row.
    QString body = orderPos >= 0 ? select.left(orderPos) : select;
    // A tail found beyond the ORDER BY cut is no longer part of body.
    if (tailPos > body.size()) tailPos = -1;
    const QString tail = tailPos >= 0 ? body.mid(tailPos) : QString();
    if (tailPos >= 0) body.truncate(tailPos);
    body = body.trimmed();

    const QString keyCondition =
        QStringLiteral("%1.%2 = :OLD_%2").arg(tableAlias(select, words, table), key);
    // Without WHERE, the key condition goes before the tail: "select * from T group by X" with key
    // ID becomes "select * from T WHERE T.ID = :OLD_ID group by X".
    if (wherePos < 0)
        return (body + QStringLiteral(" WHERE ") + keyCondition + u' ' + tail).trimmed();
    // wherePos + 5 skips the keyword WHERE; the select's own condition is parenthesised, so an OR
    // inside it cannot get around the key test.
    const QString own = body.mid(wherePos + 5).trimmed();
    return (body.left(wherePos) + QStringLiteral("WHERE (%1) AND (%2) ").arg(own, keyCondition) +
            tail)
        .trimmed();
}

// Returns a default TableSelect, with table empty, whenever the select is more than one table with
// an optional alias.
TableSelect splitTableSelect(const QString& select) {
    static const QStringList refused{"JOIN",  "GROUP", "HAVING",   "UNION", "PLAN",   "ROWS",
                                     "FOR",   "WITH",  "DISTINCT", "FIRST", "SKIP",   "LEFT",
                                     "RIGHT", "INNER", "FULL",     "CROSS", "NATURAL"};
    const auto words = topLevelWords(select);
    if (words.empty() || words[0].upper != u"SELECT") return {};
    size_t from = 0, where = 0, order = 0;
    for (size_t k = 1; k < words.size(); ++k) {
        const QString& w = words[k].upper;
        // Any refused keyword at depth 0, or a second FROM or WHERE, rules the select out.
        if (refused.contains(w) || (w == u"FROM" && from) || (w == u"WHERE" && where)) return {};
        if (w == u"FROM") from = k;
        if (w == u"WHERE") where = k;
        if (w == u"ORDER" && k + 1 < words.size() && words[k + 1].upper == u"BY") order = k;
    }
    // FROM must be followed by a word, WHERE must come after FROM, and ORDER BY must come after
    // both.
    if (!from || from + 1 >= words.size() || (where && where < from) ||
        (order && order < std::max(from, where)))
        return {};
    auto text = [&](qsizetype begin, qsizetype end) {
        return select.mid(begin, end - begin).trimmed();
    };
    auto endOf = [&](size_t k) { return words[k].pos + words[k].text.size(); };
    const qsizetype whereAt = where ? words[where].pos : -1,
                    orderAt = order ? words[order].pos : -1;
    // The FROM part ends at WHERE, otherwise at ORDER BY, otherwise at the end of the text.
    const qsizetype fromEnd = where ? whereAt : order ? orderAt : select.size();
    // The FROM part holds one table and at most its alias, nothing else.
    const size_t table = from + 1;
    // The table must be a word inside the FROM part with only whitespace before it, so a
    // parenthesised source is rejected.
    if (words[table].pos >= fromEnd || !text(endOf(from), words[table].pos).isEmpty()) return {};
    TableSelect out;
    out.table = out.alias = words[table].text;
    qsizetype last = endOf(table);
    if (table + 1 < words.size() && words[table + 1].pos < fromEnd) {
        size_t alias = table + 1;
        if (words[alias].upper == u"AS" && alias + 1 < words.size() &&
            words[alias + 1].pos < fromEnd)
            ++alias;
        const QString between = text(last, words[alias].pos);
        // Punctuation between the table and the next word, such as the comma before a second
        // table, rejects the select.
        if (!between.isEmpty() && between.compare(u"AS", Qt::CaseInsensitive) != 0) return {};
        // A third word inside the FROM part means more than a table and its alias.
        if (alias + 1 < words.size() && words[alias + 1].pos < fromEnd) return {};
        out.alias = words[alias].text;
        last = endOf(alias);
    }
    // Anything left after the table or alias, such as a trailing comma, rejects the select.
    if (!text(last, fromEnd).isEmpty()) return {};
    out.list = text(endOf(0), words[from].pos);
    out.from = text(endOf(from), fromEnd);
    if (where) out.where = text(endOf(where), order ? orderAt : select.size());
    // endOf(order + 1) skips both ORDER and BY.
    if (order) out.order = text(endOf(order + 1), select.size());
    // An empty select list also rejects it.
    if (out.list.isEmpty()) return {};
    return out;
}

// Cuts the script at the current terminator, outside quoted text and comments; a SET TERM
// statement changes the terminator for what follows and is not returned itself.
QStringList splitScript(const QString& script) {
    QStringList statements;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        const QString statement = script.mid(start, end - start).trimmed();
        // The statement is trimmed before matching, so the pattern sees "SET TERM ^" and captures
        // ^ as the new terminator.
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto m = setTerm.match(statement);
        if (m.hasMatch())
            terminator = m.captured(1);
        else if (!statement.isEmpty())
            statements << statement;
    };
    for (qsizetype i = 0; i < script.size();) {
        if (auto next = skipQuoted(script, i)) {
            const bool comment = script[i] == u'-' || script[i] == u'/';
            // A comment at the start of a statement moves start past it, so a piece made only of
            // comments trims to empty and is dropped, while comments inside a statement stay.
            if (comment && script.mid(start, i - start).trimmed().isEmpty()) start = *next;
            i = *next;
            continue;
        }
        // After "SET TERM ^ ;", a procedure body containing semicolons runs on until "^".
        if (QStringView(script).mid(i).startsWith(terminator)) {
            flush(i);
            i += terminator.size();
            start = i;
            continue;
        }
        ++i;
    }
    // The last statement needs no terminator.
    flush(script.size());
    return statements;
}

}  // namespace ortelan::db
