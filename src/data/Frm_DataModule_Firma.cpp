/*
 * Holds the registry connection for companies and users, and answers logins against it. checkLogin
 * re-reads Tbl_Firmalar and Tbl_Kullanicilar and leaves them on the matching company and user
 * rows. activeCompanyCode, activeUserName, storeHashIfLegacy and activeCompanyPath read those
 * current rows, so they rely on a login having placed them there. Wrong passwords are counted per
 * user name and, past three, slow the answer.
 */
#include "Frm_DataModule_Firma.h"

#include <QThread>
#include <algorithm>

#include "PasswordHash.h"
#include "Settings.h"
#include "db/Query.h"

namespace ortelan::data {

// Tbl_Firmalar and Tbl_Firma_Tanim read the same table, as do Tbl_Kullanicilar and Tbl_Kullanici;
// only the second of each pair gets write statements keyed by ID, so editing screens never move
// the login rows.
Frm_DataModule_Firma::Frm_DataModule_Firma(QObject* parent) : QObject(parent) {
    Tbl_Firmalar.setSelectSql(QStringLiteral("SELECT * FROM FIRMA_TANIM"));
    Tbl_Kullanicilar.setSelectSql(QStringLiteral("select * from kullanici"));

    Tbl_Firma_Tanim.setSelectSql(QStringLiteral("SELECT * FROM FIRMA_TANIM"));
    Tbl_Firma_Tanim.setModify({QStringLiteral("FIRMA_TANIM"),
                               {"ID",
                                "FIRMA_KODU",
                                "UNVANI",
                                "ADRES_1",
                                "ADRES_2",
                                "POSTA_KODU",
                                "ILCE",
                                "IL",
                                "TELEFON_1",
                                "TELEFON_2",
                                "FAKS",
                                "GSM",
                                "VERGI_DAIRESI",
                                "VERGI_NO",
                                "WEB_ADRESI",
                                "EMAIL_ADRESI",
                                "OZEL_ALAN_1",
                                "OZEL_ALAN_2",
                                "OZEL_ALAN_3",
                                "OZEL_ALAN_4",
                                "DATA_YOL",
                                "NOTLAR"},
                               {},
                               QStringLiteral("ID"),
                               QStringLiteral("GEN_FIRMA_TANIM_ID")});

    Tbl_Kullanici.setSelectSql(QStringLiteral("select * from kullanici"));
    Tbl_Kullanici.setModify(
        {QStringLiteral("KULLANICI"),
         {"ID", "KULLANICI_ADI", "SIFRE", "EKLE", "SIL", "DEGISTIR", "INCELE", "YONETICI"},
         {},
         QStringLiteral("ID"),
         QStringLiteral("GEN_FIRMA_TANIM_ID")});
}

void Frm_DataModule_Firma::openRegistry(const QString& databaseFolder, const QString& adminPassword,
                                        const QString& adminUser) {
    // Disconnecting first lets a later call point the same connection at another folder.
    IBDatabase.disconnect();
    IBDatabase.setPath(settings::registryPath(databaseFolder));
    IBDatabase.setCredentials(adminUser, adminPassword);
    IBDatabase.connect();
}

QStringList Frm_DataModule_Firma::companyCodes() {
    // Closing before opening forces a fresh read, so companies added since the last read are
    // listed.
    Tbl_Firmalar.close();
    Tbl_Firmalar.open();
    return companyCodesOf(Tbl_Firmalar);
}

QStringList Frm_DataModule_Firma::companyCodesOf(const db::Dataset& companies) {
    QStringList codes;
    // The column is looked up once by name, then each row is read by index.
    const int column = companies.fields().require(QStringLiteral("FIRMA_KODU"));
    for (int row = 0; row < companies.rowCount(); ++row)
        codes << companies.value(row, column).toString();
    return codes;
}

QString Frm_DataModule_Firma::activeCompanyCode() const {
    // Returns empty when the list was never opened or has no current row.
    return Tbl_Firmalar.isOpen() && Tbl_Firmalar.currentRow() >= 0
               ? Tbl_Firmalar.value(QStringLiteral("FIRMA_KODU")).toString()
               : QString();
}

QString Frm_DataModule_Firma::activeUserName() const {
    return Tbl_Kullanicilar.isOpen() && Tbl_Kullanicilar.currentRow() >= 0
               ? Tbl_Kullanicilar.value(QStringLiteral("KULLANICI_ADI")).toString()
               : QString();
}

Frm_DataModule_Firma::Login Frm_DataModule_Firma::checkLogin(const QString& companyCode,
                                                             const QString& userName,
                                                             const QString& password) {
    // Both lists are re-read before searching, so recent changes count. The company is checked
    // before the user, and the user before the password.
    Tbl_Kullanicilar.close();
    Tbl_Kullanicilar.open();
    Tbl_Firmalar.close();
    Tbl_Firmalar.open();
    if (!Tbl_Firmalar.locate(QStringLiteral("FIRMA_KODU"), companyCode)) return Login::WrongCompany;
    if (!Tbl_Kullanicilar.locate(QStringLiteral("KULLANICI_ADI"), userName))
        return Login::WrongUser;
    const QString stored = Tbl_Kullanicilar.value(QStringLiteral("SIFRE")).toString();
    if (!checkPassword(stored, password).matches) {
        // The count rises only once the company and user were found; for example, the fifth wrong
        // password for a name gives pauseAfter(5), which is 2 s.
        const auto wait = pauseAfter(++wrongPasswords_[userName]);
        // A function set with setPause does the waiting instead of blocking this thread.
        if (wait.count() > 0) pause_ ? pause_(wait) : QThread::msleep(wait.count());
        return Login::WrongPassword;
    }
    wrongPasswords_.remove(userName);
    return Login::Accepted;
}

std::chrono::milliseconds Frm_DataModule_Firma::pauseAfter(int wrongPasswords) {
    // Up to three misses there is no pause; after that it is 1 << (n − 4) seconds, capped at 1 <<
    // 4, so n=4 gives 1 s and n=8 or more gives 16 s.
    if (wrongPasswords <= 3) return {};
    return std::chrono::seconds(1 << std::min(wrongPasswords - 4, 4));
}

QString Frm_DataModule_Firma::refusalText(Login login) {
    switch (login) {
        case Login::WrongCompany:
            return QStringLiteral("Yanlış Firma Kodu");
        case Login::WrongUser:
            return QStringLiteral("Yanlış Kullanıcı Adı");
        case Login::WrongPassword:
            return QStringLiteral("Yanlış Şifre");
        // Accepted falls through to the empty string.
        case Login::Accepted:
            break;
    }
    return {};
}

void Frm_DataModule_Firma::storeHashIfLegacy(const QString& password) {
    // Reads the current user row, so this must follow an accepted checkLogin; a stored value
    // already in hash form is left alone.
    if (isPasswordHash(Tbl_Kullanicilar.value(QStringLiteral("SIFRE")).toString())) return;
    db::Query update(&IBTransaction);
    update.setSql(QStringLiteral("UPDATE KULLANICI SET SIFRE = :SIFRE WHERE ID = :ID"));
    update.setParam(QStringLiteral("SIFRE"), hashPassword(password));
    update.setParam(QStringLiteral("ID"), Tbl_Kullanicilar.value(QStringLiteral("ID")));
    update.execute();
    // The commit keeps the transaction open, so the registry datasets on it stay usable.
    IBTransaction.commitRetaining();
}

QString Frm_DataModule_Firma::activeCompanyPath(const QString& databaseFolder) const {
    // Takes DATA_YOL from the current company row, the one checkLogin located.
    return settings::companyPath(databaseFolder,
                                 Tbl_Firmalar.value(QStringLiteral("DATA_YOL")).toString());
}

}  // namespace ortelan::data
