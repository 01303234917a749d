#pragma once

namespace ortelan::bench {

// A 1,000-movement statement from the shipped template, prepared and written as PDF.
double statementPdfPagesPerSecond();
// That time over the same rows as an HTML table printed to PDF by Qt's text document.
double statementPdfOverQtTextDocument();

}  // namespace ortelan::bench
