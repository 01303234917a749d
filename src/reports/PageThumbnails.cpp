/*
 * Serves the preview's page list. Each row's display text is its page number. Its decoration is a
 * picture rendered on first request and then kept in a QCache whose cost unit is kilobytes.
 * setPages does one of two things: it resets the model and drops every picture, or, when the same
 * pages only grow, it keeps the pictures and announces just the new rows.
 */
#include "PageThumbnails.h"

#include "PageRenderer.h"

namespace ortelan::reports {

namespace {

constexpr double kThumbnailDpi = 18;
constexpr int kCachedKilobytes = 16 * 1024;

}  // namespace

PageThumbnails::PageThumbnails(QObject* parent)
    : QAbstractListModel(parent), pictures_(kCachedKilobytes) {}

void PageThumbnails::setPages(const PreparedReport* report, int count, bool samePages) {
    if (!samePages || count < count_) {
        beginResetModel();
        pictures_.clear();
        report_ = report;
        count_ = count;
        endResetModel();
        return;
    }
    report_ = report;
    if (count == count_) return;
    beginInsertRows({}, count_, count - 1);
    count_ = count;
    endInsertRows();
}

int PageThumbnails::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QVariant PageThumbnails::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !report_ || index.row() >= count_) return {};
    if (role == Qt::DisplayRole) return QString::number(index.row() + 1);
    if (role != Qt::DecorationRole) return {};
    if (const QPixmap* cached = pictures_.object(index.row())) return *cached;
    auto* picture = new QPixmap(
        QPixmap::fromImage(renderPage(report_->pages[size_t(index.row())], kThumbnailDpi)));
    // The copy is taken before insert because QCache may delete `picture` at once, when its cost
    // exceeds the limit or when it is evicted. At depth 32, a 150×210 picture costs 150*210*4/1024
    // = 123.
    const QPixmap shown = *picture;
    pictures_.insert(
        index.row(), picture,
        std::max(1, picture->width() * picture->height() * picture->depth() / 8 / 1024));
    return shown;
}

}  // namespace ortelan::reports
