/*
 * Takes drawn patterns and, by the type the page was opened with, either collects two equal
 * drawings and stores them or checks one against the stored pattern. A drawing enters through
 * checkGesture, which handles setting itself and hands the other two types to checkStored. Both,
 * and the password route, hold _busy while they wait, and a drawing or password request made
 * meanwhile is dropped. After each wait the QPointer is tested before a member is touched, because
 * the page may have been destroyed.
 */
#include "gesture_recognize_page_vm.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "module/helper/gesture_lock.h"

#include <QPointer>

GestureRecognizePageVm::GestureRecognizePageVm(const AppClock *clock, QObject *parent)
    : BaseViewModel(false, parent)
    , _clock(clock)
{ }

void GestureRecognizePageVm::initState()
{
    BaseViewModel::initState();
    setType(GestureRoutes::typeOf(pageData()));
}

// Puts every page field except _busy back to the start of the given type, so a half-finished first
// drawing doesn't carry over into another type.
void GestureRecognizePageVm::setType(GesturePageType type)
{
    _type = type;
    _firstGesture.reset();
    _isRestart = false;
    _errorText.clear();
    switch (type) {
    case GesturePageType::open:
        _title = QStringLiteral("设置图案密码");
        _showForget = false;
        break;
    case GesturePageType::close:
        _title = QStringLiteral("验证图案密码");
        _showForget = true;
        break;
    case GesturePageType::verify:
        _title = QStringLiteral("输入图案密码");
        _showForget = true;
        break;
    }
    emit changed();
}

void GestureRecognizePageVm::setError(const QString &text)
{
    _errorText = text;
    emit changed();
}

void GestureRecognizePageVm::panDown()
{
    setError(QString());
}

void GestureRecognizePageVm::tooShort()
{
    setError(QStringLiteral("至少连续绘制4个点"));
}

QCoro::Task<> GestureRecognizePageVm::checkGesture(QList<int> drawing)
{
    // Without this a second drawing could start another store or check while the first is still
    // waiting.
    if (_busy)
        co_return;
    if (drawing.size() < minPoints) {
        tooShort();
        co_return;
    }
    // Closing and unlocking need a single drawing compared with the stored pattern; only setting
    // goes on to the two-drawing steps below.
    if (_type != GesturePageType::open) {
        auto checking = checkStored(std::move(drawing));
        co_await std::move(checking);
        co_return;
    }
    if (!_firstGesture) {
        _firstGesture = drawing;
        showInfo(QStringLiteral("继续输入第二次图案"));
        _showForget = true;
        _title = QStringLiteral("确认图案密码");
        _isRestart = true;
        emit changed();
        co_return;
    }
    // The order of the points counts: 1,2,3,4 and 4,3,2,1 differ. The first drawing is kept after
    // a mismatch, so the next attempt is compared with it too until restart() clears it.
    if (drawing != *_firstGesture) {
        setError(QStringLiteral("两次绘制不一致，请重新绘制"));
        co_return;
    }
    QPointer<GestureRecognizePageVm> self(this);
    _busy = true;
    auto storing = GestureLock::store(drawing);
    co_await std::move(storing);
    if (!self)
        co_return;
    _busy = false;
    showInfo(QStringLiteral("设置成功"));
    back(int(GesturePageType::open));
}

QCoro::Task<> GestureRecognizePageVm::checkStored(QList<int> drawing)
{
    const qint64 waitMs = GestureLock::waitLeftMs(_clock);
    if (waitMs > 0) {
        // Rounds up so that the message doesn't name 0 seconds while a wait is left: 1 ms gives
        // 1000 / 1000 = 1, and 1500 ms gives 2499 / 1000 = 2.
        const qint64 seconds = (waitMs + 999) / 1000;
        setError(QStringLiteral("错误次数过多，请%1秒后再试").arg(seconds));
        co_return;
    }
    QPointer<GestureRecognizePageVm> self(this);
    _busy = true;
    auto checking = GestureLock::check(std::move(drawing));
    const bool right = co_await std::move(checking);
    if (!self)
        co_return;
    if (!right) {
        // The failure is recorded before _busy is released, so the next drawing's waitLeftMs call
        // comes after this failure was counted.
        auto recording = GestureLock::recordFailure(_clock);
        co_await std::move(recording);
        if (!self)
            co_return;
        _busy = false;
        setError(_type == GesturePageType::close ? QStringLiteral("图案验证错误")
                                                 : QStringLiteral("图案密码验证错误"));
        co_return;
    }
    if (_type == GesturePageType::close) {
        auto removing = GestureLock::remove();
        co_await std::move(removing);
        if (!self)
            co_return;
        _busy = false;
        showInfo(QStringLiteral("验证成功"));
        back(int(GesturePageType::close));
        co_return;
    }
    // Reached only for verify: a right drawing leaves the stored pattern in place, and the page
    // closes without a type.
    auto recording = GestureLock::recordSuccess();
    co_await std::move(recording);
    if (!self)
        co_return;
    _busy = false;
    back();
}

void GestureRecognizePageVm::restart()
{
    _title = QStringLiteral("设置图案密码");
    _showForget = false;
    _isRestart = false;
    _firstGesture.reset();
    _errorText.clear();
    emit changed();
}

QCoro::Task<> GestureRecognizePageVm::verifyByPassword()
{
    if (_busy)
        co_return;
    QPointer<GestureRecognizePageVm> self(this);
    _busy = true;
    auto asking = LoginRoutes::gotoWindow(LoginRoutes::verifyPassword);
    const bool verified = co_await std::move(asking);
    if (!self)
        co_return;
    _busy = false;
    if (!verified)
        co_return;
    if (_type == GesturePageType::close)
        back(int(GesturePageType::close));
    else
        back();
}

void GestureRecognizePageVm::close()
{
    if (closable())
        back();
}
