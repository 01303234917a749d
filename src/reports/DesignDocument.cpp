/*
 * Keeps the template being designed and its undo history as whole-template snapshots. edit applies
 * a change to a copy and, if anything differs, pushes a TemplateEdit that records the current
 * template and selection as its before state. QUndoStack::push then calls redo, which hands the
 * after state to apply. apply replaces the template and emits changed, plus selectionChanged when
 * the selection differs. alignObjects and sizeObjects work on whatever ReportTemplate they are
 * given, such as the copy an edit passes to its change.
 */
#include "DesignDocument.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>

#include "TemplateWriter.h"

namespace ortelan::reports {

namespace {

// One step of the undo stack: the template before and after it. A template is a few hundred
// objects of implicitly shared texts and fonts, so whole copies cost little and every kind
// of edit undoes the same way.
class TemplateEdit : public QUndoCommand {
  public:
    // The before state is read from the document here, so the step must be built before the change
    // is applied. edit builds it ahead of push, whose redo applies it.
    TemplateEdit(DesignDocument& document, const QString& caption, ReportTemplate after,
                 Selection selectAfter, DesignDocument::Merge merge)
        : QUndoCommand(caption),
          document_(document),
          before_(document.report()),
          after_(std::move(after)),
          selectBefore_(document.selection()),
          selectAfter_(std::move(selectAfter)),
          merge_(merge) {}

    void redo() override { document_.apply(after_, selectAfter_); }
    void undo() override { document_.apply(before_, selectBefore_); }
    // QUndoStack offers mergeWith only between commands with the same id, and -1 never merges, so
    // only Move, Resize and BandHeight steps can join.
    int id() const override { return merge_ == DesignDocument::Merge::None ? -1 : int(merge_); }

    // Goes on from where this one ended, with the same objects: one step.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const TemplateEdit*>(other);
        // The next step must start from the selection this one ended with, so moves of different
        // objects stay separate steps.
        if (next->selectBefore_ != selectAfter_) return false;
        after_ = next->after_;
        selectAfter_ = next->selectAfter_;
        // A merged step that ends where it began is marked obsolete, and QUndoStack then drops it.
        setObsolete(after_ == before_);
        return true;
    }

  private:
    DesignDocument& document_;
    ReportTemplate before_, after_;
    Selection selectBefore_, selectAfter_;
    DesignDocument::Merge merge_;
};

}  // namespace

DesignDocument::DesignDocument(ReportTemplate report, QString path, QObject* parent)
    : QObject(parent), report_(std::move(report)), path_(std::move(path)) {}

const ReportObject& DesignDocument::object(ObjectRef ref) const {
    return report_.bands[size_t(ref.band)].objects[size_t(ref.object)];
}

bool DesignDocument::hasFileName() const {
    const QString name = QFileInfo(path_).fileName();
    // An empty path or a pattern such as "*.fr3" gives no file name.
    return !name.isEmpty() && !name.contains(u'*') && !name.contains(u'?');
}

void DesignDocument::setSelection(Selection selection) {
    // Sorting makes the same objects in another order count as the same selection, which raises no
    // signal.
    std::sort(selection.begin(), selection.end());
    if (selection == selection_) return;
    selection_ = std::move(selection);
    emit selectionChanged();
}

void DesignDocument::edit(const QString& caption,
                          const std::function<void(ReportTemplate&)>& change, Merge merge,
                          std::optional<Selection> selectAfter) {
    ReportTemplate after = report_;
    change(after);
    Selection selection = selectAfter.value_or(selection_);
    std::sort(selection.begin(), selection.end());
    // Nothing is pushed when neither the template nor the sorted selection differs.
    if (after == report_ && selection == selection_) return;
    undo_.push(new TemplateEdit(*this, caption, std::move(after), std::move(selection), merge));
}

void DesignDocument::apply(const ReportTemplate& report, const Selection& selection) {
    report_ = report;
    // The selection is compared before selection_ is overwritten, so selectionChanged is emitted
    // only for a real change.
    const bool reselect = selection != selection_;
    selection_ = selection;
    emit changed();
    if (reselect) emit selectionChanged();
}

void DesignDocument::save(const QString& path) {
    ReportTemplate named = report_;
    named.name = QFileInfo(path).fileName();
    // saveTemplate is the step that can throw. The name, path and clean state are set only after
    // it returns, so a failed write leaves the document as it was.
    saveTemplate(named, path);
    report_.name = named.name;
    path_ = path;
    undo_.setClean();
}

void alignObjects(ReportTemplate& report, const Selection& objects, ObjectRef anchor,
                  Alignment how) {
    // The anchor is copied because it may be among `objects` and change during the loop.
    const ReportObject a = objectAt(report, anchor);
    for (ObjectRef ref : objects) {
        ReportObject& o = objectAt(report, ref);
        switch (how) {
            case Alignment::Left:
                o.x = a.x;
                break;
            case Alignment::Right:
                // Example: an anchor at x 10 and 50 wide with an object 20 wide gives x 40,
                // rounded to 1/100 mm.
                o.x = snapped(a.x + a.w - o.w, 0);
                break;
            case Alignment::Top:
                o.y = a.y;
                break;
            case Alignment::Bottom:
                o.y = snapped(a.y + a.h - o.h, 0);
                break;
            case Alignment::HorizontalCenter:
                o.x = snapped(a.x + (a.w - o.w) / 2, 0);
                break;
            case Alignment::VerticalCenter:
                o.y = snapped(a.y + (a.h - o.h) / 2, 0);
                break;
        }
    }
}

void sizeObjects(ReportTemplate& report, const Selection& objects, ObjectRef anchor, SameSize how) {
    const ReportObject a = objectAt(report, anchor);
    for (ObjectRef ref : objects) {
        ReportObject& o = objectAt(report, ref);
        // Width sets only the width, Height only the height, and Both sets both.
        if (how != SameSize::Height) o.w = a.w;
        if (how != SameSize::Width) o.h = a.h;
    }
}

// Example: 12.34 on a 5 mm grid gives 10. With no grid, 12.346 gives 12.35 (1234.6 rounded to
// 1235).
double snapped(double mm, double grid) {
    if (grid > 0) mm = std::round(mm / grid) * grid;
    return std::round(mm * 100) / 100;
}

ReportTemplate newReportTemplate(const QString& name) {
    ReportTemplate report;
    report.name = name;
    report.page.size = paperSize(QStringLiteral("A4"));
    report.page.margins = QMarginsF(10, 10, 10, 10);
    // The family and size are set over the default font, so its other attributes stay.
    QFont font = defaultReportFont();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    report.page.font = font;
    return report;
}

}  // namespace ortelan::reports
