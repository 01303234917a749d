#pragma once

#include "reports/PreparedReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"

#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ortelan::test {

// The texts of one page in reading order: top to bottom, then left to right.
inline QStringList pageTexts(const reports::PreparedPage& page) {
    std::vector<const reports::Primitive*> items;
    for (const auto& p : page.items)
        if (p.kind == reports::ObjectKind::Text && !p.text.isEmpty()) items.push_back(&p);
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 0.01) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList texts;
    for (auto* p : items) texts << p->text;
    return texts;
}

inline QStringList reportTexts(const reports::PreparedReport& report) {
    QStringList texts;
    for (const auto& page : report.pages) texts << pageTexts(page);
    return texts;
}

inline reports::ReportTemplate templateOf(const QString& bands, const QString& page = QStringLiteral(
                                                                     "<page paper=\"A4\" margins=\"10\"/>")) {
    return reports::parseTemplate(QStringLiteral("<report version=\"1\">%1%2</report>").arg(page, bands).toUtf8(),
                                  QStringLiteral("test.fr3"));
}

}  // namespace ortelan::test
