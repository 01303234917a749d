#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace ortelan::reports {

class ScriptBridge;
class ScriptWatch;

enum class AggregateFunction { Sum, Count, Avg, Min, Max, RunningSum };

struct FieldReference {
    QString dataset;
    QString field;
};

struct AggregateReference {
    AggregateFunction function = AggregateFunction::Sum;
    int argument = -1;  // expression id, -1 for COUNT()
    QString band;       // the data band named in the call, else empty
    QString dataset;    // the first dataset the argument reads, else empty
};

// Turkish case folding for names: "BASLANGIC_TARIHI", "Baslangic_Tarihi" and
// "baslangıc_tarihi" are one name.
QString foldName(const QString& name);

// Report expressions. Each is rewritten once (`Ds."FIELD"` into a field accessor, bare names
// into variables, SUM(...) and friends into aggregates computed by the caller) and compiled
// once into a script function; a lone field, variable or aggregate skips the script engine.
// Compiling only parses. A script that runs longer than a second is stopped and reported
// as its fault, `stopped` set.
class Expressions {
  public:
    struct Result {
        QVariant value;
        QString error;         // empty when it worked
        bool stopped = false;  // ran past the time limit: the report cannot go on
    };

    // A field on the current row. `number` tells a column of numbers, dates or truth values:
    // there an empty value stays null to scripts, so sums and comparisons (`x > 0`,
    // `x != null`) work on it. Any other empty value (an empty text, a dataset without rows
    // or without a source) reads as '', so texts joined with it never spell out "null".
    struct FieldValue {
        QVariant value;
        bool number = false;
    };

    // Where values come from while a report is prepared.
    std::function<FieldValue(int fieldRef)> field;
    std::function<QVariant(const QString& foldedName, const QString& name)> variable;
    std::function<QVariant(int aggregate)> aggregate;

    Expressions();
    ~Expressions();

    // Returns the expression's id; a faulty one still gets an id and reports its error
    // each time it is evaluated.
    int compile(const QString& source);
    Result evaluate(int id);
    const QString& source(int id) const { return compiled_[size_t(id)].source; }
    bool usesVariable(int id, const QString& foldedName) const;

    const std::vector<FieldReference>& fields() const { return fields_; }
    const std::vector<AggregateReference>& aggregates() const { return aggregates_; }

  private:
    enum class Kind { Field, Variable, Aggregate, Script, Error };
    struct Compiled {
        QString source;
        Kind kind = Kind::Error;
        int index = -1;
        QString name, foldedName;
        QJSValue function;
        QString error;
        QStringList variables;  // folded names it reads
    };

    QString rewrite(const QString& source, Compiled& into);
    QVariant fromScript(const QJSValue& value) const;

    std::unique_ptr<QJSEngine> engine_;
    QJSValue makeFunction_;  // the script's Function constructor
    ScriptBridge* bridge_ = nullptr;
    std::unique_ptr<ScriptWatch> watch_;
    std::vector<Compiled> compiled_;
    std::vector<FieldReference> fields_;
    std::vector<AggregateReference> aggregates_;
};

}  // namespace ortelan::reports
