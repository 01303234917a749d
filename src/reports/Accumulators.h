#pragma once

#include <QVariant>
#include <functional>
#include <vector>

#include "BandTree.h"
#include "Expressions.h"

namespace ortelan::reports {

// The report's totals (SUM, COUNT, AVG, MIN, MAX, RUNNING_SUM), computed here rather than
// in scripts: sums are exact, money in cents as the database rounds it. Each total walks
// one data band and starts again with its scope: the run of its band, its group, the page
// or the whole report. A row counts once it is placed: while its band is being placed its
// values are pending, so a page that closes before the row fits carries the total without
// it.
class Accumulators {
  public:
    Accumulators(const Expressions& expressions, const BandTree& tree);

    void startPage();
    void startRun(const Node* node);
    void startGroup(const Node* node, int level);

    // Evaluates the arguments of the totals over `node` for its current row; they stay
    // pending until commit(). `evaluate` runs an argument on behalf of the band printing
    // the total (null for none).
    using Evaluate = std::function<Expressions::Result(int expression, const CompiledBand* host)>;
    void addPending(const Node* node, const Evaluate& evaluate);
    void commit(const Node* node);

    // The value of total `k`; the pending row counts when `placing` is its band.
    QVariant value(int k, const Node* placing) const;

  private:
    enum class Scope { Run, Group, Page, Report };

    struct Value {
        qint64 sum = 0, count = 0;
        double min = 0, max = 0;
        bool any = false;
        void add(const QVariant& v, bool countOnly, double scale);
        void merge(const Value& other);
    };

    struct Accumulator {
        AggregateReference ref;
        Scope scope = Scope::Run;
        const Node* source = nullptr;
        const Node* scopeNode = nullptr;
        int scopeLevel = -1;
        const CompiledBand* host = nullptr;
        double scale = 100;
        Value committed, pending;
        bool hasPending = false;
    };

    static Accumulator make(const AggregateReference& ref, const CompiledBand* host, double scale,
                            const BandTree& tree);
    template <typename Pred>
    void reset(Pred pred);

    std::vector<Accumulator> accumulators_;
};

}  // namespace ortelan::reports
