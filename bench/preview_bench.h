#pragma once

#include <QString>

namespace ortelan::bench {

struct PreviewFigures {
    double firstPageOverFull = 0;  // the first page shown, against all pages laid out
    double residentMb = 0;         // process memory while the preview is open
};

// The due list of a company with at least 93,000 movements (about 3,000 landscape pages)
// previewed from its screen as a user does, until every page is laid out, then closed.
PreviewFigures previewDueList(const QString& companyFile);

}  // namespace ortelan::bench
