/*
 * An editor for the account group tree stored in Tbl_Cari_Grup. The tree widget is rebuilt from
 * the dataset rows. Adding, renaming and deleting groups post to the dataset at once, and all of
 * them stay pending in IBTransaction1 until F2 commits them (and reloads the group and account
 * lists) or F3 rolls them back. The window closes only through those two commands: Escape is
 * swallowed and closeEvent refuses unless finish() has started. The rebuilding_ flag stops the
 * tree's own text changes from being taken as renames.
 */
#include "TFrm_Cari_Grup.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "ui/GridBinding.h"
#include "ui/GridScreen.h"
#include "ui/MessageService.h"

namespace ortelan::accounts {

namespace {
const QString kKey = QStringLiteral("PR_ID");
const QString kParent = QStringLiteral("PR_PARENT");
const QString kName = QStringLiteral("PR_NAME");
}  // namespace

TFrm_Cari_Grup::TFrm_Cari_Grup(data::Frm_DataModule& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm) {
    setWindowTitle(QStringLiteral("Cari Grup - İşlemler"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    // Turns a member function into a slot that runs it through runGuarded; save and cancel are
    // registered without this wrapper.
    auto guarded = [this](void (TFrm_Cari_Grup::*command)()) {
        return [this, command] { ui::runGuarded(this, [&] { (this->*command)(); }); };
    };
    QAction* save = ui::addCommand(
        this, QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { this->save(); },
        ui::Before::CommitEdits);
    QAction* cancel =
        ui::addCommand(this, QStringLiteral("F3 Vazgeç"), Qt::Key_F3, [this] { this->cancel(); });
    ui::swallowKey(this, Qt::Key_Escape);  // only its two commands close the window
    bar->addActions({save, cancel});
    QMenu* groups = bar->addMenu(QStringLiteral("Cari Grup"));
    QAction* add =
        groups->addAction(QStringLiteral("Grup Ekle"), this, guarded(&TFrm_Cari_Grup::addGroup));
    QAction* addSub = groups->addAction(QStringLiteral("Alt Grup Ekle"), this,
                                        guarded(&TFrm_Cari_Grup::addSubgroup));
    QAction* remove =
        groups->addAction(QStringLiteral("Grup Sil"), this, guarded(&TFrm_Cari_Grup::deleteGroup));
    popup_ = new QMenu(this);
    popup_->addActions({save, cancel});
    popup_->addSeparator();
    popup_->addActions({add, addSub});
    popup_->addSeparator();
    popup_->addAction(remove);

    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this] { popup_->popup(QCursor::pos()); });
    // Changes made by rebuild() or rename() themselves are skipped, as is any item other than the
    // current one.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (rebuilding_ || item != tree_->currentItem()) return;
        ui::runGuarded(this, [&] { rename(item->text(0)); });
    });
    layout->addWidget(tree_);
    resize(360, 480);
    if (parent) move(parent->window()->geometry().center() - rect().center());

    // The dataset is closed first so that opening it reads the rows afresh.
    dm_.Tbl_Cari_Grup.close();
    ui::runGuarded(this, [this] {
        dm_.Tbl_Cari_Grup.open();
        rebuild({});
    });
}

TFrm_Cari_Grup::~TFrm_Cari_Grup() = default;

// One node per group; siblings in creation order (PR_ID), top-level nodes have parent -1.
void TFrm_Cari_Grup::rebuild(const QVariant& focusKey) {
    const db::Dataset& rows = dm_.Tbl_Cari_Grup;
    // rebuilding_ is restored when the function returns.
    const QScopedValueRollback guard(rebuilding_, true);
    tree_->clear();
    std::map<qint64, std::pair<qint64, QString>> groups;
    const int key = rows.columnIndex(kKey), parent = rows.columnIndex(kParent),
              name = rows.columnIndex(kName);
    for (int r = 0; r < rows.rowCount(); ++r)
        groups[rows.value(r, key).toLongLong()] = {rows.value(r, parent).toLongLong(),
                                                   rows.value(r, name).toString()};
    QHash<qint64, QTreeWidgetItem*> items;
    for (const auto& [id, group] : groups) {
        auto* item = new QTreeWidgetItem({group.second});
        item->setData(0, Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        items.insert(id, item);
    }
    for (const auto& [id, group] : groups) {
        QTreeWidgetItem* owner = group.first == -1 ? nullptr : items.value(group.first);
        if (owner)
            owner->addChild(items[id]);
        else
            tree_->addTopLevelItem(items[id]);
    }
    tree_->expandAll();
    if (!focusKey.isNull())
        tree_->setCurrentItem(items.value(focusKey.toLongLong()));
    else if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
}

QVariant TFrm_Cari_Grup::focusedKey() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    return item ? item->data(0, Qt::UserRole) : QVariant();
}

// Moves the dataset to the focused group's row; returns false when nothing is focused or the key
// has no row.
bool TFrm_Cari_Grup::focusRow() {
    const QVariant key = focusedKey();
    return !key.isNull() && dm_.Tbl_Cari_Grup.locate(kKey, key);
}

// The new row carries only its parent. Its PR_ID is read after post(), the tree is rebuilt with
// that row focused, and its name is opened for editing; the typed name comes back through
// itemChanged and rename().
QVariant TFrm_Cari_Grup::insertGroup(const QVariant& parent) {
    db::Dataset& rows = dm_.Tbl_Cari_Grup;
    rows.append();
    rows.setValue(kParent, parent);
    rows.post();
    const QVariant key = rows.value(kKey);
    rebuild(key);
    tree_->editItem(tree_->currentItem(), 0);
    return key;
}

void TFrm_Cari_Grup::addGroup() {
    // A new group is a sibling of the focused one. For example, focusing a group whose PR_PARENT
    // is 7 adds another child of 7. With nothing focused, or the focused key not found, the new
    // group is top-level.
    QVariant parent = -1;
    if (focusRow()) parent = dm_.Tbl_Cari_Grup.value(kParent);
    insertGroup(parent);
}

void TFrm_Cari_Grup::addSubgroup() {
    if (!focusRow()) return;
    insertGroup(dm_.Tbl_Cari_Grup.value(kKey));
}

void TFrm_Cari_Grup::rename(const QString& name) {
    if (!focusRow()) return;
    db::Dataset& rows = dm_.Tbl_Cari_Grup;
    rows.setValue(kName, name);
    rows.post();
    // Setting the text here would otherwise raise itemChanged again.
    const QScopedValueRollback guard(rebuilding_, true);
    tree_->currentItem()->setText(0, name);
}

// Looked up in the window's own transaction, so what was deleted here counts as gone.
bool TFrm_Cari_Grup::anyRow(const QString& sql, const QVariant& key) {
    // setParamAt(0) binds the first parameter whatever its name, so both statements below take the
    // key that way.
    db::Query q(&dm_.IBTransaction1);
    q.setSql(sql);
    q.setParamAt(0, key);
    q.execute();
    const bool found = q.next();
    q.close();
    return found;
}

void TFrm_Cari_Grup::deleteGroup() {
    const QVariant key = focusedKey();
    if (key.isNull()) return;
    // A group that still has subgroups, or still has accounts, is refused before the user is asked
    // to confirm.
    if (anyRow(QStringLiteral("select * from cari_grup WHERE PR_PARENT=:PARENT"), key)) {
        ui::inform(this, QStringLiteral("Önce Alt grup silinmeli !"), QStringLiteral("Uyarı"));
        return;
    }
    if (anyRow(QStringLiteral("select * from CARI_KART WHERE CARI_GRUP_ID=:PR_ID"), key)) {
        ui::inform(this, QStringLiteral("bu cari grup silinemez !"));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Bu kaydı silmek istiyor musunuz?"),
                      QStringLiteral("Dikkat"), ui::MessageIcon::Warning))
        return;
    // The row is looked up again after the question, and deletion is skipped if it is no longer
    // found.
    if (!dm_.Tbl_Cari_Grup.locate(kKey, key)) return;
    dm_.Tbl_Cari_Grup.remove();
    // After a deletion the first top-level group is focused.
    rebuild({});
}

void TFrm_Cari_Grup::save() {
    // Posts any pending edit and commits everything done in the window. The group list is closed
    // and reopened so it rereads the rows, and the account list is opened.
    dm_.Tbl_Cari_Grup.post();
    dm_.IBTransaction1.commitRetaining();
    dm_.Tbl_Cari_Grup_Liste.close();
    dm_.Tbl_Cari_Grup_Liste.open();
    dm_.Tbl_Cari_Liste.open();
    finish(QDialog::Accepted);
}

void TFrm_Cari_Grup::cancel() {
    // Discards the pending edit and rolls back every insert, rename and delete posted since the
    // last commit.
    dm_.Tbl_Cari_Grup.cancel();
    dm_.IBTransaction1.rollbackRetaining();
    finish(QDialog::Rejected);
}

void TFrm_Cari_Grup::finish(int result) {
    // Set before done() so a close request arriving from here on is let through.
    finishing_ = true;
    dm_.Tbl_Cari_Grup.close();
    done(result);
}

void TFrm_Cari_Grup::closeEvent(QCloseEvent* event) {
    // Window-close requests are refused until finish() has started.
    if (!finishing_) event->ignore();
}

}  // namespace ortelan::accounts
