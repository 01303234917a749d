#pragma once

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <vector>

#include "ReportTemplate.h"

namespace ortelan::reports {

// An object of the template being designed: its band and its place in the band.
struct ObjectRef {
    int band = -1;
    int object = -1;
    auto operator<=>(const ObjectRef&) const = default;
};
using Selection = std::vector<ObjectRef>;

inline ReportObject& objectAt(ReportTemplate& report, ObjectRef ref) {
    return report.bands[size_t(ref.band)].objects[size_t(ref.object)];
}

// The template the designer edits. Every change goes through edit(), which puts it on the
// one undo stack; the designer's windows only show what is here and ask for changes.
class DesignDocument : public QObject {
    Q_OBJECT
  public:
    // Consecutive edits of one kind on the same objects undo as one step.
    enum class Merge { None, Move, Resize, BandHeight };

    DesignDocument(ReportTemplate report, QString path, QObject* parent = nullptr);

    const ReportTemplate& report() const { return report_; }
    const ReportObject& object(ObjectRef ref) const;
    // Where it is saved; empty or a pattern ("*.fr3") until it has a file name.
    const QString& path() const { return path_; }
    bool hasFileName() const;
    bool isModified() const { return !undo_.isClean(); }
    QUndoStack& undoStack() { return undo_; }

    // The objects the user selected, which an edit selects again when it is undone.
    const Selection& selection() const { return selection_; }
    void setSelection(Selection selection);

    // Changes the template as one undoable step; nothing happens when it changes nothing.
    // `selectAfter` is the selection once it is done (by default the current one).
    void edit(const QString& caption, const std::function<void(ReportTemplate&)>& change,
              Merge merge = Merge::None, std::optional<Selection> selectAfter = {});
    // Writes the file (TemplateError when it cannot) and marks this state as saved.
    void save(const QString& path);

    // Used by the undo stack's steps.
    void apply(const ReportTemplate& report, const Selection& selection);

  signals:
    void changed();  // the template, and with it maybe the selection
    void selectionChanged();

  private:
    ReportTemplate report_;
    QString path_;
    Selection selection_;
    QUndoStack undo_;
};

// Changes of several objects at once, each measured against `anchor`.
enum class Alignment { Left, Right, Top, Bottom, HorizontalCenter, VerticalCenter };
enum class SameSize { Width, Height, Both };
void alignObjects(ReportTemplate& report, const Selection& objects, ObjectRef anchor,
                  Alignment how);
void sizeObjects(ReportTemplate& report, const Selection& objects, ObjectRef anchor, SameSize how);

// Lengths the designer stores: on the grid when snapping, else to 1/100 mm, so a template
// reads back exactly as it was edited.
double snapped(double mm, double grid);

// A report made from nothing: A4 portrait, 10 mm margins, Arial 10 pt.
ReportTemplate newReportTemplate(const QString& name);

}  // namespace ortelan::reports
