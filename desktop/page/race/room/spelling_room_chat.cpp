/*
 * Shows a room's chat as a scrolling list with an input line beneath it. The view model owns the
 * lines and the sending rules: typed text and clicks go into it, and its signals add lines, remove
 * them or clear the input. The list calls back into buildLine for each message, which picks a
 * layout by the line's kind and uses buildBubbleLine for those with a sender. Lines of other
 * players are built from what the player center has at hand and corrected when the profile
 * arrives.
 */
#include "desktop/page/race/room/spelling_room_chat.h"

#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/vm/spelling_room_chat_vm.h"
#include "entity/po/account_po.h"
#include "module/account/master.h"
#include "module/spelling/chatter.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/display/avatar.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"
#include "widget/list/chat_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr uint memberGlyph = 59167;

// A chat bubble: as wide as its text on one line, at most its maximum width. Aligned in its column it
// gets that width while the column asks its height at the column's own width: the height is the one
// its text needs at the width it will get.
class ChatBubble : public QLabel
{
public:
    // Text 100 wide with side margins of 10 each and margin() 0 gives 100 + 20 + 2 = 122. Under a
    // maximum of 300, text 400 wide would come to 422, is cut to 300 and wraps. The height comes
    // from QLabel's own heightForWidth, because the override below calls sizeHint and the two
    // would recurse without end.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // A pixel or two over the text's own advance, so that the text control does not wrap its end.
        const int natural
            = fontMetrics().size(0, text()).width() + margins.left() + margins.right() + 2 * margin() + 2;
        const int width = qMin(natural, maximumWidth());
        return {width, QLabel::heightForWidth(width)};
    }

    // If a column 500 wide asks for the height of a bubble 122 wide, the answer is the height at
    // 122. The height at 500 would be too small for text that wraps at the bubble's maximum.
    int heightForWidth(int width) const override
    {
        return QLabel::heightForWidth(qMin(width, sizeHint().width()));
    }
};

// Wraps the lines from index from onwards for the list; an index at or past the end gives an empty
// list.
QList<QVariant> asVariants(const std::vector<MessagePtr> &lines, size_t from = 0)
{
    QList<QVariant> all;
    for (size_t i = from; i < lines.size(); ++i)
        all << QVariant::fromValue(lines[i]);
    return all;
}

} // namespace

// The room must not be null. Lines the model already holds go into the list at once, and later
// ones come through the appended signal.
SpellingRoomChat::SpellingRoomChat(std::shared_ptr<SpellingRoom> room, QWidget *parent)
    : QWidget(parent)
    , _room(std::move(room))
{
    SpellingRoomChatVm::Env env;
    env.selfUid = _room->uid();
    env.showInfo = [](const QString &text) { Toasts::showInfo(text); };
    env.showFail = [](const QString &text) { Toasts::showFail(text); };
    // Taken from the game's clock and not from the system's.
    env.builtAt = QDateTime::fromMSecsSinceEpoch(_room->game().nowMs());
    _vm = new SpellingRoomChatVm(_room->chatter(), env, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _list = new ChatList(asVariants(_vm->lines()),
        [this](const QVariant &message, bool isFirst) { return buildLine(message, isFirst); });
    column->addWidget(_list, 1);
    column->addWidget(ThemedText::divider());

    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(16, 12, 16, 12);
    _input = new QLineEdit;
    _input->setPlaceholderText(QStringLiteral("点此输入内容"));
    _input->setMaxLength(SpellingRoomChatVm::maxInput);
    _input->setFixedHeight(40);
    inputRow->addWidget(_input, 1);
    _send = new ModalBtn(QStringLiteral("发送"), false, [this] { clickSend(); });
    _send->setFixedWidth(80);
    inputRow->addWidget(_send);
    column->addLayout(inputRow);

    // textEdited comes from the user's typing only, so clearing the input in code does not run
    // through setInput.
    connect(_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_vm->setInput(text))
            refreshSend();
    });
    connect(_input, &QLineEdit::returnPressed, this, &SpellingRoomChat::clickSend);
    connect(_vm, &SpellingRoomChatVm::appended, this, [this](int first, int count, bool scrollToLatest) {
        _list->addNewDataList(asVariants(_vm->lines(), size_t(first)));
        if (scrollToLatest)
            _list->scrollToLatest(true);
        else
            _list->tryScrollToLatest();
    });
    connect(_vm, &SpellingRoomChatVm::removed, this,
        [this](const MessagePtr &line) { _list->removeData(QVariant::fromValue(line)); });
    // clear() emits no textEdited, so the send button has to be refreshed here by hand.
    connect(_vm, &SpellingRoomChatVm::inputCleared, this, [this] {
        _input->clear();
        refreshSend();
    });
}

SpellingRoomChat::~SpellingRoomChat() = default;

void SpellingRoomChat::refreshSend()
{
    _send->setButtonEnabled(_vm->canSend());
}

void SpellingRoomChat::clickSend()
{
    _vm->send();
}

// Builds the widget for one list entry. A variant that holds no message gives an empty holder with
// margins only. The first line gets 14 pixels above it, later ones 8.
QWidget *SpellingRoomChat::buildLine(const QVariant &message, bool isFirst)
{
    const auto line = message.value<MessagePtr>();
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, isFirst ? 14 : 8, 16, 0);
    if (!line)
        return holder;
    // The kind decides which type the line is cast to, and static_cast checks nothing. A new kind
    // must therefore be matched to the real message class in its case.
    switch (_vm->kindOf(*line)) {
    case SpellingRoomChatVm::LineKind::time: {
        const auto *time = static_cast<const TimeMessage *>(line.get());
        auto *label = ThemedText::text(_vm->timeText(time->time()), 12, themes::colorTextDisable);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        break;
    }
    case SpellingRoomChatVm::LineKind::hint: {
        const auto *hint = static_cast<const ChatMessage *>(line.get());
        auto *pill = ThemedText::text(hint->content(), 12, themes::colorTextDisable);
        pill->setAlignment(Qt::AlignCenter);
        pill->setMinimumWidth(115);
        pill->setContentsMargins(12, 4, 12, 4);
        pill->setStyleSheet(
            QStringLiteral("background:%1;border-radius:12px;").arg(themes::colorBackground2().name()));
        column->addWidget(pill, 0, Qt::AlignHCenter);
        break;
    }
    // Sender 0 makes buildBubbleLine choose the default picture "pic_avatar_spelling"; the empty
    // avatar goes with it.
    case SpellingRoomChatVm::LineKind::system: {
        const auto *text = static_cast<const ChatMessage *>(line.get());
        column->addWidget(buildBubbleLine(
            0, QStringLiteral("拼字小管家"), QString(), false, false, text->content(), false, false));
        break;
    }
    // Name, avatar and member state come straight from the account, so this line needs no later
    // profile update and is built as not tappable.
    case SpellingRoomChatVm::LineKind::self: {
        const auto *chat = static_cast<const ChatMessage *>(line.get());
        const QString text
            = line->kind() == Message::Kind::text ? chat->content() : QStringLiteral("不支持该消息类型");
        column->addWidget(buildBubbleLine(chat->sender(), Master::name(), Master::account().avatar,
            Master::vipType().value() != VipType::free, _room->game().isOwner(), text, true, false));
        break;
    }
    // Messages other than text show a fixed notice in place of their content. The info fetched
    // here fills the name and the member mark for now; buildBubbleLine renews them later.
    case SpellingRoomChatVm::LineKind::other: {
        const auto *chat = static_cast<const ChatMessage *>(line.get());
        const QString text
            = line->kind() == Message::Kind::text ? chat->content() : QStringLiteral("不支持该消息类型");
        const PlayerInfo info = PlayerCenter::fastGetPlayInfo(chat->sender());
        column->addWidget(
            buildBubbleLine(chat->sender(), info.name, info.avatar, info.vipType.value() != VipType::free,
                chat->sender() == _room->game().owner(), text, false, true));
        break;
    }
    }
    return holder;
}

// Lays out avatar, name and bubble in one row, with the avatar on the right for the user's own
// lines and on the left otherwise. With tappable unset the avatar is drawn at once; with it set
// the avatar box stays empty until the profile callback fills it.
QWidget *SpellingRoomChat::buildBubbleLine(qint64 sender, const QString &name, const QString &avatar,
    bool vip, bool owner, const QString &text, bool self, bool tappable)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->setAlignment(Qt::AlignTop);

    // owner is captured by value because this lambda is copied into the profile callback, which
    // can run after the method has returned. The mark fills the lower right corner of the 48 pixel
    // avatar: 32 + 16 = 48.
    const auto markOwner = [owner](QWidget *image) {
        if (!owner)
            return;
        auto *mark
            = new IconFont(QStringLiteral("ic_pc_spelling_room_house_keeper_mini"), 16, std::nullopt, image);
        mark->setGeometry(32, 32, 16, 16);
    };
    // The fixed size keeps the place free while the box is still empty, so the row does not shift
    // when the avatar arrives.
    auto *avatarBox = new QWidget;
    avatarBox->setFixedSize(48, 48);
    if (!tappable) {
        Avatar::Options options;
        if (sender == 0)
            options.defaultImg = QStringLiteral("pic_avatar_spelling");
        auto *image = Avatar::create(avatar, 48, options, avatarBox);
        image->setGeometry(0, 0, 48, 48);
        markOwner(avatarBox);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    auto *nameLabel = ThemedText::text(QString(), 12, themes::colorTextDisable);
    nameLabel->setObjectName(QStringLiteral("sender"));
    const int nameWidth = self ? selfBubbleWidth : otherBubbleWidth;
    ThemedText::setOneLine(nameLabel, name, nameWidth);
    nameRow->addWidget(nameLabel);
    // Created for every sender and only hidden without membership, so that the profile callback
    // can switch it on or off later.
    auto *member = GlyphIcon::following(memberGlyph, 12, [] { return themes::colorWarn(); });
    member->setObjectName(QStringLiteral("member"));
    member->setVisible(vip);
    nameRow->addWidget(member);
    if (self)
        nameRow->insertStretch(0);
    else
        nameRow->addStretch();
    texts->addLayout(nameRow);
    auto *bubble = new ChatBubble;
    bubble->setObjectName(QStringLiteral("bubble"));
    ThemedText::style(bubble, 14, self ? QColor(Qt::white) : themes::colorText());
    bubble->setText(text);
    bubble->setWordWrap(true);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bubble->setMaximumWidth(self ? selfBubbleWidth : otherBubbleWidth);
    bubble->setContentsMargins(10, 8, 10, 8);
    // An alpha of 0.8 is 204 of 255, or cc in hex. The style sheet needs the HexArgb form, since
    // the plain colour name would drop the alpha.
    QColor fill = self ? themes::colorPrimary() : themes::colorBackground2();
    if (self)
        fill.setAlphaF(0.8);
    bubble->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;%2")
                              .arg(fill.name(QColor::HexArgb),
                                  self ? QStringLiteral("border-top-right-radius:0px;")
                                       : QStringLiteral("border-top-left-radius:0px;")));
    // The alignment lets the bubble take the width of its own size hint; without it the layout
    // would stretch the bubble across the column. The squared corner set above points to the
    // avatar's side.
    texts->addWidget(bubble, 0, self ? Qt::AlignRight : Qt::AlignLeft);

    if (self) {
        line->addStretch();
        line->addLayout(texts);
        line->addWidget(avatarBox, 0, Qt::AlignTop);
    } else {
        line->addWidget(avatarBox, 0, Qt::AlignTop);
        line->addLayout(texts);
        line->addStretch();
    }
    if (tappable) {
        // Another player's line follows the profile once it arrives: name, member mark and avatar.
        std::weak_ptr<SpellingRoom> weak = _room;
        // The captured widgets all belong to row, which is handed over together with the callback.
        // The room is captured weakly, so a waiting callback does not keep it alive; if it is
        // gone, the name and member mark are still updated but no avatar is drawn.
        new SpellingPlayer(
            [weak, avatarBox, nameLabel, nameWidth, member, markOwner](const PlayerInfo &fetched) {
                ThemedText::setOneLine(nameLabel, fetched.name, nameWidth);
                member->setVisible(fetched.vipType.value() != VipType::free);
                if (const auto room = weak.lock())
                    markOwner(race_room_parts::drawAvatar(avatarBox, room, fetched, 48));
            },
            _room->playerCenter(), sender, row);
    }
    return row;
}
