#include "MessageService.h"

#include "Application.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ortelan::ui {

namespace {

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
            if (m.buttons == MessageButtons::Ok) return Answer::Ok;
            return m.buttons == MessageButtons::YesNo ? Answer::No : Answer::Cancel;
        }
        QMessageBox box(qtIcon(m.icon), m.caption, m.text, QMessageBox::NoButton, parent);
        switch (m.buttons) {
            case MessageButtons::Ok:
                box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
                box.exec();
                return Answer::Ok;
            case MessageButtons::YesNo: {
                QPushButton* yes = box.addButton(QStringLiteral("&Evet"), QMessageBox::YesRole);
                QPushButton* no = box.addButton(QStringLiteral("&Hayır"), QMessageBox::NoRole);
                box.setDefaultButton(yes);
                box.setEscapeButton(no);
                box.exec();
                return box.clickedButton() == yes ? Answer::Yes : Answer::No;
            }
            case MessageButtons::OkCancel: {
                QPushButton* ok = box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
                QPushButton* cancel = box.addButton(QStringLiteral("İptal"), QMessageBox::RejectRole);
                box.setEscapeButton(cancel);
                box.exec();
                return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
            }
        }
        return Answer::Cancel;
    }

    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& value) override {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        if (!ok) return std::nullopt;
        return text;
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    }
};

MessageService* current = nullptr;

}  // namespace

QString MessageService::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

MessageService& messages() {
    static DialogService dialogs;
    return current ? *current : dialogs;
}

void setMessageService(MessageService* service) { current = service; }

void inform(QWidget* parent, const QString& text, const QString& caption) {
    messages().show(parent, {text, caption, MessageIcon::Information, MessageButtons::Ok});
}

void warn(QWidget* parent, const QString& text, const QString& caption) {
    messages().show(parent, {text, caption, MessageIcon::Warning, MessageButtons::Ok});
}

void showError(QWidget* parent, const QString& text, const QString& caption) {
    messages().show(parent, {text, caption, MessageIcon::Error, MessageButtons::Ok});
}

void showException(QWidget* parent, const QString& message) {
    showError(parent, message, QCoreApplication::applicationName());
}

void showDatabaseError(QWidget* parent, const db::DbError& error) {
    if (!error.isUpdateConflict()) {
        showException(parent, error.message());
        return;
    }
    showException(parent, QStringLiteral("Bu kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor. "
                                         "Yazdıklarınız ekranda duruyor; biraz sonra yeniden kaydetmeyi deneyin.\n\n") +
                              error.message());
}

bool askYesNo(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) {
    return messages().show(parent, {text, caption, icon, MessageButtons::YesNo}) == Answer::Yes;
}

}  // namespace ortelan::ui
