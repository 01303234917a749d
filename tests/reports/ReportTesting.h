/*
 * Shared helpers for report tests: QString printing in gtest messages, and extraction of a
 * prepared report's texts in reading order, page after page. Also a builder that wraps band markup
 * in a minimal report template, and a fixture with master-detail account and movement datasets on
 * one uncommitted transaction.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "Sql.h"
#include "TestDatabases.h"
#include "db/Dataset.h"
#include "reports/PreparedReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"

// gtest finds this overload for QString values, so failure messages show the text in quotes
// instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ortelan::test {

// The texts of one page in reading order: top to bottom, then left to right.
inline QStringList pageTexts(const reports::PreparedPage& page) {
    // Only text primitives with non-empty text are kept; pointers point into the local copy, which
    // lives until the function returns.
    const std::vector<reports::Primitive> all = page.items();
    std::vector<const reports::Primitive*> items;
    for (const auto& p : all)
        if (p.kind == reports::ObjectKind::Text && !p.text.isEmpty()) items.push_back(&p);
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) {
        // Tops within 0.01 count as one line and are ordered by left edge; stable_sort keeps the
        // drawing order of items at the same spot.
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

// The page element comes before the bands inside a version 1 root; by default it is A4 with
// margins of 10. "test.fr3" is passed as the template's source name.
inline reports::ReportTemplate templateOf(
    const QString& bands,
    const QString& page = QStringLiteral("<page paper=\"A4\" margins=\"10\"/>")) {
    return reports::parseTemplate(
        QStringLiteral("<report version=\"1\">%1%2</report>").arg(page, bands).toUtf8(),
        QStringLiteral("test.fr3"));
}

// Three accounts, the middle one without movements, and their movements.
class AccountsWithMovements : public ::testing::Test {
  protected:
    // Account 2 has no movements, account 1 has two and account 3 has one. Movements follow the
    // current account through the id parameter, ordered by date and ID.
    void SetUp() override {
        const QStringList sql{
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (1, '120.001', "
            "'YILDIZ İNŞAAT LTD. ŞTİ.', 1)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, '120.002', "
            "'ÖZGÜR NAKLİYAT', 1)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (3, '120.003', "
            "'ÇAĞLAR HAFRİYAT', 1)",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR, ISLEM_YERI, EDIT_RECORD) "
            "VALUES (1, 1, '01.03.2024', 'KAZI İŞÇİLİĞİ', 'FATURA', 'B', 1000, 'CH', 'P')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR, ISLEM_YERI, EDIT_RECORD) "
            "VALUES (2, 1, '05.03.2024', 'DÖKÜM NAKLİYESİ', 'FATURA', 'B', 250.5, 'CH', 'P')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR, ISLEM_YERI, EDIT_RECORD) "
            "VALUES (3, 3, '02.03.2024', 'ŞANTİYE TESVİYESİ', 'FATURA', 'B', 99.99, 'CH', 'P')",
        };
        // The rows stay uncommitted in the fixture's transaction, which both datasets read
        // through.
        for (const QString& s : sql) exec(tr, s);
        accounts.setSelectSql(QStringLiteral("select * from CARI_KART order by CARI_KODU"));
        movements.setSelectSql(
            QStringLiteral("select * from CARI_HAREKET where cari_kart_id=:id order by TARIH, ID"));
        movements.setMaster(&accounts, QStringLiteral("id"));
        accounts.open();
        movements.open();
    }

    // Declaration order is initialization order: the database file is created, then connected,
    // then the transaction opened, then the datasets bound to it.
    TestDatabases databases;
    std::unique_ptr<db::Database> database = TestDatabases::connect(databases.newCompany());
    db::Transaction tr{database.get()};
    db::Dataset accounts{QStringLiteral("Tbl_Rapor_Ust"), &tr};
    db::Dataset movements{QStringLiteral("Tbl_Rapor_Alt"), &tr};
};

}  // namespace ortelan::test
