#pragma once

#include <QDialog>

#include "data/Frm_DataModule.h"

class QTreeWidget;
class QTreeWidgetItem;
class QMenu;

namespace ortelan::accounts {

// "Cari Grup - İşlemler": the tree of account groups, edited in place. Everything done
// here stays in the card transaction until "F2 Kaydet" commits or "F3 Vazgeç" rolls back.
class TFrm_Cari_Grup : public QDialog {
    Q_OBJECT
  public:
    TFrm_Cari_Grup(data::Frm_DataModule& dm, QWidget* parent = nullptr);
    ~TFrm_Cari_Grup() override;

    QTreeWidget* tree() const { return tree_; }

    void addGroup();     // beside the focused group
    void addSubgroup();  // under the focused group
    void deleteGroup();
    void rename(const QString& name);  // the focused group
    void save();
    void cancel();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void rebuild(const QVariant& focusKey);
    QVariant focusedKey() const;
    bool focusRow();
    QVariant insertGroup(const QVariant& parent);
    bool anyRow(const QString& sql, const QVariant& key);
    void finish(int result);

    data::Frm_DataModule& dm_;
    QTreeWidget* tree_ = nullptr;
    QMenu* popup_ = nullptr;
    bool rebuilding_ = false;
    bool finishing_ = false;
};

}  // namespace ortelan::accounts
