/*
 * Sends every message box, input prompt and save dialog through a replaceable MessageService.
 * messages() returns the service given to setMessageService, or otherwise a built-in one based on
 * Qt dialogs. The helpers inform, warn, showError, askYesNo and confirmDelete each build a Message
 * and pass it through messages(), so a replaced service receives all of them. databaseErrorMessage
 * turns a db::DbError into a Turkish message. Where the error names a column, its text uses the
 * readable caption from fieldCaption. The database's own message is kept as the details.
 */
#include "MessageService.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Application.h"
#include "db/DbError.h"

namespace ortelan::ui {

namespace {

// NoIcon is returned for None and for any value the switch does not list.
QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

class DialogService : public MessageService {
  public:
    Answer show(QWidget* parent, const Message& m) override {
        // On the way out after a termination signal nobody is there to click.
        if (Application::isTerminating()) {
            // No box is shown. The answer is the cautious one: Ok for an Ok box, No for Yes/No,
            // and Cancel for Ok/Cancel.
            if (m.buttons == MessageButtons::Ok) return Answer::Ok;
            return m.buttons == MessageButtons::YesNo ? Answer::No : Answer::Cancel;
        }
        // No standard buttons are added here; each case below adds its own, with Turkish captions.
        QMessageBox box(qtIcon(m.icon), m.caption, m.text, QMessageBox::NoButton, parent);
        if (!m.details.isEmpty()) box.setDetailedText(m.details);
        switch (m.buttons) {
            case MessageButtons::Ok:
                box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
                box.exec();
                return Answer::Ok;
            case MessageButtons::YesNo: {
                QPushButton* yes = box.addButton(QStringLiteral("&Evet"), QMessageBox::YesRole);
                QPushButton* no = box.addButton(QStringLiteral("&Hayır"), QMessageBox::NoRole);
                // Enter answers Yes, while Esc or closing the window presses No. Any outcome other
                // than clicking Yes returns No.
                box.setDefaultButton(yes);
                box.setEscapeButton(no);
                box.exec();
                return box.clickedButton() == yes ? Answer::Yes : Answer::No;
            }
            case MessageButtons::OkCancel: {
                QPushButton* ok = box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
                QPushButton* cancel =
                    box.addButton(QStringLiteral("İptal"), QMessageBox::RejectRole);
                // Esc or closing the window counts as Cancel, because only a click on Tamam
                // returns Ok.
                box.setEscapeButton(cancel);
                box.exec();
                return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
            }
        }
        // Reached only when `buttons` holds none of the three listed values.
        return Answer::Cancel;
    }

    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& value) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        // nullopt on cancel, so a caller can tell cancelling apart from an accepted empty text.
        if (!ok) return std::nullopt;
        return text;
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        // Qt's own dialog asks before overwriting an existing file. It returns an empty string
        // when the user cancels.
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    }
    QString exportFileName(QWidget* parent, const QString& caption, const QString& folder,
                           const QString& filter) override {
        // Unlike saveFileName, the dialog does not ask about overwriting, so an existing file name
        // comes back without a question.
        return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
};

// Not owned. Null means the built-in dialogs are used.
MessageService* current = nullptr;

}  // namespace

QString MessageService::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
    // Shows Qt's open dialog directly; the result is empty when the user cancels.
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

MessageService& messages() {
    // Built on first use. Calling setMessageService(nullptr) goes back to it.
    static DialogService dialogs;
    return current ? *current : dialogs;
}

// The pointer is stored, not copied or owned, so the service must outlive its use or be reset to
// null first.
void setMessageService(MessageService* service) { current = service; }

void inform(QWidget* parent, const QString& text, const QString& caption) {
    messages().show(parent, {text, caption, MessageIcon::Information, MessageButtons::Ok, {}});
}

void warn(QWidget* parent, const QString& text, const QString& caption) {
    messages().show(parent, {text, caption, MessageIcon::Warning, MessageButtons::Ok, {}});
}

void showError(QWidget* parent, const QString& text, const QString& caption) {
    messages().show(parent, {text, caption, MessageIcon::Error, MessageButtons::Ok, {}});
}

void showException(QWidget* parent, const QString& message) {
    // The caption is always the application's name.
    showError(parent, message, QCoreApplication::applicationName());
}

void showDatabaseError(QWidget* parent, const db::DbError& error) {
    messages().show(parent, databaseErrorMessage(error));
}

// The lookup upper-cases the given name, so both "tarih" and "TARIH" give "Tarih".
QString fieldCaption(const QString& column) {
    static const QHash<QString, QString> captions{
        // movements
        {"TARIH", "Tarih"},
        {"ACIKLAMA", "Açıklama"},
        {"EVRAK_TIPI", "İşlem Şekli"},
        {"BORC_ALACAK", "B / A / -"},
        {"VADE_TARIHI", "Vade Tarihi"},
        {"EVRAK_NO", "Evrak No"},
        {"BANKA", "Banka Adı"},
        {"SUBE", "Banka Şubesi"},
        {"OZEL_KOD_1", "Özel Kod 1"},
        {"OZEL_KOD_2", "Özel Kod 2"},
        {"OZEL_KOD_3", "Özel Kod 3"},
        {"KENDI_CIRO", "Kendi / Ciro"},
        {"CIRO_EDEN", "Ciro Eden"},
        {"HESAP_NO", "Hesap No"},
        {"HESAP_SAHIBI", "Hesap Sahibi"},
        {"BIRIM", "Birim"},
        {"MIKTAR", "Miktar"},
        {"BIRIM_FIYAT", "Birim Fiyat"},
        {"TUTAR", "İşlem Tutarı"},
        {"BORC_TUTAR", "Borç Tutarı"},
        {"ALACAK_TUTAR", "Alacak Tutarı"},
        {"NOTLAR", "Notlar"},
        {"CARI_KART_ID", "Cari"},
        // accounts and groups
        {"CARI_KODU", "Cari Kodu"},
        {"UNVANI", "Cari Adı"},
        {"YETKILI", "Yetkili"},
        {"OZEL_KOD", "Özel Kod"},
        {"ADRES_1", "Adres"},
        {"ADRES_2", "Adres Devamı"},
        {"ILCE", "İlçe"},
        {"IL", "İl"},
        {"TEL_NO_1", "Telefon No 1"},
        {"TEL_NO_2", "Telefon No 2"},
        {"FAKS_NO", "Faks No"},
        {"GSM_NO", "Gsm No"},
        {"VERGI_DAIRESI", "Vergi Dairesi"},
        {"VERGI_NO", "Vergi No"},
        {"EMAIL", "E-Mail Adresi"},
        {"WEB", "Web Adresi"},
        {"TOPLAM_BORC", "Borç"},
        {"TOPLAM_ALACAK", "Alacak"},
        {"TOPLAM_BAKIYE", "Bakiye"},
        {"CARI_GRUP_ID", "Cari Grup"},
        {"PR_NAME", "Grup Adı"},
        // job cards and their lists
        {"PLAKA_ID", "Plaka"},
        {"PLAKA", "Plaka"},
        {"ISIN_YAPILDIGI_YER_ID", "İşin Yapıldığı Yer"},
        {"IS_YERI", "İş Yeri"},
        {"YAPILAN_IS_ID", "Yapılan İş"},
        {"MALZEME_ID", "Malzeme Adı"},
        {"MALZEME", "Malzeme"},
        {"MALZEME_MIKTAR", "Malzeme Miktar"},
        {"MALZEME_FIYAT", "Malzeme Fiyat"},
        {"MALZEME_ALIS_FIYAT", "Malzeme Alış Fiyat"},
        {"MALZEME_ALINDIGIYER", "Malezemenin Alındığı Yer"},
        {"FIRMA", "Firma Adı"},
        {"IS_BASLANGIC", "İşe Başlama"},
        {"IS_BITIS", "İş Bitişi"},
        {"MOLA", "Mola (Dakika)"},
        {"SOFOR_ADI", "Şoför Adı"},
        {"SOFOR_TEL", "Telefon"},
        {"BASLAMA_TARIHI", "Başlama Tarihi"},
        {"BITIS_TARIHI", "Bitiş Tarihi"},
        // registry
        {"FIRMA_KODU", "Firma Kodu"},
        {"KULLANICI_ADI", "Kullanıcı Adı"},
        {"SIFRE", "Şifre"},
    };
    // An unknown name comes back exactly as given, not upper-cased: "xyz" stays "xyz".
    return captions.value(column.toUpper(), column);
}

Message databaseErrorMessage(const db::DbError& error) {
    using Kind = db::DbError::Kind;
    // Empty when the error names no field. `either` then picks the text that does not mention a
    // field.
    const QString field = error.field().isEmpty() ? QString() : fieldCaption(error.field());
    // For example, MissingValue on "UNVANI" gives "Cari Adı boş bırakılamaz.", while without a
    // field it gives the general text.
    const auto either = [&](const QString& withField, const QString& without) {
        return field.isEmpty() ? without : withField.arg(field);
    };
    QString text;
    switch (error.kind()) {
        case Kind::Program:
            // The message itself is the text here, so there are no details and no Turkish
            // rewording.
            return {error.message(),
                    QCoreApplication::applicationName(),
                    MessageIcon::Error,
                    MessageButtons::Ok,
                    {}};
        case Kind::Truncation:
            // A limit of 20 on "CARI_KODU" gives "Cari Kodu en fazla 20 karakter olabilir.". A
            // limit of zero or less falls back to the texts without a number.
            if (const int limit = error.lengthLimit(); limit > 0)
                text =
                    field.isEmpty()
                        ? QStringLiteral(
                              "Yazılan metin çok uzun: bu alan en fazla %1 karakter olabilir.")
                              .arg(limit)
                        : QStringLiteral("%1 en fazla %2 karakter olabilir.").arg(field).arg(limit);
            else
                text = either(QStringLiteral("%1 için yazılan metin çok uzun."),
                              QStringLiteral("Yazılan metin alanına sığmayacak kadar uzun."));
            break;
        case Kind::NumericOverflow:
            text = either(QStringLiteral("%1 için yazılan sayı çok büyük."),
                          QStringLiteral("Sayı çok büyük: alanına ya da hesabına sığmıyor."));
            break;
        case Kind::DivideByZero:
            text = QStringLiteral("Hesaplamada sıfıra bölme var.");
            break;
        case Kind::RowInUse:
            text = QStringLiteral(
                "Bu kayıt başka bir iş istasyonunda değiştiriliyor; o kayıt kaydedildiğinde tekrar "
                "deneyin.");
            break;
        case Kind::LockConflict:
            text = QStringLiteral(
                "Kayıtlar başka bir kullanıcının süren işi yüzünden kilitli; o kaydettiğinde "
                "tekrar deneyin.");
            break;
        case Kind::MissingValue:
            text = either(QStringLiteral("%1 boş bırakılamaz."),
                          QStringLiteral("Boş bırakılamayan bir alan boş."));
            break;
        case Kind::Duplicate:
            text = either(QStringLiteral("Bu %1 ile kayıtlı başka bir kayıt var."),
                          QStringLiteral("Aynı kayıt zaten var."));
            break;
        case Kind::MissingReference:
            text = QStringLiteral(
                "Bağlı olduğu kayıt bulunamadı; başka bir kullanıcı silmiş olabilir.");
            break;
        case Kind::ReferencedElsewhere:
            text = QStringLiteral("Bu kayda bağlı başka kayıtlar var; önce onları silin.");
            break;
        case Kind::BadValue:
            text = either(QStringLiteral("%1 için yazılan değer geçerli değil."),
                          QStringLiteral("Yazılan değer alanın türüne uymuyor."));
            break;
        case Kind::Transliteration:
            text = QStringLiteral("Yazılan metinde veri tabanının saklayamadığı bir karakter var.");
            break;
        case Kind::ConnectionLost:
            text = QStringLiteral(
                "Veri tabanı sunucusuna ulaşılamıyor: ekrandakiler kaydedilmedi. Sunucu yeniden "
                "çalıştığında programı kapatıp yeniden açın.");
            break;
        case Kind::Refused:
            // The database's own refusal text is shown as it is. The general sentence is used only
            // when that text is empty.
            text = error.refusal();
            if (text.isEmpty()) text = QStringLiteral("Veri tabanı bu değişikliği kabul etmedi.");
            break;
        case Kind::Other:
            text = QStringLiteral("Veri tabanı işlemi yapılamadı.");
            break;
    }
    // Every kind except Program ends here. The raw database message becomes the details, which the
    // built-in box shows only when it is non-empty.
    return {text, QCoreApplication::applicationName(), MessageIcon::Error, MessageButtons::Ok,
            error.message()};
}

bool askYesNo(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) {
    // True only for Yes. During termination the built-in service answers No, so this returns
    // false.
    return messages().show(parent, {text, caption, icon, MessageButtons::YesNo, {}}) == Answer::Yes;
}

bool askToSaveChanges(QWidget* parent) {
    // The Information icon is passed on; true means the caller should save.
    return askYesNo(parent, QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"),
                    QStringLiteral("Onay"), MessageIcon::Information);
}

bool confirmDelete(QWidget* parent, bool nothingToDelete, const QString& question) {
    // When there is nothing to delete, the user is warned and no question is asked, so the result
    // is false.
    if (nothingToDelete) {
        warn(parent, QStringLiteral("Silinecek kayıt bulunamadı !"));
        return false;
    }
    return askYesNo(parent, question, QStringLiteral("Dikkat"), MessageIcon::Warning);
}

}  // namespace ortelan::ui
