#pragma once

#include <QByteArray>

#include "ReportExport.h"

namespace ortelan::reports {

// Prepared pages as a document a word processor edits: each page a section of its own paper,
// the page's texts in table rows where they stood (a row for each strip of texts side by
// side, a cell for each column), fonts, colours, frames, shading and horizontal rules kept;
// rich texts as formatted paragraphs; pictures, charts and barcodes as pictures. Shapes
// behind the texts (rectangles, ellipses, upright lines) are left out, but a cell standing on
// a filled rectangle takes its colour: a caption strip's white texts stay readable.
QByteArray rtfDocument(const PreparedReport& report, const ExportProgress& progress = {});

}  // namespace ortelan::reports
