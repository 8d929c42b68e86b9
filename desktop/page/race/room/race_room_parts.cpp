/*
 * Builds the small widgets that the room's views share: styled labels, avatars, progress bars and
 * the click that opens a player's card. An avatar is made by playerAvatar(), which hooks up the
 * click through opensPlayerCard(); drawAvatar() puts such an avatar into a holder and
 * replaceContent() removes the one before. Ownership follows Qt's parent tree, and click handlers
 * hold the room only weakly.
 */
#include "desktop/page/race/room/race_room_parts.h"

#include "desktop/page/race/room/spelling_player_info_dialog.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "entity/dto/player_info.h"
#include "module/spelling/player_center.h"
#include "tool/theme/themes.h"
#include "widget/display/avatar.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Runs an action on a left click of the watched widget.
class TapFilter : public QObject
{
public:
    // The watched widget becomes the parent, so the filter is deleted along with it and callers
    // need not keep the pointer.
    TapFilter(QWidget *watched, std::function<void()> action)
        : QObject(watched)
        , _action(std::move(action))
    {
        watched->installEventFilter(this);
        watched->setCursor(Qt::PointingHandCursor);
    }

protected:
    // Reacts to the release of the left button and returns true, which keeps that event from the
    // widget itself. Other events, a right click included, go on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            _action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _action;
};

} // namespace

namespace race_room_parts {

QLabel *label(const QString &text, qreal size, std::optional<QColor> color, bool bold, QWidget *parent)
{
    auto *view = new QLabel(parent);
    style(view, size, color, bold);
    view->setText(text);
    return view;
}

// The font size is rounded to whole pixels, so 12.5 becomes 13. Plain text format keeps markup in
// a player's name from being rendered.
void style(QLabel *view, qreal size, std::optional<QColor> color, bool bold)
{
    view->setTextFormat(Qt::PlainText);
    QFont font = view->font();
    font.setPixelSize(qRound(size));
    font.setBold(bold);
    view->setFont(font);
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color.value_or(themes::colorText()));
    view->setPalette(palette);
}

QWidget *line(QWidget *parent)
{
    return ThemedText::divider(parent);
}

void replaceContent(QWidget *holder, QWidget *child)
{
    // A holder without a layout gets one with no margins on first use, so the child fills it
    // completely.
    QLayout *layout = holder->layout();
    if (!layout) {
        layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // deleteLater() keeps the old widget alive until control returns to the event loop, which
    // matters when the replacement is triggered from one of its own events.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    // A null child just leaves the holder empty.
    if (child)
        layout->addWidget(child);
}

QWidget *playerAvatar(const std::shared_ptr<SpellingRoom> &room, const PlayerInfo &player, int size,
    bool vipBadge, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setFixedSize(size, size);
    auto *image = Avatar::create(player.avatar, size, holder);
    image->setGeometry(0, 0, size, size);
    if (vipBadge && player.vipType.value() != VipType::free) {
        auto *badge = new IconFont(QStringLiteral("ic_pc_vip"), 12, std::nullopt, holder);
        // Puts the 12 pixel badge into the lower right corner: in an avatar of 32 it starts at 20,
        // 20.
        badge->setGeometry(size - 12, size - 12, 12, 12);
    }
    opensPlayerCard(holder, room, player.uid);
    return holder;
}

void opensPlayerCard(QWidget *watched, const std::shared_ptr<SpellingRoom> &room, qint64 uid)
{
    // The handler lives as long as the widget, so a shared pointer here would keep the room alive
    // with it. Once the room is gone, a click does nothing.
    std::weak_ptr<SpellingRoom> weak = room;
    new TapFilter(watched, [weak, uid] {
        if (auto open = weak.lock())
            openPlayerCard(open, uid);
    });
}

QWidget *drawAvatar(
    QWidget *holder, const std::shared_ptr<SpellingRoom> &room, const PlayerInfo &player, int size)
{
    auto *avatar = playerAvatar(room, player, size, false);
    // The avatar was created without a parent; adding it to the layout makes the holder its owner.
    replaceContent(holder, avatar);
    return avatar;
}

void veilAvatar(QWidget *avatar)
{
    auto *veil = new QWidget(avatar);
    veil->setObjectName(QStringLiteral("waivedVeil"));
    veil->setAttribute(Qt::WA_StyledBackground);
    // Lets clicks through to the avatar below, so a waived player's card can still be opened.
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    veil->setStyleSheet(QStringLiteral("#waivedVeil{background:rgba(255,255,255,153);}"));
    // The size is taken once, so the avatar must already have its final size, as those from
    // playerAvatar() do. The veil's alpha of 153 out of 255 is 60%.
    veil->setGeometry(avatar->rect());
    veil->raise();
}

QProgressBar *progressBar(double progress, bool waived)
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    // Turns the fraction into whole percent, so 0.456 becomes 46.
    bar->setValue(qRound(progress * 100));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    const QColor fill = waived ? themes::colorIconInactivate() : themes::colorIconActivate();
    // HexArgb writes the alpha channel into the style sheet too; the default colour name would
    // drop it.
    bar->setStyleSheet(
        QStringLiteral("QProgressBar{border:none;border-radius:3px;background:%1;}"
                       "QProgressBar::chunk{border-radius:3px;background:%2;}")
            .arg(themes::colorBackground2().name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    return bar;
}

void openPlayerCard(const std::shared_ptr<SpellingRoom> &room, qint64 uid)
{
    auto *dialog = new SpellingPlayerInfoDialog(room, PlayerCenter::fastGetPlayInfo(uid));
    dialog->open();
    SpellingRoomDialog::closesWithRoom(dialog);
}

} // namespace race_room_parts
