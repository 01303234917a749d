/*
 * A dialog for picking a report template to open in the designer: a folder tree on the left, the
 * folder's "*.fr3" files on the right, and a label with the folder's path. `setFolder` is the one
 * place the chosen folder changes. It resets the picked file, syncs the tree's current item,
 * scrolls to the folder and refills the list. While `following_` holds, signals from the
 * background-loading model keep re-centring the chosen folder. The first mouse, wheel or key input
 * on the tree stops that, and so does a change of the tree's current item. `design` opens the
 * folder plus the picked name, then refreshes the list.
 */
#include "TFRMTANIMLIRAPOR.h"

#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace ortelan::reports {

namespace {

const QString kNoFile = QStringLiteral("*.fr3");

}  // namespace

TFRMTANIMLIRAPOR::TFRMTANIMLIRAPOR(const ReportAccess& access, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      access_(access),
      fileName_(kNoFile) {
    setWindowTitle(QStringLiteral("Rapor Tasarla"));
    commands_.add(this, Command::Design, QStringLiteral(" &Tasarla"), {}, [this] { design(); });
    commands_.add(this, Command::Back, QStringLiteral("&Geri Dön"), {}, [this] { reject(); });

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setModel(folders_);
    // Only the name column is kept; the model's size, type and date columns are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->header()->hide();
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    files_ = new QListWidget(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (Command id : {Command::Design, Command::Back}) {
        auto* button = new QPushButton(command(id)->text(), this);
        connect(button, &QPushButton::clicked, command(id), &QAction::trigger);
        buttons->addWidget(button);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(tree_, 1);
    left->addWidget(label_);
    auto* panes = new QHBoxLayout;
    panes->addLayout(left, 1);
    panes->addWidget(files_, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(panes, 1);
    column->addLayout(buttons);

    // Called before the `currentChanged` connection below, so selecting the initial folder in the
    // tree does not clear `following_`.
    setFolder(access_.templateFolder);
    // The tree reads folders in the background and sorts them in a little later: as the way
    // to the Rapor folder is read and sorted, it is shown, until the user takes the tree.
    following_ = true;
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    const auto follow = [this] {
        // Queued with a zero delay so the scroll runs after the model has finished handling its
        // own signal, such as sorting the newly read rows.
        if (following_) QTimer::singleShot(0, this, &TFRMTANIMLIRAPOR::showFolder);
    };
    connect(folders_, &QFileSystemModel::directoryLoaded, this, follow);
    connect(folders_, &QFileSystemModel::layoutChanged, this, follow);
    connect(folders_, &QFileSystemModel::rowsInserted, this, follow);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Any change of the tree's current item ends following, whether the user or
                // `setFolder` made it.
                following_ = false;
                setFolder(folders_->filePath(current));
            });
    connect(files_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        // An empty text is ignored, so the last picked name survives until `setFolder` resets it.
        if (!name.isEmpty()) fileName_ = name;
    });
    setFixedSize(640, 420);
}

void TFRMTANIMLIRAPOR::setFolder(const QString& path) {
    const QString folder = QDir::cleanPath(path);
    // Re-selecting the same folder keeps the picked file and skips reloading the list.
    if (folder == folder_) return;
    // Assigned before `setCurrentIndex` below, because that call fires `currentChanged`, which
    // re-enters `setFolder` with the same path and must return at the check above.
    folder_ = folder;
    fileName_ = kNoFile;
    const QModelIndex index = folders_->index(folder_);
    if (index.isValid() && tree_->currentIndex() != index) tree_->setCurrentIndex(index);
    showFolder();
    label_->setText(QDir::toNativeSeparators(folder_));
    fillFiles();
}

void TFRMTANIMLIRAPOR::showFolder() {
    tree_->scrollTo(folders_->index(folder_), QAbstractItemView::PositionAtCenter);
}

// The events are only observed, never consumed: the tree still scrolls, clicks and moves as usual.
bool TFRMTANIMLIRAPOR::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            following_ = false;
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFRMTANIMLIRAPOR::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Scrolled again once the dialog is shown, because centring depends on the viewport's final
    // size.
    showFolder();
}

void TFRMTANIMLIRAPOR::fillFiles() {
    // Signals are blocked so that clearing and refilling do not overwrite `fileName_` through
    // `currentTextChanged`.
    const QSignalBlocker quiet(files_);
    files_->clear();
    const QFileIconProvider icons;
    for (const QFileInfo& file :
         QDir(folder_).entryInfoList({kNoFile}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(icons.icon(file), file.fileName(), files_);
        // Re-selects the previously picked file after a refresh; when `fileName_` is "*.fr3", no
        // item matches and nothing is selected.
        if (file.fileName() == fileName_) files_->setCurrentItem(item);
    }
}

// The window stays open, for the next template; a file saved here shows in the list.
void TFRMTANIMLIRAPOR::design() {
    designTemplate(access_, this, folder_ + u'/' + fileName_);
    // Refilled after the designer returns; the selection is kept through `fileName_`.
    fillFiles();
}

}  // namespace ortelan::reports
