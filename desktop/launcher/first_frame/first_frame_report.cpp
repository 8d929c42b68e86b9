#include "desktop/launcher/first_frame/first_frame_report.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

long long nanos(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

} // namespace

void FirstFrameReport::watch(QWidget *page)
{
    static bool watched = false;
    if (watched || !qEnvironmentVariableIsSet("CORVANE_FIRST_FRAME"))
        return;
    watched = true;
    page->installEventFilter(new FirstFrameReport(page));
}

bool FirstFrameReport::eventFilter(QObject *watched, QEvent *event)
{
    // A page still fading in is not shown whole yet.
    auto *page = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Paint && !page->graphicsEffect()) {
        page->removeEventFilter(this);
        // The window's frame is flushed right after this paint; the report follows on the next turn.
        QTimer::singleShot(0, this, [this] {
            std::fprintf(stderr, "corvane-first-frame monotonic_ns=%lld cpu_ns=%lld\n",
                nanos(CLOCK_MONOTONIC), nanos(CLOCK_PROCESS_CPUTIME_ID));
            std::fflush(stderr);
            deleteLater();
        });
    }
    return false;
}
