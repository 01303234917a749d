/*
 * Keeps a bar in step with its grid's dataset filter: it follows filterChanged and the initial
 * state, shows the filter in words built from the grid's column captions, and enables the clear
 * button only while a filter is set. Clearing goes through the grid's binding, so a failure is
 * reported like any other grid command. Right-clicks become contextMenuRequested with the global
 * cursor position.
 */
#include "FilterBar.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "BandedGrid.h"

namespace ortelan::ui {

namespace {
const QString kNoFilter = QStringLiteral("Filtre Yok");
}

FilterBar::FilterBar(BandedGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    clear_ = new QToolButton(this);
    clear_->setText(QStringLiteral("\u2715"));
    clear_->setToolTip(QStringLiteral("Filtreyi Kaldır"));
    clear_->setAutoRaise(true);
    label_ = new QLabel(this);
    row->addWidget(clear_);
    row->addWidget(label_, 1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this] { emit contextMenuRequested(QCursor::pos()); });
    connect(clear_, &QToolButton::clicked, this,
            [this] { grid_->binding()->run([this] { grid_->dataset()->clearFilter(); }); });
    connect(grid_->dataset(), &db::Dataset::filterChanged, this, &FilterBar::follow);
    // Called once here so the bar is correct before any filterChanged arrives.
    follow();
}

QString FilterBar::text() const { return label_->text(); }

void FilterBar::follow() {
    const db::RowFilter& filter = grid_->dataset()->filter();
    clear_->setEnabled(!filter.isEmpty());
    if (filter.isEmpty()) {
        label_->setText(kNoFilter);
        return;
    }
    label_->setText(filter.describe([this](const QString& field) {
        const int c = grid_->columnOfField(field);
        // A field that no grid column shows appears under its own name.
        return c < 0 ? field : grid_->column(c).caption;
    }));
}

}  // namespace ortelan::ui
