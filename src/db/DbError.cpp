#include "DbError.h"

#include <algorithm>

namespace ortelan::db {

DbError::DbError(const QString& message, int sqlCode, std::vector<long> codes)
    : std::runtime_error(message.toStdString()),
      message_(message),
      sqlCode_(sqlCode),
      codes_(std::move(codes)) {}

bool DbError::hasCode(long code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DbError::isUpdateConflict() const {
    constexpr long kDeadlock = 335544336, kUpdateConflict = 335544451;
    return hasCode(kUpdateConflict) || hasCode(kDeadlock);
}

}  // namespace ortelan::db
