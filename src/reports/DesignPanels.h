#pragma once

#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "DesignProperties.h"

namespace ortelan::db {
class RowSource;
}

namespace ortelan::reports {

// A line of the property panel: what it shows and how a new value goes back.
struct PanelRow {
    QString caption;
    PropertyKind kind = PropertyKind::Text;
    QStringList choices;
    QString unit;
    int decimals = 2;
    QVariant value;
    std::function<void(const QVariant&)> write;
};

// The lines of a property table for `shown`; a value written goes to `apply`, which makes
// the change (on every selected object) as one edit.
template <class T>
std::vector<PanelRow> panelRows(
    const std::vector<Property<T>>& properties, const T& shown,
    const std::function<void(const QString&, const std::function<void(T&)>&)>& apply) {
    std::vector<PanelRow> rows;
    for (const Property<T>& p : properties)
        rows.push_back(
            {p.caption, p.kind, p.choices, p.unit, p.decimals, p.get(shown),
             [apply, p](const QVariant& v) { apply(p.caption, [&p, &v](T& t) { p.set(t, v); }); }});
    return rows;
}

// Captions on the left, an editor for each value on the right. A value is written when its
// editor is left (or a box ticked, a choice made).
class PropertyPanel : public QTableWidget {
    Q_OBJECT
  public:
    explicit PropertyPanel(QWidget* parent = nullptr);

    // The same captions as shown keep their editors and only take the new values.
    void setRows(std::vector<PanelRow> rows);
    QStringList captions() const;
    QWidget* editor(const QString& caption) const;
    QVariant value(const QString& caption) const;
    // As a user would: the row's editor takes the value, and it is written.
    void enter(const QString& caption, const QVariant& value);
    // Writes what is being typed, as leaving the editor would (before a save or preview);
    // false when the value was refused.
    bool commitFocused();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* makeEditor(int row);
    void showValue(int row);
    void setEditorValue(int row, const QVariant& value);
    QVariant editorValue(int row) const;
    bool commit(int row);
    int rowOf(const QString& caption) const;
    QFont rowsFont() const;

    std::vector<PanelRow> rows_;
    std::vector<QWidget*> editors_;
};

// What the designer shows of the program's data: the report datasets as the last report
// command attached them, the program's variables and the report functions.
struct DesignerData {
    struct Dataset {
        QString name;
        db::RowSource* source = nullptr;
    };
    std::vector<Dataset> datasets;
    QStringList variables;  // the program's, besides the report's own
    // Lays the template out over the attached data and shows it.
    std::function<void(const ReportTemplate&, QWidget*)> preview;
};

// The datasets and their fields, the variables and the functions; an item dragged onto a
// band (or activated) gives the text it stands for: `[Ds."FIELD"]`, `[Page]`, `[SUM()]`.
class DataTree : public QTreeWidget {
    Q_OBJECT
  public:
    static constexpr int kInsertRole = Qt::UserRole;

    DataTree(const DesignerData& data, QWidget* parent = nullptr);

  signals:
    void insertRequested(const QString& text);

  protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

}  // namespace ortelan::reports
