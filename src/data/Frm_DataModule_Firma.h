#pragma once

#include <QHash>
#include <QObject>
#include <chrono>
#include <functional>

#include "Settings.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

namespace ortelan::data {

// The registry of companies and users, on one connection and one transaction. The
// current rows of Tbl_Firmalar and Tbl_Kullanicilar are the active login: nothing but
// the login moves them; the company and user screens work on Tbl_Firma_Tanim and
// Tbl_Kullanici instead.
class Frm_DataModule_Firma : public QObject {
    Q_OBJECT
  public:
    explicit Frm_DataModule_Firma(QObject* parent = nullptr);

    // Closes the registry connection, points it at the folder's FIRMA.FDB and opens it.
    void openRegistry(const QString& databaseFolder, const QString& adminPassword,
                      const QString& adminUser = settings::kAdminUser);
    // Every FIRMA_KODU of Tbl_Firmalar (re-read first), in the order the rows come.
    QStringList companyCodes();
    // Every FIRMA_KODU of an open company dataset, in the order the rows come.
    static QStringList companyCodesOf(const db::Dataset& companies);

    QString activeCompanyCode() const;
    QString activeUserName() const;

    // A login as the program checks it: Tbl_Firmalar and Tbl_Kullanicilar are read again
    // and put on the company and the user; the first thing found wrong is answered.
    enum class Login { Accepted, WrongCompany, WrongUser, WrongPassword };
    Login checkLogin(const QString& companyCode, const QString& userName, const QString& password);
    // After the third wrong password for a user name, each further one is answered only
    // after a pause that doubles (1 s, 2 s, ... 16 s), so a password cannot be guessed at
    // machine speed; a right one starts the count again. `pause` replaces the waiting.
    static std::chrono::milliseconds pauseAfter(int wrongPasswords);
    void setPause(std::function<void(std::chrono::milliseconds)> pause) {
        pause_ = std::move(pause);
    }
    // "Yanlış Firma Kodu", "Yanlış Kullanıcı Adı", "Yanlış Şifre"; empty when accepted.
    static QString refusalText(Login login);
    // A password an older registry kept as typed is replaced by its hash once it has
    // opened a login; committed at once.
    void storeHashIfLegacy(const QString& password);
    // The active company's database file in the database folder.
    QString activeCompanyPath(const QString& databaseFolder) const;

    db::Database IBDatabase;
    db::Transaction IBTransaction{&IBDatabase};
    db::Dataset Tbl_Firmalar{QStringLiteral("Tbl_Firmalar"), &IBTransaction};
    db::Dataset Tbl_Kullanicilar{QStringLiteral("Tbl_Kullanicilar"), &IBTransaction};
    db::Dataset Tbl_Firma_Tanim{QStringLiteral("Tbl_Firma_Tanim"), &IBTransaction};
    db::Dataset Tbl_Kullanici{QStringLiteral("Tbl_Kullanici"), &IBTransaction};

  private:
    QHash<QString, int> wrongPasswords_;  // by user name, since the last right one
    std::function<void(std::chrono::milliseconds)> pause_;
};

}  // namespace ortelan::data
