#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QPixmap>

#include "PreparedReport.h"

namespace ortelan::reports {

// The preview's page list: a number and a small picture for each page, drawn only when the
// list shows it and kept in a bounded cache, so a report of thousands of pages costs no
// more than the few pictures in sight.
class PageThumbnails : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit PageThumbnails(QObject* parent = nullptr);

    // The pages to show, the first `count` of `report`; the pictures drawn stay when the
    // report is the same pages moved elsewhere.
    void setPages(const PreparedReport* report, int count, bool samePages);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    const PreparedReport* report_ = nullptr;
    int count_ = 0;
    mutable QCache<int, QPixmap> pictures_;
};

}  // namespace ortelan::reports
