#pragma once

#include <QDialog>

#include "ReportAccess.h"
#include "ui/GridScreen.h"

class QFileSystemModel;
class QLabel;
class QListWidget;
class QTreeView;

namespace ortelan::reports {

// "Rapor Tasarla": any template file of any folder, opened in the designer one after the
// other. It attaches no data: the designer sees what the last report command attached.
// There are no drive letters here: the folder tree starts at the file system's root and
// opens on the Rapor folder beside the program.
class TFRMTANIMLIRAPOR : public QDialog {
    Q_OBJECT
  public:
    enum class Command { Design, Back };

    explicit TFRMTANIMLIRAPOR(const ReportAccess& access, QWidget* parent = nullptr);

    QAction* command(Command id) const { return commands_[id]; }
    const QString& folder() const { return folder_; }
    // The file the designer opens: "*.fr3" (no file, a new report) until one is picked, and
    // again whenever the folder changes, so a name never stands for a file of another folder.
    const QString& fileName() const { return fileName_; }
    void setFolder(const QString& path);

    QTreeView* folderTree() const { return tree_; }
    QListWidget* fileList() const { return files_; }
    QLabel* folderLabel() const { return label_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showFolder();
    void fillFiles();
    void design();

    ReportAccess access_;
    ui::Commands<Command> commands_;
    QFileSystemModel* folders_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLabel* label_ = nullptr;
    QListWidget* files_ = nullptr;
    QString folder_;
    QString fileName_;
    bool following_ = false;
};

}  // namespace ortelan::reports
