#pragma once

#include <QDialog>

namespace ortelan::services {

// The about box: product, version and how to reach the vendor.
class FRMHAKKINDA : public QDialog {
    Q_OBJECT
  public:
    explicit FRMHAKKINDA(QWidget* parent = nullptr);

    // Opens the box modally over the parent and frees it when closed.
    static void showModal(QWidget* parent);

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace ortelan::services
