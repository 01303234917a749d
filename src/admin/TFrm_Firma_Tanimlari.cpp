#include "TFrm_Firma_Tanimlari.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "CompanyDatabase.h"
#include "data/DatabaseSetup.h"
#include "data/Settings.h"
#include "ui/MessageService.h"

namespace ortelan::admin {

namespace settings = data::settings;

namespace {

const QString kCode = QStringLiteral("FIRMA_KODU");
const QString kDataYol = QStringLiteral("DATA_YOL");

std::vector<ui::GridColumn> listColumns(QStyle* style) {
    return {ui::GridColumn::fixedIcon(style->standardIcon(QStyle::SP_DirHomeIcon), 25),
            ui::GridColumn::text(QStringLiteral("Firma Kodu"), kCode, 100),
            ui::GridColumn::text(QStringLiteral("Firma Ünvanı"), QStringLiteral("UNVANI"), 260),
            ui::GridColumn::text(QStringLiteral("Veri Tabanı Adı"), kDataYol, 140)};
}

std::vector<ui::PropertyRow> companyRows() {
    auto text = [](const char* caption, const char* field) {
        return ui::PropertyRow::text(QString::fromUtf8(caption), QString::fromLatin1(field));
    };
    ui::PropertyRow notes = text("Notlar", "NOTLAR");
    notes.editor = ui::PropertyEditor::Memo;
    ui::PropertyRow file = text("Veri Tabanı Adı", "DATA_YOL");
    file.readOnly = true;  // named once, when the company is added
    file.focusable = false;
    return {text("Firma Kodu", "FIRMA_KODU"),
            text("Firma Ünvanı", "UNVANI"),
            text("Adresi", "ADRES_1"),
            text("Adres Devamı", "ADRES_2"),
            text("İlçe", "ILCE"),
            text("İl", "IL"),
            text("Posta Kodu", "POSTA_KODU"),
            text("Telefon No", "TELEFON_1"),
            text("Telefon No 2", "TELEFON_2"),
            text("Faks No", "FAKS"),
            text("Gsm No", "GSM"),
            text("Vergi Dairesi", "VERGI_DAIRESI"),
            text("Vergi No", "VERGI_NO"),
            text("Web Adresi", "WEB_ADRESI"),
            text("E-Mail Adresi", "EMAIL_ADRESI"),
            text("Özel Alan 1", "OZEL_ALAN_1"),
            text("Özel Alan 2", "OZEL_ALAN_2"),
            text("özel Alan 3", "OZEL_ALAN_3"),
            text("Özel Alan 4", "OZEL_ALAN_4"),
            notes,
            file};
}

}  // namespace

TFrm_Firma_Tanimlari::TFrm_Firma_Tanimlari(data::Frm_DataModule_Firma& registry,
                                           const QString& programFolder, QWidget* parent)
    : RegistryScreen(registry, registry.Tbl_Firma_Tanim,
                     {.caption = QStringLiteral("Firma Bilgisi"),
                      .listTab = QStringLiteral("Firma Listesi"),
                      .detailTab = QStringLiteral("Firma Tanımları"),
                      .heading = QStringLiteral("FİRMA BİLGİLERİ "),
                      .add = QStringLiteral("Firma Ekle"),
                      .change = QStringLiteral("Firma Değiştir"),
                      .remove = {},
                      .nothingToChange = QStringLiteral("Değiştirilecek firma kaydı bulunamadı !"),
                      .taken = QStringLiteral("Bu firma kodu zaten kayıtlı.")},
                     listColumns(QApplication::style()), companyRows(), kCode, parent),
      configFile_(settings::configFile(programFolder)),
      databaseFolder_(settings::databaseFolder(configFile_)) {
    auto* warning = new QLabel(QStringLiteral("Uyarı : Firma Kodunu boş bırakmayınız."), this);
    warning->setStyleSheet(QStringLiteral("color: #b00000;"));
    detailLayout()->addWidget(warning);
    setFixedSize(600, 650);
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

bool TFrm_Firma_Tanimlari::checkRow() {
    if (!rows_.value(kCode).toString().isEmpty()) return true;
    say(QStringLiteral("Firma kodu boş bırakılamaz"));
    properties()->focusRow(kCode);
    return false;
}

// Only a company being added gets a database. The file is in place, opened once, before
// the row is committed; when the commit fails it is removed again.
bool TFrm_Firma_Tanimlari::saveRow() {
    if (state() != State::Adding) return RegistryScreen::saveRow();
    const QString name = createDatabase();
    if (name.isEmpty()) return false;
    try {
        rows_.setValue(kDataYol, name);
        return RegistryScreen::saveRow();
    } catch (...) {
        QFile::remove(settings::localFilePath(settings::companyPath(databaseFolder_, name)));
        try {
            rows_.setValue(kDataYol, QVariant());  // the next try names a file of its own
        } catch (const db::DbError&) {
        }
        throw;
    }
}

// The new database's name (DATA_YOL), or nothing when it could not be made (said why).
// A name is free when neither a file nor another company has it: an existing database is
// never overwritten, nor one a company still names while its file is missing.
QString TFrm_Firma_Tanimlari::createDatabase() {
    if (const auto problem = templateProblem(databaseFolder_, configFile_)) {
        ui::warn(this, *problem);
        return {};
    }
    // Another workstation may finish a database of the same name while this one builds
    // it: the name is then taken, and the next one is tried.
    for (int attempt = 1;; ++attempt) {
        const QString name = newDatabaseName(now_(), [this](const QString& candidate) {
            return fileTaken(databaseFolder_, candidate) ||
                   anotherRow(kDataYol + QStringLiteral(" = :VALUE"), candidate);
        });
        const QString path = settings::companyPath(databaseFolder_, name);
        try {
            data::setup::createCompanyDatabase(settings::templatePath(databaseFolder_), path,
                                               settings::adminUser(configFile_),
                                               settings::adminPassword(configFile_));
            return name;
        } catch (const db::DbError& e) {
            if (attempt < 5 && QFileInfo::exists(settings::localFilePath(path))) continue;
            reportFailure(path, e);
            return {};
        }
    }
}

void TFrm_Firma_Tanimlari::reportFailure(const QString& path, const db::DbError& e) {
    const bool ours = e.kind() == db::DbError::Kind::Program;
    QString text =
        QStringLiteral("Yeni firmanın veri tabanı oluşturulamadı: %1\nFirma kaydedilmedi.")
            .arg(path);
    if (ours) text += u'\n' + e.message();
    ui::messages().show(this, {text, QStringLiteral("Uyarı"), ui::MessageIcon::Warning,
                               ui::MessageButtons::Ok, ours ? QString() : e.message()});
}

}  // namespace ortelan::admin
