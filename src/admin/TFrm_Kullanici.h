#pragma once

#include "RegistryScreen.h"

namespace ortelan::admin {

// "Kullanıcı Bilgisi": the users who may log in, shared by every company. Passwords are
// stored as hashes only: the password line starts empty, and left empty it keeps the
// password the user has.
class TFrm_Kullanici : public RegistryScreen {
    Q_OBJECT
  public:
    explicit TFrm_Kullanici(data::Frm_DataModule_Firma& registry, QWidget* parent = nullptr);

  protected:
    bool checkRow() override;
    bool saveRow() override;
    void forgetTyped() override;
    bool hasChanges() const override;
    bool mayClose() override;
    void removeCurrent() override;

  private:
    QString typedPassword() const;
    // Locks the other users who can log in, and says how many there are.
    int lockOtherLogins();
};

}  // namespace ortelan::admin
