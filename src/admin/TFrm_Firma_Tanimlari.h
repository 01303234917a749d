#pragma once

#include <QDateTime>
#include <functional>

#include "RegistryScreen.h"

namespace ortelan::admin {

// "Firma Bilgisi": the companies of the registry. A company added here gets a database of
// its own, a copy of the empty template in the database folder, made and opened once
// before the company is committed: a company is never saved without its database, nor a
// database left behind without its company.
class TFrm_Firma_Tanimlari : public RegistryScreen {
    Q_OBJECT
  public:
    // The database folder is read afresh from the configuration in `programFolder`.
    TFrm_Firma_Tanimlari(data::Frm_DataModule_Firma& registry, const QString& programFolder,
                         QWidget* parent = nullptr);

    const QString& databaseFolder() const { return databaseFolder_; }
    // The time a new database is named after (tests set their own).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

  protected:
    bool checkRow() override;
    bool saveRow() override;

  private:
    QString createDatabase();
    void reportFailure(const QString& path, const db::DbError& e);

    QString configFile_;
    QString databaseFolder_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
};

}  // namespace ortelan::admin
