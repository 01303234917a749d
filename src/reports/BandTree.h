#pragma once

#include <QHash>
#include <QImage>
#include <memory>
#include <vector>

#include "Expressions.h"
#include "ReportTemplate.h"

namespace ortelan::db {
class RowSource;
}

namespace ortelan::reports {

// "Toplam: [SUM(x)] TL" as its pieces: literal texts and the sources of the expressions;
// "[[" is a bracket of the text.
struct TextPiece {
    QString text;
    bool expression = false;
};
std::vector<TextPiece> textPieces(const QString& text);

// A piece of an object's text: literal text, or the expression whose value goes there.
struct Segment {
    QString literal;
    int expr = -1;
};

struct CompiledObject {
    const ReportObject* object = nullptr;
    std::vector<Segment> segments;
    int printIf = -1;
    bool single = false;  // one expression and nothing else
    QImage image;         // a file image, read once
    int imageExpr = -1;
    int labelExpr = -1, valueExpr = -1;  // a chart's
};

struct Node;

struct CompiledBand {
    const ReportBand* band = nullptr;
    std::vector<CompiledObject> objects;
    int printIf = -1;
    Node* node = nullptr;  // the data band it belongs to
    int groupLevel = -1;
};

struct Group {
    CompiledBand* header = nullptr;
    CompiledBand* footer = nullptr;
    int condition = -1;
};

// A data band with what belongs to it: its header and footer, its groups from the
// outermost in, and the detail bands nested in it.
struct Node {
    CompiledBand* data = nullptr;
    int sort = -1;  // the expression ordering the rows
    CompiledBand* header = nullptr;
    CompiledBand* footer = nullptr;
    std::vector<Group> groups;
    std::vector<Node*> children;
    Node* parent = nullptr;
    QString key;  // folded dataset name
    db::RowSource* source = nullptr;
    int line = 0;  // the row printing, from 1
};

// The template's bands compiled once: each text split into literal pieces and compiled
// expressions, the data bands arranged as a tree (details under their master) with their
// headers, footers and groups attached, and for each aggregate the band it prints in.
class BandTree {
  public:
    BandTree(const ReportTemplate& report, const QString& folder, Expressions& expressions,
             const QHash<QString, db::RowSource*>& sources);

    std::vector<CompiledBand*> bandsOf(BandKind kind) const;
    // The page header or footer that prints on page `page` (from 1), if any.
    CompiledBand* pageBand(BandKind kind, int page) const;
    Node* nodeNamed(const QString& name) const;
    const std::vector<Node*>& topNodes() const { return topNodes_; }
    const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }

    // Where aggregate `k` prints (null for one inside a group condition), and the scale its
    // sum is kept in: cents, or ten-thousandths for a total printed with more decimals.
    CompiledBand* aggregateHost(size_t k) const {
        return k < aggregateHosts_.size() ? aggregateHosts_[k] : nullptr;
    }
    double aggregateScale(size_t k) const;

  private:
    CompiledObject compileObject(const ReportObject& o, const QString& folder);
    void buildTree(const QHash<QString, db::RowSource*>& sources);
    void attachHeader(CompiledBand* header, Node* node);
    void attachGroupFooter(CompiledBand* footer, Node* last);

    Expressions& expressions_;
    std::vector<std::unique_ptr<CompiledBand>> bands_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Node*> topNodes_;
    std::vector<CompiledBand*> aggregateHosts_;
    std::vector<bool> fineAggregates_;  // printed with more than two decimals
};

}  // namespace ortelan::reports
