/*
 * Turns report formula text into script functions run in a QJSEngine. `rewrite` walks the source
 * and replaces quoted field references, aggregate calls and bare names with `__f`, `__a` and `__v`
 * calls whose numbers index `fields_` and `aggregates_`. `compile` then either keeps a lone
 * accessor as a shortcut kind or builds a function through the engine's Function constructor. The
 * prelude's helpers reach the ScriptBridge registered as `__b`, which calls the owner's `field`,
 * `variable` and `aggregate` callbacks, so these must be set before `evaluate` runs anything that
 * reads them. ScriptWatch times every compile and call from its own thread and interrupts one that
 * runs past a second.
 */
#include "Expressions.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AmountInWords.h"
#include "ui/ValueFormat.h"

namespace ortelan::reports {

// What scripts call back into: fields, variables, aggregates and the Turkish formatting.
class ScriptBridge : public QObject {
    Q_OBJECT
  public:
    explicit ScriptBridge(Expressions* owner, QJSEngine* engine) : owner_(owner), engine_(engine) {}

    // An empty value of a non-number column reads as an empty string; an empty number column falls
    // through to `toScript`, which turns it into null.
    Q_INVOKABLE QJSValue f(int ref) {
        const Expressions::FieldValue field = owner_->field(ref);
        if (isEmpty(field.value) && !field.number) return QJSValue(QString());
        return toScript(field.value);
    }
    // Looks up by folded and original name; an invalid or null answer reads as an empty string,
    // not null, so texts joined with it stay clean.
    Q_INVOKABLE QJSValue v(const QString& name) {
        const QVariant value = owner_->variable(foldName(name), name);
        return value.isValid() && !value.isNull() ? toScript(value) : QJSValue(QString());
    }
    Q_INVOKABLE QJSValue a(int ref) { return toScript(owner_->aggregate(ref)); }
    // A script Date is turned into a QDateTime so `formatValue` sees a date type; every other
    // value goes through `toVariant`.
    Q_INVOKABLE QString format(const QJSValue& value, const QString& pattern) {
        return ui::formatValue(value.isDate() ? QVariant(value.toDateTime()) : value.toVariant(),
                               pattern);
    }
    Q_INVOKABLE QString words(double amount) { return amountInWords(amount, AmountForm::Full); }
    Q_INVOKABLE QString upper(const QString& text) { return ui::turkish().toUpper(text); }
    Q_INVOKABLE QString lower(const QString& text) { return ui::turkish().toLower(text); }

  private:
    static bool isEmpty(const QVariant& value) { return !value.isValid() || value.isNull(); }

    // An invalid or null value becomes script null, so `x != null` and `x > 0` tests behave as the
    // header describes.
    QJSValue toScript(const QVariant& value) {
        if (isEmpty(value)) return QJSValue(QJSValue::NullValue);
        if (value.typeId() == QMetaType::QDate)  // midnight UTC, read back the same way
            return engine_->toScriptValue(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
        return engine_->toScriptValue(value);
    }

    Expressions* owner_;
    QJSEngine* engine_;
};

// Stops a script call that has run too long (a template is a file anyone can edit), so a
// loop in an expression cannot hang the program. Calls only stamp their start; a thread
// looks at the stamp a few times a second.
class ScriptWatch {
  public:
    // A call running past `kLimit` has its stamp swapped to `kStopped`, which `end` recognises.
    static constexpr std::chrono::milliseconds kLimit{1000};
    static constexpr qint64 kStopped = -1;

    // The watcher thread starts in the initializer list; `thread_` is declared last so every
    // member it touches already exists.
    explicit ScriptWatch(QJSEngine* engine) : engine_(engine), thread_([this] { run(); }) {}
    ~ScriptWatch() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void begin() { started_.store(now()); }
    // True when the call was stopped.
    bool end() {
        // Exchanging to 0 marks no call running in either case. Only a stamp the watcher swapped
        // to `kStopped` clears the interrupt. Taking the mutex waits until the watcher has left
        // its loop body, where it holds the mutex, so `setInterrupted(true)` cannot land after the
        // clear.
        if (started_.exchange(0) != kStopped) return false;
        const std::lock_guard lock(mutex_);  // the watcher has finished interrupting
        engine_->setInterrupted(false);
        return true;
    }

  private:
    static qint64 now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void run() {
        // The mutex is held except while waiting; it wakes every 100 ms, or at once when `stop_`
        // is set, and then the loop ends.
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) {
            // The compare-exchange only succeeds if the stamp is still the one it read. A call
            // that ended (stamp 0), or a newer call with a fresher stamp, is therefore never
            // interrupted. With a 100 ms poll, a call started at t is stopped somewhere between
            // about t+1.0 s and t+1.1 s.
            qint64 started = started_.load();
            if (started > 0 && now() - started > std::chrono::nanoseconds(kLimit).count() &&
                started_.compare_exchange_strong(started, kStopped))
                engine_->setInterrupted(true);
        }
    }

    QJSEngine* engine_;
    // Values: 0 for no call, `kStopped` once interrupted, otherwise the start in steady-clock
    // nanoseconds.
    std::atomic<qint64> started_{0};  // 0: no call running
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};

namespace {

// The error text every stopped compile or call reports.
const QString kStoppedText = QStringLiteral("ifade bir saniyede bitmedi, durduruldu");

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Names a script may use as they are.
const QSet<QString>& scriptNames() {
    // Identifiers passed through as written instead of becoming variables: script keywords and
    // globals, plus the prelude's report functions. A name directly followed by '(' passes too, in
    // `rewrite`.
    static const QSet<QString> names{QStringLiteral("true"),
                                     QStringLiteral("false"),
                                     QStringLiteral("null"),
                                     QStringLiteral("undefined"),
                                     QStringLiteral("new"),
                                     QStringLiteral("typeof"),
                                     QStringLiteral("instanceof"),
                                     QStringLiteral("in"),
                                     QStringLiteral("Math"),
                                     QStringLiteral("Number"),
                                     QStringLiteral("String"),
                                     QStringLiteral("parseInt"),
                                     QStringLiteral("parseFloat"),
                                     QStringLiteral("isNaN"),
                                     QStringLiteral("NaN"),
                                     QStringLiteral("Infinity"),
                                     QStringLiteral("IIF"),
                                     QStringLiteral("FormatFloat"),
                                     QStringLiteral("FormatDateTime"),
                                     QStringLiteral("AmountInWords"),
                                     QStringLiteral("UpperCase"),
                                     QStringLiteral("LowerCase"),
                                     QStringLiteral("Trim"),
                                     QStringLiteral("Round")};
    return names;
}

// Defined once in the engine's global object; `__b` must exist by the time these run. Example:
// Round(1.25, 1) gives m = 10, Math.round(12.5) = 13, result 1.3; d omitted rounds to a whole
// number.
const char* const kPrelude = R"(
function IIF(c, a, b) { return c ? a : b; }
function FormatFloat(p, v) { return __b.format(v, p); }
function FormatDateTime(p, v) { return __b.format(v, p); }
function AmountInWords(v) { return __b.words(Number(v) || 0); }
function UpperCase(s) { return __b.upper(String(s)); }
function LowerCase(s) { return __b.lower(String(s)); }
function Trim(s) { return String(s).trim(); }
function Round(v, d) { var m = Math.pow(10, d || 0); return Math.round(v * m) / m; }
function __f(i) { return __b.f(i); }
function __v(n) { return __b.v(n); }
function __a(i) { return __b.a(i); }
)";

// The closing quote of the string that opens at `quote`, or the end of `s`.
qsizetype endOfQuoted(const QString& s, qsizetype quote) {
    // A backslash skips the character after it. For `'a\'b'` opening at 0, the escaped quote at 3
    // is skipped and the result is 5. An unclosed string returns `s.size()`.
    qsizetype i = quote + 1;
    for (; i < s.size() && s[i] != s[quote]; ++i)
        if (s[i] == u'\\') ++i;
    return i;
}

// Calls `visit(i, c, depth)` for each bracket and comma outside strings, with the bracket
// depth after it; returns where `visit` said stop, or -1.
template <typename Visit>
qsizetype walkOutsideStrings(const QString& s, qsizetype from, Visit visit) {
    // Depth is counted after the bracket, so an opening bracket is seen at depth 1 and its match
    // at 0; quoted text is skipped whole.
    int depth = 0;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            i = endOfQuoted(s, i);
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c != u',')
            continue;
        if (visit(i, c, depth)) return i;
    }
    return -1;
}

// The closing bracket of the call whose opening bracket is at `open`; -1 when unbalanced.
qsizetype closingBracket(const QString& s, qsizetype open) {
    // Starting at `open` puts that bracket at depth 1. For "SUM(f(x), 2)" with `open` = 3, the
    // depths run 1, 2, 1 (the inner ')'), 1 (the comma), 0, and the walk stops at the final ')'.
    return walkOutsideStrings(
        s, open, [](qsizetype, QChar c, int depth) { return c == u')' && depth == 0; });
}

// Splits "a, 'b'" at the top-level comma.
QStringList splitArguments(const QString& s) {
    // Only depth-0 commas split, so "a, f(b, c)" gives "a" and "f(b, c)". An empty text gives one
    // empty part, which `rewrite` treats as no argument.
    QStringList parts;
    qsizetype start = 0;
    walkOutsideStrings(s, 0, [&](qsizetype i, QChar c, int depth) {
        if (c == u',' && depth == 0) {
            parts << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return false;
    });
    parts << s.mid(start).trimmed();
    return parts;
}

QString unquote(QString s) {
    // Only a matching pair of quotes is removed; escapes inside are left as written.
    if (s.size() >= 2 && (s.front() == u'\'' || s.front() == u'"') && s.back() == s.front())
        return s.mid(1, s.size() - 2);
    return s;
}

}  // namespace

QString foldName(const QString& name) {
    // Turkish lower-casing turns "TARIHI" into "tarıhı", and the dotless ı is then mapped to i.
    // Combining dots (U+0307), which lower-casing an İ can leave, are dropped. All three spellings
    // in the header thus fold to one name.
    return ui::turkish().toLower(name).replace(u'ı', u'i').replace(QChar(0x0307), QString());
}

Expressions::Expressions()
    : engine_(std::make_unique<QJSEngine>()), watch_(std::make_unique<ScriptWatch>(engine_.get())) {
    // The bridge is registered before the prelude is evaluated, since the prelude's functions call
    // `__b`.
    bridge_ = new ScriptBridge(this, engine_.get());
    engine_->globalObject().setProperty(QStringLiteral("__b"), engine_->newQObject(bridge_));
    engine_->evaluate(QString::fromUtf8(kPrelude));
    makeFunction_ = engine_->globalObject().property(QStringLiteral("Function"));
}

// The watcher thread is stopped and joined before the engine is destroyed.
Expressions::~Expressions() { watch_.reset(); }  // the engine owns the bridge

bool Expressions::usesVariable(int id, const QString& foldedName) const {
    // `id` must be one `compile` returned; it is not range-checked.
    return compiled_[size_t(id)].variables.contains(foldedName);
}

int Expressions::compile(const QString& source) {
    Compiled c;
    c.source = source.trimmed();
    // The slot is reserved before rewriting because `rewrite` compiles aggregate arguments
    // recursively, and they push their own entries. "SUM(x)*2" compiled first gets id 0 and its
    // argument x gets id 1. The result is assigned by index at the end, since the vector may have
    // grown meanwhile.
    const int id = int(compiled_.size());
    compiled_.push_back({});
    const QString js = rewrite(c.source, c);
    if (!c.error.isEmpty()) {
        c.kind = Kind::Error;
    } else if (js.isEmpty()) {
        c.kind = Kind::Error;
        c.error = QStringLiteral("boş ifade");
    } else {
        // A lone accessor needs no script at all.
        static const QRegularExpression lone(QStringLiteral(R"(^__([fa])\((\d+)\)$)"));
        static const QRegularExpression loneVar(QStringLiteral(R"re(^__v\("([^"]*)"\)$)re"));
        const auto m = lone.match(js);
        const auto v = loneVar.match(js);
        if (m.hasMatch()) {
            c.kind = m.captured(1) == u"f" ? Kind::Field : Kind::Aggregate;
            c.index = m.captured(2).toInt();
        } else if (v.hasMatch()) {
            c.kind = Kind::Variable;
            c.name = v.captured(1);
            c.foldedName = foldName(c.name);
        } else {
            // The Function constructor only parses: a text that closes the function early and
            // calls something of its own is a syntax error here, never run while loading.
            watch_->begin();
            // The newline before the closing bracket keeps a trailing `//` comment in the
            // expression from swallowing it.
            c.function = makeFunction_.callAsConstructor(
                {QJSValue(QStringLiteral("return (%1\n);").arg(js))});
            if (watch_->end()) {
                c.kind = Kind::Error;
                c.error = kStoppedText;
            } else if (c.function.isError()) {
                c.kind = Kind::Error;
                c.error = c.function.toString();
            } else {
                c.kind = Kind::Script;
            }
        }
    }
    compiled_[size_t(id)] = std::move(c);
    return id;
}

QString Expressions::rewrite(const QString& s, Compiled& into) {
    static const QHash<QString, AggregateFunction> aggregateNames{
        {QStringLiteral("SUM"), AggregateFunction::Sum},
        {QStringLiteral("COUNT"), AggregateFunction::Count},
        {QStringLiteral("AVG"), AggregateFunction::Avg},
        {QStringLiteral("MIN"), AggregateFunction::Min},
        {QStringLiteral("MAX"), AggregateFunction::Max},
        {QStringLiteral("RUNNING_SUM"), AggregateFunction::RunningSum}};
    QString out;
    // Drives two choices: an identifier after '.' stays a property, and a '=' after '<', '>', '!'
    // or '=' is not doubled.
    QChar previous;  // last non-blank character written
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c.isSpace()) {
            out += c;
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            const qsizetype start = i;
            i = endOfQuoted(s, i);
            if (i >= s.size()) {
                into.error = QStringLiteral("kapanmayan tırnak");
                return {};
            }
            // The index moves past the closing quote; quoted text is copied unchanged.
            out += s.mid(start, ++i - start);
            previous = c;
            continue;
        }
        if (isIdentStart(c)) {
            const qsizetype start = i;
            while (i < s.size() && isIdentPart(s[i])) ++i;
            const QString ident = s.mid(start, i - start);
            qsizetype j = i;
            while (j < s.size() && s[j].isSpace()) ++j;
            const QChar next = j < s.size() ? s[j] : QChar();
            if (previous == u'.') {  // a property of a script value
                out += ident;
            } else if (next == u'.' && j + 1 < s.size() && s[j + 1] == u'"') {
                const qsizetype close = s.indexOf(u'"', j + 2);
                if (close < 0) {
                    into.error = QStringLiteral("kapanmayan alan adı");
                    return {};
                }
                fields_.push_back({ident, s.mid(j + 2, close - j - 2)});
                out += QStringLiteral("__f(%1)").arg(fields_.size() - 1);
                i = close + 1;
            } else if (next == u'(' && aggregateNames.contains(ident.toUpper())) {
                const qsizetype close = closingBracket(s, j);
                if (close < 0) {
                    into.error = QStringLiteral("kapanmayan parantez");
                    return {};
                }
                const QStringList args = splitArguments(s.mid(j + 1, close - j - 1));
                AggregateReference agg;
                agg.function = aggregateNames.value(ident.toUpper());
                const size_t firstField = fields_.size();
                if (!args.value(0).isEmpty()) {
                    agg.argument = compile(args[0]);
                    if (!compiled_[size_t(agg.argument)].error.isEmpty()) {
                        into.error = compiled_[size_t(agg.argument)].error;
                        return {};
                    }
                }
                // Fields added while compiling the argument come after `firstField`, so the
                // dataset is the first one the argument reads.
                if (fields_.size() > firstField) agg.dataset = fields_[firstField].dataset;
                // An optional second argument names the data band, its quotes removed; without one
                // it stays empty.
                agg.band = unquote(args.value(1));
                aggregates_.push_back(agg);
                out += QStringLiteral("__a(%1)").arg(aggregates_.size() - 1);
                i = close + 1;
            } else if (ident == u"and" || ident == u"AND") {
                out += QStringLiteral("&&");
            } else if (ident == u"or" || ident == u"OR") {
                out += QStringLiteral("||");
            } else if (ident == u"not" || ident == u"NOT") {
                out += u'!';
            } else if (ident == u"mod") {
                out += u'%';
            } else if (next == u'(' || scriptNames().contains(ident)) {
                out += ident;
            } else {
                // The folded name is recorded for `usesVariable`, while the script receives the
                // name as written for the `variable` callback.
                into.variables << foldName(ident);
                out += QStringLiteral("__v(\"%1\")").arg(ident);
            }
            previous = out.back();
            continue;
        }
        // "<>" and a single "=" as in report formulas
        if (c == u'<' && i + 1 < s.size() && s[i + 1] == u'>') {
            out += QStringLiteral("!=");
            i += 2;
        } else if (c == u'=' && previous != u'=' && previous != u'<' && previous != u'>' &&
                   previous != u'!' && !(i + 1 < s.size() && s[i + 1] == u'=')) {
            out += QStringLiteral("==");
            ++i;
        } else {
            out += c;
            ++i;
        }
        previous = out.back();
    }
    return out;
}

QVariant Expressions::fromScript(const QJSValue& value) const {
    // Null and undefined become an invalid QVariant; numbers come back as double.
    if (value.isNull() || value.isUndefined()) return {};
    if (value.isDate()) return value.toDateTime();
    if (value.isNumber()) return value.toNumber();
    if (value.isBool()) return value.toBool();
    if (value.isString()) return value.toString();
    return value.toVariant();
}

// Shortcut kinds call the callbacks directly, with no script and no watch; `id` must be valid.
Expressions::Result Expressions::evaluate(int id) {
    const Compiled& c = compiled_[size_t(id)];
    switch (c.kind) {
        case Kind::Field:
            return {field(c.index).value, {}};
        case Kind::Aggregate:
            return {aggregate(c.index), {}};
        case Kind::Variable:
            return {variable(c.foldedName, c.name), {}};
        case Kind::Error:
            return {{}, c.error};
        case Kind::Script:
            break;
    }
    watch_->begin();
    const QJSValue result = const_cast<QJSValue&>(c.function).call();
    // A stopped call sets `stopped`, which the header says ends the report.
    if (watch_->end()) return {{}, kStoppedText, true};
    if (result.isError()) return {{}, result.toString()};
    return {fromScript(result), {}};
}

}  // namespace ortelan::reports

#include "Expressions.moc"
