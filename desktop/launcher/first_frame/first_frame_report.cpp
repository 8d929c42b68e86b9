/*
 * Writes one line of clock readings to stderr for the first page watched, through AfterFirstPaint,
 * with a page that still has a graphics effect not counted.
 */
#include "desktop/launcher/first_frame/first_frame_report.h"

#include "desktop/launcher/first_frame/after_first_paint.h"

#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

long long nanos(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    // The LL factor keeps the sum in 64 bits: 2 s and 5 ns give 2000000005.
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

} // namespace

void FirstFrameReport::watch(QWidget *page)
{
    static bool watched = false;
    if (watched || !qEnvironmentVariableIsSet("CORVANE_FIRST_FRAME"))
        return;
    watched = true;
    // A page still fading in is not shown whole yet.
    AfterFirstPaint::watch(
        page,
        [] {
            std::fprintf(stderr, "corvane-first-frame monotonic_ns=%lld cpu_ns=%lld\n",
                nanos(CLOCK_MONOTONIC), nanos(CLOCK_PROCESS_CPUTIME_ID));
            std::fflush(stderr);
        },
        [page] { return !page->graphicsEffect(); });
}
