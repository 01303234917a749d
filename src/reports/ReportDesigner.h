#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "DesignDocument.h"
#include "DesignPanels.h"
#include "ui/GridScreen.h"

class QLabel;

namespace ortelan::reports {

class DesignScene;
class DesignView;

// The report designer: a template's bands and objects to arrange with the mouse and the
// keys, their properties, the data to drop into them, a preview over the attached data, and
// saving back to the template's file. Every change can be undone.
class ReportDesigner : public QDialog {
    Q_OBJECT
  public:
    enum class Command {
        Save,
        SaveAs,
        Preview,
        Close,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        Delete,
        SelectAll,
        PageSetup,
        DeleteBand,
        AlignLeft,
        AlignRight,
        AlignTop,
        AlignBottom,
        AlignHorizontalCenters,
        AlignVerticalCenters,
        SameWidth,
        SameHeight,
        SameSize,
        Snap,
        ZoomIn,
        ZoomOut,
        RealSize,
    };

    // `path` is where it is saved: a file that is not there yet is made on saving; a pattern
    // ("*.fr3") or nothing asks for a name first.
    ReportDesigner(ReportTemplate report, QString path, DesignerData data,
                   QWidget* parent = nullptr);
    ~ReportDesigner() override;

    QAction* command(Command id) const { return commands_[id]; }
    QAction* insertCommand(ObjectKind kind) const;
    QAction* bandCommand(const QString& caption) const;

    DesignDocument& document() { return document_; }
    DesignScene* scene() const { return scene_; }
    DesignView* view() const { return view_; }
    PropertyPanel* properties() const { return properties_; }
    DataTree* dataTree() const { return tree_; }

    // False when nothing was written (cancelled, or the write failed and was said).
    bool save();
    bool saveAs();
    // The template as last saved (to document().path()), when it was.
    const std::optional<ReportTemplate>& savedTemplate() const { return saved_; }

    // Puts a new object into the current band at `at` (mm in the band) and selects it.
    void insertObject(ObjectKind kind, QPointF at = {}, const QString& text = {});

  public slots:
    void reject() override;  // asks about unsaved changes first

  private:
    void buildCommands();
    void buildMenus();
    void buildLayout();
    void refresh();
    void refreshPanel();
    bool writeTo(const QString& path);
    void copySelection();
    void paste();
    void deleteSelection();
    void addBand(const BandType& type);
    int placeOfNewBand(const BandType& type) const;
    void deleteBand();
    void align(Alignment how);
    void resizeAlike(SameSize how);
    void preview();

    DesignDocument document_;
    DesignerData data_;
    ui::Commands<Command> commands_;
    std::vector<std::pair<ObjectKind, QAction*>> insertCommands_;
    std::vector<std::pair<QString, QAction*>> bandCommands_;
    DesignScene* scene_ = nullptr;
    DesignView* view_ = nullptr;
    PropertyPanel* properties_ = nullptr;
    QLabel* panelTitle_ = nullptr;
    DataTree* tree_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<ReportObject> clipboard_;
    std::optional<ReportTemplate> saved_;
};

}  // namespace ortelan::reports
