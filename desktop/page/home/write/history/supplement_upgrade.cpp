/*
 * Builds the foot of the history page: a label with the kept version count and, under it, a row
 * with the exchange link, a thin separator and the upgrade link. The constructor lays this out,
 * subscribes to account events and calls showMember() once; a matching event later takes the same
 * path. Count and membership level are read from Master on each showMember(), so the widget keeps
 * no copy of them.
 */
#include "supplement_upgrade.h"

#include "module/account/master.h"
#include "tool/app/app_services.h"
#include "tool/event/events.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The sheet is passed as a function that reads the colour when it runs, so each run gives the
    // colour of the theme then in force.
    ThemedText::followSheet(button, [] {
        return QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
            .arg(themes::colorPrimary().name());
    });
    return button;
}

} // namespace

SupplementUpgrade::SupplementUpgrade(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SupplementUpgrade"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(4);
    _count = new QLabel(this);
    QFont font = _count->font();
    font.setPixelSize(12);
    _count->setFont(font);
    column->addWidget(_count);
    auto *links = new QHBoxLayout;
    links->setSpacing(8);
    _exchange = linkButton(QStringLiteral("灵石兑换"), this);
    // The goods exchange of the account's shop.
    connect(_exchange, &QPushButton::clicked, this, [] {
        detachLogged(AppServices::instance().showExchangeGoods(QStringLiteral("HistoryCount")),
            QStringLiteral("ExchangeGoodsDialog.show"));
    });
    links->addWidget(_exchange);
    _separator = new QWidget(this);
    _separator->setFixedSize(1, 10);
    ThemedText::followSheet(
        _separator, [] { return QStringLiteral("background: %1;").arg(themes::colorDivider().name()); });
    links->addWidget(_separator);
    _upgrade = linkButton(QStringLiteral("升级会员"), this);
    connect(_upgrade, &QPushButton::clicked, this,
        [] { detachLogged(MobilePrompts::showVipUpgrade(), QStringLiteral("SupplementUpgrade.upgrade")); });
    links->addWidget(_upgrade);
    links->addStretch();
    column->addLayout(links);
    // Two tests on the flags: equal to all, or the member bit set among others. An event that
    // meets neither leaves the label and the links as they are.
    _cancelMember = EventMasterInfo::registerEvent(this, [this](const EventMasterInfo &event) {
        if (event.flags == EventMasterInfo::all || (event.flags & EventMasterInfo::member) != 0)
            showMember();
    });
    showMember();
}

// The registered handler captures a bare this, so it has to be cancelled before the widget is
// gone. The check matters because calling an empty std::function throws.
SupplementUpgrade::~SupplementUpgrade()
{
    if (_cancelMember)
        _cancelMember();
}

QString SupplementUpgrade::countText()
{
    return QStringLiteral("当前保留版本数：") + QString::number(Master::historyCount())
        + QStringLiteral("条");
}

bool SupplementUpgrade::canUpgrade()
{
    return Master::vipTypeValue() <= 1;
}

// The separator goes with the upgrade link: at level 2 both are hidden and the exchange link
// stands alone in the row.
void SupplementUpgrade::showMember()
{
    _count->setText(countText());
    const bool upgrade = canUpgrade();
    _separator->setVisible(upgrade);
    _upgrade->setVisible(upgrade);
}
