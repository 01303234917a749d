#pragma once

#include <QVariant>

#include "db/Query.h"

namespace ortelan::test {

// Short forms for test set-up and checks.
inline void exec(db::Transaction& tr, const QString& sql) {
    db::Query q(&tr);
    q.setSql(sql);
    q.execute();
}

inline QVariant scalar(db::Transaction& tr, const QString& sql) {
    db::Query q(&tr);
    q.setSql(sql);
    q.execute();
    if (!q.next()) return {};
    const QVariant v = q.value(0);
    q.close();
    return v;
}

}  // namespace ortelan::test
