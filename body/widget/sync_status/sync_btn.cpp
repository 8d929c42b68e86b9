/*
 * Shows one of three sync icons, or nothing, and acts on a click according to the same view model
 * state. The model's builder() value drives visibility in rebuild(), the action in onClicked() and
 * the drawing in paintEvent(). A child button takes the clicks, while this widget paints the icon
 * beneath it. The model's animation signals start and end the turn of the arc, which reaches the
 * painter through _turn.
 */
#include "widget/sync_status/sync_btn.h"

#include "tool/app/app_lifecycle.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "util/global_slate.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

SyncBtn::Hooks &SyncBtn::hooks()
{
    static Hooks installed;
    static const GlobalSlate::Member joined("SyncBtn::Hooks", [] { installed.clear(); });
    return installed;
}

SyncBtn::SyncBtn(uint normalGlyph, QColor normalColor, uint errorGlyph, QColor errorColor,
    SyncManager &manager, QWidget *parent)
    : StateOf<SyncActionViewVm>(parent)
    , _normalGlyph(normalGlyph)
    , _normalColor(std::move(normalColor))
    , _errorGlyph(errorGlyph)
    , _errorColor(std::move(errorColor))
    , _manager(manager)
{
    setFixedSize(40, 36);
    // An icon only: the name an accessibility client reads.
    setAccessibleName(QStringLiteral("云同步"));
    // Comes after the members are set, since createVM() reads _manager. Within this constructor
    // virtual calls reach SyncBtn's own overrides, not those of a class derived from it.
    start();
}

SyncBtn::~SyncBtn()
{
    // Done here because the SyncBtn part still exists; in the base destructor virtual calls would
    // no longer reach this class.
    disposeState();
}

BaseViewModel *SyncBtn::createVM()
{
    return new SyncActionViewVm(_manager);
}

void SyncBtn::initState()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _button = new QPushButton(this);
    _button->setFlat(true);
    _button->setFixedSize(40, 36);
    // Children are painted over their parent, so a button with a background of its own would cover
    // the icon.
    _button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    layout->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &SyncBtn::onClicked);

    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(turnMs);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _turn = value.toDouble();
        update();
    });
    SyncActionViewVm *model = vm();
    connect(model, &SyncActionViewVm::animationRepeat, this, [this] {
        // A repeated request during an endless turn must not restart it, or the arc would jump
        // back. A turn that is already running out has a finite loop count, passes this test and
        // starts again as endless.
        if (_animation->state() == QAbstractAnimation::Running && _animation->loopCount() == -1)
            return;
        _animation->stop();
        _animation->setLoopCount(-1);
        _animation->start();
    });
    // currentLoop() counts from 0: during the third turn it is 2, the loop count becomes 3 and the
    // animation ends with that turn. A second signal within the same turn sets the same count.
    connect(model, &SyncActionViewVm::animationFinish, this, [this] {
        if (_animation->state() != QAbstractAnimation::Running)
            return;
        // The current turn completes, then the cloud stops.
        _animation->setLoopCount(_animation->currentLoop() + 1);
    });
    rebuild();
}

bool SyncBtn::turning() const
{
    // Null until initState() has run.
    return _animation && _animation->state() == QAbstractAnimation::Running;
}

void SyncBtn::rebuild()
{
    BaseState::rebuild();
    // isMounted() is tested first so that the model is not asked while the widget is not mounted.
    if (_button)
        _button->setVisible(isMounted() && vm()->builder() != SyncActionViewVm::Builder::None);
    update();
}

void SyncBtn::onClicked()
{
    SyncActionViewVm *model = vm();
    switch (model->builder()) {
    case SyncActionViewVm::Builder::Syncing:
        detachLogged(model->trySync(), QStringLiteral("SyncBtn.trySync"));
        break;
    case SyncActionViewVm::Builder::Offline:
        model->offlineClick();
        break;
    case SyncActionViewVm::Builder::Guest: {
        if (!appLifecycle())
            break;
        // The lambda captures nothing on purpose to note: a coroutine reads captures from its
        // closure, and this closure is gone at the end of the case while the question may still be
        // open. For the same reason it does not touch the button, which may be deleted by then.
        auto asking = []() -> QCoro::Task<> {
            auto question = appLifecycle()->showConfirmSafe(QStringLiteral("单机模式"),
                QStringLiteral("您当前尚未登录，无法使用云同步功能，请先登录后再同步。"), true,
                QStringLiteral("取消"), QStringLiteral("登录"));
            const bool login = co_await std::move(question);
            if (login)
                hooks().gotoLogin();
        };
        detachLogged(asking(), QStringLiteral("SyncBtn.guest"));
        break;
    }
    case SyncActionViewVm::Builder::None:
        break;
    }
}

void SyncBtn::paintEvent(QPaintEvent *event)
{
    StateOf<SyncActionViewVm>::paintEvent(event);
    if (!isMounted())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred: in the fixed 40 by 36 size the 28 px box starts at 6, 4.
    const QRectF box((width() - 28) / 2.0, (height() - 28) / 2.0, 28, 28);
    switch (vm()->builder()) {
    case SyncActionViewVm::Builder::Guest:
        GlyphIcon::paintGlyph(painter, box, _normalGlyph, _normalColor);
        break;
    case SyncActionViewVm::Builder::Offline:
        GlyphIcon::paintGlyph(painter, box, _errorGlyph, _errorColor);
        break;
    case SyncActionViewVm::Builder::Syncing: {
        // A cloud in a 24 px box with a turning arc inside while a sync runs.
        const QRectF cloud((width() - 24) / 2.0, (height() - 24) / 2.0, 24, 24);
        QPen pen(themes::colorIconActivate(), 1.6);
        painter.setPen(pen);
        // Three overlapping ellipses form the cloud; simplified() merges them so that just the
        // outer outline is stroked, without the lines where they cross.
        QPainterPath path;
        path.addEllipse(cloud.adjusted(2, 8, -12, -4));
        path.addEllipse(cloud.adjusted(6, 4, -6, -6));
        path.addEllipse(cloud.adjusted(12, 8, -2, -4));
        painter.drawPath(path.simplified());
        const QRectF arc = cloud.adjusted(8, 10, -8, -6);
        // Qt counts arcs in sixteenths of a degree, counterclockwise, so the minus sign turns the
        // arc clockwise: a turn of 0.25 starts it at -1440, which is -90 degrees. The 270 degree
        // span leaves a gap that makes the turning visible, and a turn of 1 looks like 0, so the
        // loops join smoothly.
        painter.drawArc(arc, int(-_turn * 360 * 16), 270 * 16);
        break;
    }
    case SyncActionViewVm::Builder::None:
        break;
    }
}

// These two colours are read once, at construction, whereas the syncing cloud asks the theme for
// its colour at each paint.
AppSyncBtn::AppSyncBtn(SyncManager &manager, QWidget *parent)
    : SyncBtn(0xE6C9, themes::colorIconInactivate(), 0xE6CE, themes::colorError(), manager, parent)
{ }
