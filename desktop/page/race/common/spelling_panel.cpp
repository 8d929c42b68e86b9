/*
 * Shows a room's game as a side panel: target and running time on a card, then a ranking, the
 * player's rank and a button to the room. A stacked layout switches between a busy bar and this
 * content by the room's lifecycle, while a veil outside the layout covers whichever page is
 * showing when the connection is down. Listener objects owned by the panel push changes of the
 * room and game into the labels; the text getters read back what the labels show.
 */
#include "desktop/page/race/common/spelling_panel.h"

#include "desktop/page/race/common/spelling_card.h"
#include "desktop/page/race/common/spelling_duration_view.h"
#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_views.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/scaffold/app_setup_container.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The translucent cover over a panel whose connection is down.
class ConnectionVeil : public QLabel
{
public:
    explicit ConnectionVeil(QWidget *parent)
        : QLabel(QStringLiteral("拼字连接已断开"), parent)
    {
        setObjectName(QStringLiteral("SpellingPanelVeil"));
        setAlignment(Qt::AlignCenter);
        // A label paints no background of its own by default; with this it fills itself with the
        // Window colour set below, black at about half opacity.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 0x80));
        palette.setColor(QPalette::WindowText, Qt::white);
        setPalette(palette);
        setFont(themes::bodyText1().font());
    }
};

QWidget *busyIndicator(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    auto *bar = new QProgressBar(holder);
    // An equal minimum and maximum of 0 put QProgressBar into its busy state, which shows activity
    // without a value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 4);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return holder;
}

} // namespace

SpellingPanel *SpellingPanel::create(bool translucent, Parts parts, QWidget *parent)
{
    return new SpellingPanel(spellingPanelRoom(), translucent, std::move(parts), parent);
}

SpellingPanel::SpellingPanel(
    std::shared_ptr<SpellingRoom> room, bool translucent, Parts parts, QWidget *parent)
    : QWidget(parent)
    , _room(std::move(room))
    , _translucent(translucent)
{
    setObjectName(QStringLiteral("SpellingPanel"));
    _stack = new QStackedLayout(this);
    _spinner = busyIndicator(this);
    // The first widget added becomes the current page, so the busy bar shows until the lifecycle
    // callback picks another.
    _stack->addWidget(_spinner);
    // Built before the lifecycle listener is made, because its callback uses both _content and
    // _duration.
    _content = buildContent(parts);
    _stack->addWidget(_content);

    // A plain child, not a page of the stack, so it can lie over either page; its geometry has to
    // be set by hand in placeVeil().
    _veil = new ConnectionVeil(this);
    // This listener and those below have the panel as parent, so they go with it and their
    // callbacks can capture `this`.
    new SpellingLifecycle(
        [this](Lifecycle lifecycle) {
            _stack->setCurrentWidget(lifecycle == Lifecycle::initial ? _spinner : _content);
            // Passed on at every lifecycle change, as the game's start time may differ by then; an
            // unchanged time is ignored by the label and leaves its timer running.
            _duration->setStartTime(_room->game().startTime());
        },
        *_room, this);
    new SpellingConnected(
        [this](bool connected) {
            _veil->setVisible(!connected);
            // The veil has to be on top of its siblings, the stacked pages, to cover them.
            if (!connected)
                _veil->raise();
        },
        *_room, this);
    placeVeil();
}

SpellingPanel::~SpellingPanel() = default;

QWidget *SpellingPanel::buildContent(const Parts &parts)
{
    SpellingGame &game = _room->game();
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);

    auto *targetBox = new QWidget;
    auto *targetColumn = new QVBoxLayout(targetBox);
    targetColumn->setContentsMargins(12, 10, 12, 10);
    // Starts empty; its text comes from the condition listener below, which reads the rule afresh
    // at each call.
    _target = styledLabel(
        QString(), [] { return themes::subtitle1(); }, targetBox);
    _target->setObjectName(QStringLiteral("SpellingPanelTarget"));
    targetColumn->addWidget(_target);
    _duration = new SpellingDurationView(
        game.startTime(), themes::caption(), targetBox, parts.clock, parts.scheduler);
    targetColumn->addWidget(_duration);
    column->addWidget(new SpellingCard(targetBox, std::nullopt, std::nullopt, content));
    new ConditionListener(
        [this] {
            _target->setText(QStringLiteral("目标：") + _room->game().rule().condition().displayString());
        },
        game.rule(), this);

    // The ranking comes from a factory given the room and the parent widget; without one an empty
    // widget takes its place, so the stretch below still has something to fill.
    QWidget *ranking = parts.ranking ? parts.ranking(*_room, content) : new QWidget(content);
    // The only stretch in the column: the ranking takes the spare height, which keeps the rank
    // line and the button at the foot.
    column->addWidget(ranking, 1);

    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    QColor dividerColour = themes::colorDivider();
    if (_translucent)
        dividerColour.setAlphaF(dividerColour.alphaF() * 0.3);
    dividerPalette.setColor(QPalette::WindowText, dividerColour);
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    _rank = styledLabel(
        QString(), [] { return themes::bodyText1(); }, content);
    _rank->setObjectName(QStringLiteral("SpellingPanelRank"));
    column->addWidget(_rank, 0, Qt::AlignHCenter);
    // The rank is looked up again by the room's uid at each call, so no earlier rank is kept here.
    new PlayerRecordListener(
        [this] { _rank->setText(SpellingRoomTexts::rankLine(_room->game().getPlayerRank(_room->uid()))); },
        game, this);

    _roomButton = new OutlineBtn(QStringLiteral("拼字房间"), true, parts.openRoom, content);
    _roomButton->setObjectName(QStringLiteral("SpellingPanelRoom"));
    _roomButton->setFixedHeight(32);
    if (_translucent)
        _roomButton->setBorderOpacity(0.3);
    column->addWidget(_roomButton);
    return content;
}

bool SpellingPanel::synchronised() const
{
    // True while the content page is current, that is once the lifecycle callback has seen a state
    // other than initial.
    return _stack->currentWidget() == _content;
}

QString SpellingPanel::targetText() const
{
    return _target->text();
}

QString SpellingPanel::durationText() const
{
    return _duration->text();
}

QString SpellingPanel::rankText() const
{
    return _rank->text();
}

bool SpellingPanel::veiled() const
{
    // isHidden() gives the veil's own state; isVisible() would also be false while the panel or a
    // parent of it is not shown.
    return !_veil->isHidden();
}

void SpellingPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeVeil();
}

void SpellingPanel::placeVeil()
{
    // Leaves a strip of veilGap at the bottom uncovered, the end where the content column has its
    // room button; a panel lower than the gap gets a veil of height 0.
    _veil->setGeometry(0, 0, width(), qMax(0, height() - veilGap));
}
