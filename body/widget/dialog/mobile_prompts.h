#pragma once

#include <QCoroTask>
#include <QString>

// Notices of what only the mobile app offers: a one-button prompt, 360 wide and closed by a click
// beside it, with the code to scan for the mobile app under the text and the button "知道了".
class MobilePrompts
{
public:
    static inline const QString qrImage = QStringLiteral("assets/images/qr.png");

    static QCoro::Task<> show(QString title, QString text);
    // A feature needs a higher membership level.
    static QCoro::Task<> showVipUpgrade();
    // The 灵石 shop's recharge.
    static QCoro::Task<> showLingRecharge();
    // The 灵石 shop's statement.
    static QCoro::Task<> showBillRecharge();
};
