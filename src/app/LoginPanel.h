#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ortelan::app {

// The band at the bottom of the logged-out main window: a banner, the login box
// " Kullanıcı Girişi " and the first-use box " İlk Kullanım Bilgileri ".
class LoginPanel : public QWidget {
    Q_OBJECT
  public:
    LoginPanel(const QString& firstUserPassword, QWidget* parent = nullptr);

    QComboBox* companyBox() const { return company_; }
    QLineEdit* userBox() const { return user_; }
    QLineEdit* passwordBox() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void setCompanyCodes(const QStringList& codes);
    void clearEntries();

  signals:
    void loginRequested();
    void cancelRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildLoginBox();
    QWidget* buildFirstUseBox(const QString& firstUserPassword);

    QComboBox* company_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The picture beside the login box, drawn rather than shipped as a file.
QPixmap bannerPicture(const QSize& size);

}  // namespace ortelan::app
