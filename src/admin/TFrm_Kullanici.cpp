#include "TFrm_Kullanici.h"

#include <QApplication>
#include <QStyle>

#include "data/PasswordHash.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/MessageService.h"

namespace ortelan::admin {

namespace {

const QString kName = QStringLiteral("KULLANICI_ADI");
const QString kPassword = QStringLiteral("SIFRE");

std::vector<ui::GridColumn> listColumns(QStyle* style) {
    ui::GridColumn password = ui::GridColumn::text(QStringLiteral("Şifre"), kPassword, 120);
    // Never the stored value, not even its length: a hash means nothing to the reader.
    password.valueMap = {{QString(), QString()}};
    password.otherText = QStringLiteral("●●●●●●");
    return {ui::GridColumn::fixedIcon(style->standardIcon(QStyle::SP_DirLinkIcon), 25),
            ui::GridColumn::text(QStringLiteral("Kullanıcı Adı"), kName, 200), password};
}

std::vector<ui::PropertyRow> userRows() {
    ui::PropertyRow password = ui::PropertyRow::text(QStringLiteral("Şifre"), kPassword);
    password.editor = ui::PropertyEditor::Password;
    return {ui::PropertyRow::text(QStringLiteral("Kullanıcı Adı"), kName), password};
}

}  // namespace

TFrm_Kullanici::TFrm_Kullanici(data::Frm_DataModule_Firma& registry, QWidget* parent)
    : RegistryScreen(
          registry, registry.Tbl_Kullanici,
          {.caption = QStringLiteral("Kullanıcı Bilgisi"),
           .listTab = QStringLiteral("Kullanıcı Listesi"),
           .detailTab = QStringLiteral("Kullanıcı Tanımları"),
           .heading = QStringLiteral("KULLANICI TANIMLARI "),
           .add = QStringLiteral("Kullanıcı Ekle"),
           .change = QStringLiteral("Kullanıcı Değiştir"),
           .remove = QStringLiteral("Kullanıcı Sil"),
           .nothingToChange = QStringLiteral("Değiştirilecek kullanici kaydı bulunamadı !"),
           .taken = QStringLiteral("Bu kullanıcı adı zaten kayıtlı.")},
          listColumns(QApplication::style()), userRows(), kName, parent) {
    setFixedSize(440, 380);
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

QString TFrm_Kullanici::typedPassword() const { return properties()->value(kPassword).toString(); }

void TFrm_Kullanici::forgetTyped() { properties()->setValue(kPassword, QString()); }

bool TFrm_Kullanici::hasChanges() const {
    return RegistryScreen::hasChanges() || !typedPassword().isEmpty();
}

// A password left empty keeps the stored one, so only a user who has none needs one typed.
bool TFrm_Kullanici::checkRow() {
    const bool noName = rows_.value(kName).toString().isEmpty();
    if (noName || (typedPassword().isEmpty() && rows_.value(kPassword).toString().isEmpty())) {
        say(QStringLiteral("Kullanıcı Adı ve Şifre  Boş Bırakılamaz"));
        properties()->focusRow(noName ? kName : kPassword);
        return false;
    }
    return true;
}

// Every save stores a hash: a password kept from an older registry, held as typed, is
// hashed on its first save here.
bool TFrm_Kullanici::saveRow() {
    const QString stored = rows_.value(kPassword).toString();
    if (!typedPassword().isEmpty())
        rows_.setValue(kPassword, data::hashPassword(typedPassword()));
    else if (!data::isPasswordHash(stored))
        rows_.setValue(kPassword, data::hashPassword(stored));
    return RegistryScreen::saveRow();
}

bool TFrm_Kullanici::mayClose() {
    if (!rows_.isEmpty()) return true;
    say(QStringLiteral("Kullanıcı ekleyiniz"));
    return false;
}

// Confirmed, the deletion is committed at once: nothing else may carry it off or bring it
// back. The login needs a name and a password, so the last user who has both stays; the
// others who have both are locked while this one goes, so two workstations deleting the
// last two at once cannot both succeed (the second is told the rows are in use).
void TFrm_Kullanici::removeCurrent() {
    if (rows_.isEmpty() || rows_.currentRow() < 0) {
        ui::inform(this, QStringLiteral("Silinecek kullanıcı kaydı bulunamadı !"));
        return;
    }
    if (!ui::askYesNo(this, QStringLiteral("Kullanıcı kaydını silmek istiyor musunuz ?"),
                      QStringLiteral("Bilgi"), ui::MessageIcon::Warning))
        return;
    db::Savepoint deleting(registry_.IBTransaction);
    const bool canLogIn =
        !rows_.value(kName).toString().isEmpty() && !rows_.value(kPassword).toString().isEmpty();
    if (canLogIn && lockOtherLogins() == 0) {
        ui::warn(this, QStringLiteral("Programa girebilecek son kullanıcı silinemez."));
        return;
    }
    rows_.remove();
    deleting.release();
    registry_.IBTransaction.commitRetaining();
}

int TFrm_Kullanici::lockOtherLogins() {
    db::Query q(&registry_.IBTransaction);
    q.setSql(QStringLiteral(
        "SELECT ID FROM KULLANICI WHERE ID <> :ID AND COALESCE(KULLANICI_ADI, '') <> '' "
        "AND COALESCE(SIFRE, '') <> '' WITH LOCK"));
    q.setParam(QStringLiteral("ID"), rows_.value(QStringLiteral("ID")));
    q.execute();
    int others = 0;
    while (q.next()) ++others;
    q.close();
    return others;
}

}  // namespace ortelan::admin
