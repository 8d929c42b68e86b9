#include "after_frame.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace {

// Lives as the context's child until its event comes, so that the context's end takes it and its
// event along.
class AfterFrameCall : public QObject
{
public:
    AfterFrameCall(QObject *context, std::function<void()> work)
        : QObject(context)
        , _work(std::move(work))
    { }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Work the key queued at a higher priority (a queued call) runs before this one and may ask for
        // the repaint only then, behind it: the call goes round once more, behind that request.
        if (std::exchange(_behindQueued, false)) {
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
            return true;
        }
        const std::function<void()> work = std::move(_work);
        deleteLater();
        work();
        return true;
    }

private:
    std::function<void()> _work;
    bool _behindQueued = true;
};

} // namespace

namespace AfterFrame {

void run(QObject *context, std::function<void()> work)
{
    QCoreApplication::postEvent(
        new AfterFrameCall(context, std::move(work)), new QEvent(QEvent::User), Qt::LowEventPriority);
}

} // namespace AfterFrame
