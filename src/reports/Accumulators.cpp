/*
 * Computes report totals as integer sums scaled from doubles, together with counts, minimums and
 * maximums. The constructor makes one accumulator per aggregate in the expressions, with the host
 * band and scale the band tree gives for it. make picks the data node that feeds each total and
 * the scope that resets it. While a band is placed, addPending evaluates each argument for the
 * node's current row, and commit folds that into the committed value. startPage, startRun and
 * startGroup zero their scope's totals, and value reads them.
 */
#include "Accumulators.h"

#include <algorithm>
#include <cmath>

#include "db/Money.h"

namespace ortelan::reports {

namespace {

constexpr double kCents = 100.0;

}  // namespace

void Accumulators::Value::add(const QVariant& v, bool countOnly, double scale) {
    // The count rises for every row, even one with no usable value. At scale 100 the amount is
    // rounded through Money; at any other scale it is llround(d*scale), so d 2.5 at scale 1 adds
    // 3.
    ++count;
    if (countOnly) return;
    const double d = v.toDouble();
    sum += scale == kCents ? db::Money::fromDouble(d).cents() : std::llround(d * scale);
    // The first value sets both min and max, because `any` is still false.
    min = any ? std::min(min, d) : d;
    max = any ? std::max(max, d) : d;
    any = true;
}

void Accumulators::Value::merge(const Value& other) {
    // Count-only parts have counts but no values, so min and max come only from a side that saw
    // one. Sum and count always add.
    if (other.any) {
        min = any ? std::min(min, other.min) : other.min;
        max = any ? std::max(max, other.max) : other.max;
        any = true;
    }
    sum += other.sum, count += other.count;
}

Accumulators::Accumulators(const Expressions& expressions, const BandTree& tree) {
    const auto& refs = expressions.aggregates();
    for (size_t k = 0; k < refs.size(); ++k)
        accumulators_.push_back(make(refs[k], tree.aggregateHost(k), tree.aggregateScale(k), tree));
}

// A total walks the band it names, else the band of the dataset it reads (the nearest
// enclosing one first), else the band it prints in.
Accumulators::Accumulator Accumulators::make(const AggregateReference& ref,
                                             const CompiledBand* host, double scale,
                                             const BandTree& tree) {
    Accumulator a;
    a.ref = ref;
    a.host = host;
    a.scale = scale;
    const Node* hostNode = host ? host->node : nullptr;
    a.source = tree.nodeNamed(ref.band);
    if (!a.source && !ref.dataset.isEmpty()) {
        const QString key = foldName(ref.dataset);
        for (const Node* n = hostNode; n && !a.source; n = n->parent)
            if (n->key == key) a.source = n;
        for (const auto& n : tree.nodes())
            if (!a.source && n->key == key) a.source = n.get();
    }
    // The last fallback is the host's own node, or the tree's last node when there is no host.
    if (!a.source)
        a.source =
            hostNode ? hostNode : (tree.nodes().empty() ? nullptr : tree.nodes().back().get());
    const BandKind kind = host ? host->band->kind : BandKind::ReportSummary;
    // A running sum ignores the host's groups and resets only when its source node starts a run.
    if (ref.function == AggregateFunction::RunningSum) {
        a.scope = Scope::Run, a.scopeNode = a.source;
    } else if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) {
        // Group totals reset only at their host node's own group level.
        a.scope = Scope::Group, a.scopeNode = hostNode, a.scopeLevel = host->groupLevel;
    } else if (kind == BandKind::PageHeader || kind == BandKind::PageFooter) {
        a.scope = Scope::Page;
    } else if (kind == BandKind::ReportTitle || kind == BandKind::ReportSummary) {
        a.scope = Scope::Report;
    } else {
        a.scope = Scope::Run, a.scopeNode = hostNode;
    }
    return a;
}

// Starts the matching totals again; a row waiting to be placed still counts once it is.
template <typename Pred>
void Accumulators::reset(Pred pred) {
    for (Accumulator& a : accumulators_)
        if (pred(a)) a.committed = {};
}

void Accumulators::startPage() {
    reset([](const Accumulator& a) { return a.scope == Scope::Page; });
}

void Accumulators::startRun(const Node* node) {
    reset([&](const Accumulator& a) { return a.scope == Scope::Run && a.scopeNode == node; });
}

void Accumulators::startGroup(const Node* node, int level) {
    reset([&](const Accumulator& a) {
        return a.scope == Scope::Group && a.scopeNode == node && a.scopeLevel == level;
    });
}

void Accumulators::addPending(const Node* node, const Evaluate& evaluate) {
    for (Accumulator& a : accumulators_) {
        if (a.source != node) continue;
        // The row's earlier pending part is replaced, so placing the same row again does not add
        // it twice.
        a.pending = {};
        a.hasPending = true;
        // A negative argument counts the row without evaluating anything.
        if (a.ref.argument < 0) {
            a.pending.add({}, true, a.scale);
            continue;
        }
        const Expressions::Result r = evaluate(a.ref.argument, a.host);
        // A row whose argument errs or is null leaves an empty pending part. It adds nothing to
        // the count, the sum or the extremes.
        if (r.error.isEmpty() && r.value.isValid() && !r.value.isNull())
            a.pending.add(r.value, a.ref.function == AggregateFunction::Count, a.scale);
    }
}

void Accumulators::commit(const Node* node) {
    for (Accumulator& a : accumulators_)
        if (a.source == node && a.hasPending) {
            a.committed.merge(a.pending);
            a.pending = {};
            a.hasPending = false;
        }
}

QVariant Accumulators::value(int k, const Node* placing) const {
    const Accumulator& a = accumulators_[size_t(k)];
    Value v = a.committed;
    // The pending part is merged into a copy, so reading a total never commits it.
    if (a.hasPending && placing == a.source) v.merge(a.pending);
    switch (a.ref.function) {
        case AggregateFunction::Sum:
        case AggregateFunction::RunningSum:
            return double(v.sum) / a.scale;
        case AggregateFunction::Count:
            return v.count;
        case AggregateFunction::Avg:
            // Example: at scale 100, a sum of 1050 over a count of 2 gives 5.25. With no counted
            // rows the result is a null QVariant.
            return v.count ? QVariant(double(v.sum) / a.scale / double(v.count)) : QVariant();
        case AggregateFunction::Min:
            return v.any ? QVariant(v.min) : QVariant();
        case AggregateFunction::Max:
            return v.any ? QVariant(v.max) : QVariant();
    }
    return {};
}

}  // namespace ortelan::reports
