#pragma once

namespace ortelan::db {
class Dataset;
class MemoryTable;
}  // namespace ortelan::db

namespace ortelan::movements {

// Copies the movements as the ledger shows them (filter and order) into the statement
// buffer. When the ledger is sorted by one of the statement's own columns the buffer is
// ordered by it ascending; otherwise it keeps the ledger's order.
void fillReportBuffer(const db::Dataset& movements, db::MemoryTable& buffer);

}  // namespace ortelan::movements
