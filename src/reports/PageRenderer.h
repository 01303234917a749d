#pragma once

#include "PreparedReport.h"

class QPainter;

namespace ortelan::reports {

// Draws one prepared page on any painter whose device has `dotsPerMm` logical resolution
// (PDF writer, printer, preview image): fonts take their size from the device, positions
// from the primitives' millimetres. Texts containing `highlight` (in any letter case, the
// Turkish way) are marked, as the preview's find does.
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMm,
               const QString& highlight = {});

// A page as an image at `dpi`, white behind.
QImage renderPage(const PreparedPage& page, double dpi, const QString& highlight = {});

}  // namespace ortelan::reports
