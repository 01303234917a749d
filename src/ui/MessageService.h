#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace ortelan::db {
class DbError;
}

namespace ortelan::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct Message {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    QString details;  // behind the box's details button: the database's own text
};

// The box for a database error: one Turkish sentence naming the field or the reason, the
// engine's own text in `details`. A failure of the program's own (no engine code) is
// already written for the user and is shown as it is.
Message databaseErrorMessage(const db::DbError& error);
// The caption the screens give a database column ("ACIKLAMA" is "Açıklama"); the column
// name itself for one no screen shows.
QString fieldCaption(const QString& column);

// Every message box, input box and file dialog of the program goes through one service,
// so tests can answer them and read what was asked.
class MessageService {
  public:
    virtual ~MessageService() = default;
    virtual Answer show(QWidget* parent, const Message& message) = 0;
    virtual std::optional<QString> input(QWidget* parent, const QString& caption,
                                         const QString& prompt, const QString& value) = 0;
    // Empty when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter);
    // The same for an export, which replaces a file of the chosen name without asking.
    virtual QString exportFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter) {
        return saveFileName(parent, caption, folder, filter);
    }
};

MessageService& messages();
// Replaces the service (tests); nullptr restores the dialogs.
void setMessageService(MessageService* service);

// The program's usual boxes.
void inform(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Bilgi"));
void warn(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("Uyarı"));
void showError(QWidget* parent, const QString& text,
               const QString& caption = QStringLiteral("Uyarı"));
// The standard error box: the database's (or system's) own message under the program's title.
void showException(QWidget* parent, const QString& message);
// The same for a database error, as databaseErrorMessage() words it: one box an error.
void showDatabaseError(QWidget* parent, const db::DbError& error);
bool askYesNo(QWidget* parent, const QString& text,
              const QString& caption = QStringLiteral("Uyarı"),
              MessageIcon icon = MessageIcon::Information);
// A delete command's confirmation: with nothing to delete the warning "Silinecek kayıt
// bulunamadı !" and false; otherwise `question` (caption "Dikkat", Yes/No) and the answer.
bool confirmDelete(QWidget* parent, bool nothingToDelete, const QString& question);
// "Yaptığınız değişiklikleri kaydetmek istiyor musunuz?", asked by a screen that is being left
// with unsaved work: true for Yes (save), false for No (drop).
bool askToSaveChanges(QWidget* parent);

}  // namespace ortelan::ui
