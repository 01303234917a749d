/*
 * String constants for the vendor's name, web address, support mail, phone numbers and mail
 * subject lines, kept in one header.
 */
#pragma once

#include <QString>

// Who makes and supports the program: the one place these values live.
namespace ortelan::ui::vendor {

// Inline variables give every file that includes this header the same single definition.
inline const QString kName = QStringLiteral("Dravik Yazılım");
inline const QString kWebAddress = QStringLiteral("www.dravikyazilim.com.tr");
inline const QString kWebUrl = QStringLiteral("http://www.dravikyazilim.com.tr");
inline const QString kSupportMail = QStringLiteral("destek@dravikyazilim.com.tr");
inline const QString kGsm = QStringLiteral("0 (532) 418 27 63");
inline const QString kPhone = QStringLiteral("0 (332) 251 40 17");
inline const QString kMailSubject = QStringLiteral("Dravik Yazilim Ortelan 1.0.1 hakkinda...");
inline const QString kHelpRequestSubject =
    QStringLiteral("Dravik Yazilim Ortelan Hesap Yonetim Online Yardim");

}  // namespace ortelan::ui::vendor
