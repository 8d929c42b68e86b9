/*
 * Shows one-button notices with a picture from the app's resources; the fixed texts go through
 * show(), which completes once the prompt has closed.
 */
#include "widget/dialog/mobile_prompts.h"

#include "widget/dialog/confirm_dialog.h"

QCoro::Task<> MobilePrompts::show(QString title, QString text)
{
    // The false selects the plain-text message. How the prompt was closed makes no difference, as
    // its result is dropped.
    auto *prompt
        = new PromptDialog({std::move(title), std::move(text), false, qrImage}, QStringLiteral("知道了"));
    co_await prompt->show();
}

QCoro::Task<> MobilePrompts::showVipUpgrade()
{
    return show(QStringLiteral("会员中心"),
        QStringLiteral("您好，桌面端暂不支持查看会员中心，您可以扫码下载墨岚创作移动端进行操作。"));
}

QCoro::Task<> MobilePrompts::showLingRecharge()
{
    return show(QStringLiteral("暂不支持"),
        QStringLiteral("您好，桌面端暂不支持直接充值灵石，您可以扫码下载墨岚创作移动端进行操作。"));
}

QCoro::Task<> MobilePrompts::showBillRecharge()
{
    return show(QStringLiteral("暂不支持"),
        QStringLiteral("您好，桌面端暂不支持查看灵石明细，您可以扫码下载墨岚创作移动端进行操作。"));
}
