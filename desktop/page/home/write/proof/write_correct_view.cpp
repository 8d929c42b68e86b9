/*
 * Prices a proof-read of the editor's text, has the price confirmed, starts the job and switches
 * between an overview page and the job's view. Text changes flow through onContentChange to
 * calcCostLing and fetchCost, which stores either a price or a failure text and calls rebuild to
 * show it. The start button leads through startCorrect to runStart and the Corrector, whose
 * progress is the shared switch: below zero means no job, zero or more means the job's view is
 * shown. The coroutines that outlast a wait hold a guarded pointer, since the panel can be deleted
 * meanwhile.
 */
#include "desktop/page/home/write/proof/write_correct_view.h"

#include "data/api/api_wrapper.h"
#include "desktop/page/home/write/proof/correct.h"
#include "desktop/page/home/write/proof/correct_label.h"
#include "desktop/page/home/write/proof/correcting_view.h"
#include "desktop/page/home/write/proof/vm/correct_rules.h"
#include "module/account/master.h"
#include "module/write/corrector.h"
#include "tool/device/app_network.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/novel/writes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/editor/edit_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shades from 3 % black at its bottom edge to nothing at its top; the pointer passes through.
class CorrectShadowBand : public QWidget
{
public:
    explicit CorrectShadowBand(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("WriteCorrectShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient runs upwards, so stop 0 is the bottom edge; alpha 8 of 255 is about 3 %.
        QLinearGradient shade(0, height(), 0, 0);
        shade.setColorAt(0, QColor(0, 0, 0, 8));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), shade);
    }
};

} // namespace

WriteCorrectView::WriteCorrectView(EditController *controller, Host host, WriterApi *api, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _host(std::move(host))
    , _api(api)
    , _corrector(new Corrector([this](bool running) { onCorrectStatus(running); },
          [this] { onCorrectFinish(); }, api, nullptr, this))
    , _pages(new QStackedWidget(this))
    , _wordsLabel(correctLabel(this, 13))
    , _costLabel(correctLabel(this, 13))
    , _memberLabel(correctLabel(this, 12))
    , _balanceLabel(correctLabel(this, 12))
    , _recharge(new QPushButton(QStringLiteral("充值"), this))
    , _start(new QPushButton(QStringLiteral("开始纠错"), this))
{
    setObjectName(QStringLiteral("WriteCorrectView"));
    // The keyboard stays with the editor.
    _recharge->setFocusPolicy(Qt::TabFocus);
    _start->setFocusPolicy(Qt::TabFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_pages);

    auto *overview = new QWidget(_pages);
    auto *row = new QHBoxLayout(overview);
    row->setContentsMargins(16, 12, 16, 12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(29);
    top->addWidget(_wordsLabel);
    top->addWidget(_costLabel);
    top->addStretch();
    lines->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(_memberLabel);
    bottom->addSpacing(33);
    bottom->addWidget(_balanceLabel);
    bottom->addSpacing(24);
    _recharge->setFlat(true);
    _recharge->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(_recharge);
    bottom->addStretch();
    lines->addLayout(bottom);
    row->addLayout(lines, 1);
    _start->setFixedSize(100, 32);
    _start->setCursor(Qt::PointingHandCursor);
    _start->setStyleSheet(QStringLiteral("QPushButton { border-radius: 6px; font-size: 12px; color: white;"
                                         " background: %1; }")
                              .arg(themes::colorPrimary().name()));
    row->addWidget(_start, 0, Qt::AlignTop);
    _pages->addWidget(overview);

    connect(_recharge, &QPushButton::clicked, this,
        [] { detachLogged(MobilePrompts::showLingRecharge(), QStringLiteral("WriteCorrectView.recharge")); });
    connect(_start, &QPushButton::clicked, this,
        [this] { detachLogged(startCorrect(), QStringLiteral("WriteCorrectView.start")); });

    QString text;
    try {
        if (_controller)
            text = _controller->getContent();
    } catch (const AppException &) {
        // No chapter is open: the panel starts with no words.
    }
    // This must follow the building of the pages and labels: when no service is reachable,
    // fetchCost ends without suspending and calls rebuild before this call returns.
    onContentChange(text, true);
    QPointer<WriteCorrectView> self(this);
    // The listener is shared with the controller, so it captures a guarded pointer and does
    // nothing once the panel is gone.
    _correct = std::make_shared<Correct>([self](const QString &changed, bool modifiesArticle) {
        if (self)
            self->onContentChange(changed, modifiesArticle);
    });
    if (_controller)
        _controller->contentChanger()->addListener(_correct);
    // A wallet change alters the balance line and whether the recharge button is needed, but not
    // the price, so nothing is fetched.
    _cancelMasterInfo = EventMasterInfo::registerEvent(this, [this](const EventMasterInfo &event) {
        if (event.flags == EventMasterInfo::wallet)
            rebuild();
    });
    // A failed fetch is not repeated by itself; regaining the connection is one of the things that
    // asks again.
    _networkListener = AppNetwork::network().addListener(this, [this](const NetworkStatus &status) {
        if (status.isConnected)
            calcCostLing();
    });
    rebuild();
}

WriteCorrectView::~WriteCorrectView()
{
    // The band is a child of the panel's parent, so Qt would not delete it along with the panel.
    delete _shadow;
    // Set before the job is stopped, so that a status callback during teardown does not rebuild
    // the pages, and a text change does not queue a close.
    _closing = true;
    AppNetwork::network().delListener(_networkListener);
    if (_cancelMasterInfo)
        _cancelMasterInfo();
    // The job's view goes while the corrector and controller it was given are still there.
    delete _correcting;
    _correcting = nullptr;
    if (_controller)
        _controller->contentChanger()->delListener(_correct);
    // A running job is stopped and cancelled on the service.
    _corrector->destroy();
}

bool WriteCorrectView::event(QEvent *event)
{
    // The base class handles the event first, so the geometry and visibility read by placeShadow
    // are the new ones.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        if (!parentWidget()) {
            delete _shadow;
        } else if (!_shadow) {
            _shadow = new CorrectShadowBand(parentWidget());
        } else {
            // Reparenting hides a widget; placeShadow then restores the band's visibility from the
            // panel's own.
            _shadow->setParent(parentWidget());
        }
        placeShadow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        placeShadow();
        break;
    default:
        break;
    }
    return handled;
}

void WriteCorrectView::placeShadow()
{
    if (!_shadow)
        return;
    // Coordinates are the parent's, as both are siblings: a panel at y = 500 puts the 12-pixel
    // band on rows 488 to 499.
    _shadow->setGeometry(x(), y() - shadowHeight, width(), shadowHeight);
    _shadow->setVisible(isVisible());
    // Over the editor, under whatever is stacked above the panel.
    _shadow->stackUnder(this);
}

void WriteCorrectView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _host.panelColour ? _host.panelColour() : themes::colorBackground());
}

bool WriteCorrectView::started() const
{
    return _corrector->progress() >= 0;
}

QString WriteCorrectView::costText() const
{
    return _costInfo ? *_costInfo : QString::number(_costLing);
}

void WriteCorrectView::onContentChange(const QString &text, bool modifiesArticle)
{
    // The text and word count are kept up to date even during a job, so the overview is right if
    // it comes back.
    _text = text;
    _words = Writes::wordCount(text);
    if (_corrector->progress() >= 0) {
        // `_closing` lets one close be queued and no more. The lambda holds its own copy of the
        // callback, because closing destroys `_host` while the callback is still running.
        if (!modifiesArticle && !_closing && _host.close) {
            _closing = true;
            // Closed after the listener's call has returned: closing deletes this panel.
            QMetaObject::invokeMethod(
                this, [close = _host.close] { close(); }, Qt::QueuedConnection);
        }
        return;
    }
    calcCostLing();
}

void WriteCorrectView::calcCostLing()
{
    // A request made during a fetch is dropped, not queued; fetchCost compares the word counts at
    // its end and asks again if they differ.
    if (_calculating)
        return;
    _calculating = true;
    detachLogged(fetchCost(QPointer<WriteCorrectView>(this), _api, _words),
        QStringLiteral("WriteCorrectView.calcCostLing"));
}

// Static, with everything it needs passed in, so that the part after the wait touches the panel
// only through `self`.
QCoro::Task<> WriteCorrectView::fetchCost(QPointer<WriteCorrectView> self, WriterApi *api, qint64 words)
{
    std::optional<qint64> cost;
    QString failure = QStringLiteral("网络服务未就绪");
    // Without the program's service (start-up did not get that far) there is no price to ask for.
    const bool reachable = api || ApiWrapper::isInstalled();
    try {
        if (!reachable)
            throw AppException(failure);
        auto asking = Corrector::getConfig(api);
        const CorrectConfigDto config = co_await std::move(asking);
        cost = CorrectRules::costLing(config.ling, words);
    } catch (const AppException &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    // Cleared before the possible calcCostLing call at the end, which would otherwise return at
    // once.
    self->_calculating = false;
    if (cost) {
        self->_costLing = *cost;
        // An empty `_costInfo` is what marks the price as known: costText then shows the number
        // and startCorrect lets the start go on.
        self->_costInfo.reset();
    } else {
        self->_costInfo = failure;
    }
    // The text may have changed while the price travelled: the price follows the latest words.
    const bool stale = cost && words != self->_words && self->_corrector->progress() < 0;
    self->rebuild();
    emit self->costCalculated();
    // If 900 words were priced and the text now has 1100, the first price is shown and a second
    // fetch follows. A failure does not repeat here, which would loop while the service is down.
    if (stale)
        self->calcCostLing();
}

QCoro::Task<> WriteCorrectView::startCorrect()
{
    if (_words == 0) {
        Toasts::showInfo(QStringLiteral("请先添加章节内容"));
        co_return;
    }
    if (_costInfo) {
        // No price is known: nothing is spent on an unknown price.
        Toasts::showInfo(
            *_costInfo == QStringLiteral("计算中") ? QStringLiteral("正在计算消耗灵石，请稍候") : *_costInfo);
        co_return;
    }
    // Text and price are copied before the dialog opens, so the job gets exactly what the author
    // was asked about, whatever changes while the dialog is up.
    const QString text = _text;
    const qint64 cost = _costLing;
    QPointer<WriteCorrectView> self(this);
    auto *dialog = new ConfirmDialog({.title = QStringLiteral("开始纠错"),
        .content
        = QStringLiteral("本次纠错将消耗") + QString::number(cost) + QStringLiteral("灵石，确定开始吗？")});
    auto asking = dialog->showSafe();
    const bool confirmed = co_await std::move(asking);
    // The wait for the answer can outlast the panel, so `self` is checked before it is used again.
    if (!confirmed || !self)
        co_return;
    auto running = runStart(self, text, cost);
    co_await std::move(running);
}

QCoro::Task<> WriteCorrectView::runStart(QPointer<WriteCorrectView> self, QString text, qint64 cost)
{
    try {
        // `self` needs no check here: startCorrect has just made one, and a QCoro task runs at
        // once up to its first suspension.
        auto starting = self->_corrector->startCorrect(text, cost);
        co_await std::move(starting);
    } catch (const AppException &error) {
        Toasts::showFail(error.message());
    }
    // Reached after success and failure alike: rebuild reads the progress and picks the job's view
    // or the overview.
    if (self)
        self->rebuild();
}

void WriteCorrectView::onCorrectStatus(bool running)
{
    // The editor is read-only while the job runs, so the positions of the corrections keep
    // matching the text that was sent.
    if (_controller)
        _controller->editable(!running);
    // A job that failed or was stopped shows the overview again.
    if (!running && !_closing && _corrector->progress() < 0)
        rebuild();
}

void WriteCorrectView::onCorrectFinish()
{
    // The result bar needs 48 pixels where the overview takes 74; the host owns the panel's
    // height, so it is asked to change it.
    if (_host.resize)
        _host.resize(resultHeight);
}

void WriteCorrectView::rebuild()
{
    const double progress = _corrector->progress();
    if (progress >= 0) {
        // The view is made once per job and reused by later calls, so what it has gathered
        // survives a rebuild such as the one after a wallet event.
        if (!_correcting) {
            _correcting = new CorrectingView(_corrector, _controller, _pages);
            _pages->addWidget(_correcting);
        }
        _pages->setCurrentWidget(_correcting);
        return;
    }
    // Without a job the old view is dropped, so that the next job starts with a fresh one.
    if (_correcting) {
        _pages->removeWidget(_correcting);
        delete _correcting;
        _correcting = nullptr;
    }
    // The overview was the first page added, so its index is 0.
    _pages->setCurrentIndex(0);
    _wordsLabel->setText(QStringLiteral("当前字数：") + QString::number(_words) + QStringLiteral("字"));
    _costLabel->setText(QStringLiteral("消耗灵石：") + costText());
    _memberLabel->setText(CorrectRules::memberLine(Master::vipTypeValue()));
    _balanceLabel->setText(
        QStringLiteral("余额：") + QString::number(Master::ling()) + QStringLiteral("灵石"));
    // Shown when the balance does not cover the last known price; that price is 0 until a first
    // fetch succeeds, and a later failure leaves it as it was.
    _recharge->setVisible(Master::ling() < _costLing);
}
