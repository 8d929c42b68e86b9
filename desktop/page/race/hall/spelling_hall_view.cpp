#include "desktop/page/race/hall/spelling_hall_view.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "desktop/page/race/hall/vm/spelling_hall_texts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int cardWidth = 260;
constexpr int cardHeight = 105;

} // namespace

SpellingHallView::SpellingHallView(QWidget *parent)
    : StateOf<SpellingHallViewVm>(parent)
{
    auto *layout = new QStackedLayout(this);
    _empty = HallParts::text(QString(), 13, themes::colorTextDisable());
    _empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(_empty);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _grid = new QWidget;
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(12, 12, 12, 12);
    _gridLayout->setSpacing(12);
    _scroll->setWidget(_grid);
    layout->addWidget(_scroll);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (isStarted() && value > 0 && value == _scroll->verticalScrollBar()->maximum())
            detachLogged(vm()->loadMore(), QStringLiteral("SpellingHallView.loadMore"));
    });
}

SpellingHallView::~SpellingHallView()
{
    disposeState();
}

void SpellingHallView::initState()
{
    connect(vm(), &SpellingHallViewVm::roomsChanged, this, &SpellingHallView::refresh);
    refresh();
}

void SpellingHallView::becameVisible()
{
    if (isStarted())
        detachLogged(vm()->refreshRooms(), QStringLiteral("SpellingHallView.refreshRooms"));
}

QString SpellingHallView::cardText(int index) const
{
    return index >= 0 && index < _cardTexts.size() ? _cardTexts[index] : QString();
}

void SpellingHallView::refresh()
{
    qDeleteAll(_cards);
    _cards.clear();
    _cardTexts.clear();
    for (const auto &room : vm()->rooms())
        _cards << buildRoomItem(room);
    _columns = 0;
    layoutCards();
    auto *stack = static_cast<QStackedLayout *>(layout());
    if (_cards.isEmpty()) {
        _empty->setText(
            vm()->loading() ? QStringLiteral("…") : QStringLiteral("暂无拼字房间\n快去创建一个吧"));
        stack->setCurrentWidget(_empty);
    } else {
        stack->setCurrentWidget(_scroll);
    }
}

void SpellingHallView::layoutCards()
{
    const int columns = std::max(1, (width() - 24) / (cardWidth + 12));
    if (columns == _columns)
        return;
    _columns = columns;
    for (int i = 0; i < _cards.size(); ++i)
        _gridLayout->addWidget(_cards[i], i / columns, i % columns);
    // Only the row below the last card stretches: an earlier last row must not keep its stretch.
    for (int row = 0; row < _gridLayout->rowCount(); ++row)
        _gridLayout->setRowStretch(row, 0);
    _gridLayout->setRowStretch(int(_cards.size() + columns - 1) / columns, 1);
}

void SpellingHallView::resizeEvent(QResizeEvent *event)
{
    StateOf<SpellingHallViewVm>::resizeEvent(event);
    layoutCards();
}

QWidget *SpellingHallView::buildRoomItem(const SpellingRoomDto &room)
{
    auto *card = new StableBtn;
    card->setFixedHeight(cardHeight);
    card->setMinimumWidth(cardWidth);
    card->setFeedbackRadius(8);
    card->setFillColor(room.started ? themes::colorBackground2() : themes::colorBackground());
    card->setOnPressed([this, room] { vm()->tapRoom(room); });
    auto *row = new QHBoxLayout(card);
    const QString mode = room.play == 1 ? QStringLiteral("字") : QStringLiteral("时");
    const QColor modeColor = room.started ? themes::colorIconInactivate()
        : room.play == 1                  ? themes::colorPrimary()
                                          : themes::colorWarn();
    auto *icon = HallParts::text(mode, 16, QColor(Qt::white), true);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:18px;").arg(modeColor.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->addWidget(HallParts::oneLine(room.name, 14, 150, std::nullopt, true));
    column->addWidget(HallParts::oneLine(room.intro, 12, 150, themes::colorTextDisable()));
    const QString number = QStringLiteral("No.") + QString::number(room.roomNo);
    const QString condition = SpellingHallTexts::conditionText(room);
    column->addWidget(HallParts::text(number + QLatin1Char(' ') + condition, 12));
    const QString mark
        = room.started ? QStringLiteral("可以中途加入") : SpellingHallTexts::autoStartText(room);
    if (!mark.isEmpty())
        column->addWidget(HallParts::text(mark, 11, themes::colorPrimary()));
    row->addLayout(column, 1);
    auto *right = new QVBoxLayout;
    const QString lock = room.lock ? QStringLiteral("🔒") : QString();
    if (room.lock)
        right->addWidget(HallParts::text(lock, 12), 0, Qt::AlignRight);
    const QString occupancy = QString::number(room.count) + QLatin1Char('/') + QString::number(room.max);
    right->addStretch();
    right->addWidget(HallParts::text(occupancy, 22, themes::colorTextDisable()), 0, Qt::AlignRight);
    row->addLayout(right);
    QStringList texts {room.name, room.intro, number, condition, occupancy};
    if (room.lock)
        texts << lock;
    if (!mark.isEmpty())
        texts << mark;
    _cardTexts << texts.join(QLatin1Char(' '));
    return card;
}
