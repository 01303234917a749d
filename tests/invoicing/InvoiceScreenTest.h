#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CompanyScreenTest.h"
#include "Sql.h"
#include "data/DatabaseSetup.h"
#include "invoicing/TFrm_Fatura.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportExport.h"
#include "ui/PropertyGrid.h"

namespace ortelan::test {

// The DEMO company (invoice 125 with two lines, stock cards, the counter at 125), the
// shipped templates in the program's Rapor folder, and a report module whose preview is
// replaced by keeping what it was prepared from. A second connection stands for another
// workstation and reads only what was committed.
class InvoiceScreenTest : public CompanyScreenTest {
  protected:
    struct Printed {
        QString templateFile;
        QStringList texts;    // every text of every page, in the order drawn
        QStringList numbers;  // EVRAK_NO of each header row handed to the template
    };

    reports::Frm_DataModule_Rapor engine;
    std::unique_ptr<db::Database> registry = TestDatabases::connect(dbs.newRegistry());
    db::Transaction registryTr{registry.get()};
    db::Dataset companies{QStringLiteral("Tbl_Firmalar"), &registryTr};
    reports::ReportAccess access{&engine, &companies, program.filePath(QStringLiteral("Rapor"))};
    std::vector<Printed> printed;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<db::Transaction> otherTr;

    void SetUp() override {
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        QDir(program.path()).mkpath(QStringLiteral("Rapor"));
        for (const QString& file :
             QDir(QStringLiteral(ORTELAN_TEMPLATE_DIR)).entryList({QStringLiteral("*.fr3")}))
            QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/") + file,
                        program.filePath(QStringLiteral("Rapor/") + file));
        companies.setSelectSql(QStringLiteral("select * from FIRMA_TANIM"));
        companies.open();
        ASSERT_TRUE(companies.locate(QStringLiteral("FIRMA_KODU"), QStringLiteral("DEMO")));
        {
            auto setup = TestDatabases::connect(path);
            data::setup::runScript(*setup, QStringLiteral(":/sql/demo_company.sql"));
        }
        dm.connectTo(path, "masterkey");
        other = TestDatabases::connect(path);
        otherTr = std::make_unique<db::Transaction>(other.get());
        engine.setPreviewHook([this](const reports::PreparedReport& report) {
            Printed p{QFileInfo(engine.templateFile()).fileName(), {}, {}};
            for (const auto& page : report.pages)
                for (const auto& item : page.items())
                    if (!item.text.isEmpty()) p.texts << item.text;
            if (db::RowSource* headers = engine.Fr_Rapor_Ust.source())
                for (int r = 0; r < headers->rowCount(); ++r)
                    p.numbers << headers->value(r, headers->columnIndex(QStringLiteral("EVRAK_NO")))
                                     .toString();
            printed.push_back(p);
            // To look at: ORTELAN_RENDER_DIR=/tmp/r, then pdftoppm -png /tmp/r/Fatura_Grafik.pdf
            if (const QString folder = qEnvironmentVariable("ORTELAN_RENDER_DIR");
                !folder.isEmpty())
                reports::exportPdf(report, QDir(folder).filePath(p.templateFile.chopped(4) +
                                                                 QStringLiteral(".pdf")));
        });
    }

    std::unique_ptr<invoicing::TFrm_Fatura> open() {
        auto window = std::make_unique<invoicing::TFrm_Fatura>(dm, context, access);
        window->show();
        QApplication::setActiveWindow(window.get());
        return window;
    }

    // What another workstation sees now.
    QVariant committed(const QString& sql) {
        otherTr->commit();
        return scalar(*otherTr, sql);
    }
    int counter() { return committed(QStringLiteral("SELECT FATURA_NO FROM TANIMLAR")).toInt(); }

    QString shownNumber(const invoicing::TFrm_Fatura& window) const {
        return window.headerGrid()->shownText(QStringLiteral("EVRAK_NO"));
    }
};

}  // namespace ortelan::test
