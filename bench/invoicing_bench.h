#pragma once

namespace ortelan::bench {

// One quantity typed into a line of the invoice window, with the re-reads of the line and
// of the header's totals it brings: on an invoice of 200 lines over one of a single line.
double invoiceLinePostAt200OverAt1();
// A new invoice header with its number taken by the database, over a plain insert of a
// header that brings its own number.
double invoiceNewOverPlainInsert();

}  // namespace ortelan::bench
