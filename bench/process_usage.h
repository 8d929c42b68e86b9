#pragma once

#include <QtGlobal>

#include <sys/resource.h>
#include <time.h>

// What the process has used so far: CPU time of every thread and its part in the kernel in
// nanoseconds, minor page faults (memory the allocator gave back and touched again), how often
// a thread of it was switched out by the scheduler (its slice was up) or by itself (it waited), and
// the CPU time of its children that have ended and been waited for.
struct ProcessUsage
{
    qint64 cpu = 0;
    qint64 systemCpu = 0;
    qint64 faults = 0;
    long preempted = 0;
    long waited = 0;
    qint64 childrenCpu = 0;

    static ProcessUsage now()
    {
        timespec clock {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &clock);
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        rusage children {};
        getrusage(RUSAGE_CHILDREN, &children);
        return {qint64(clock.tv_sec) * 1000000000 + clock.tv_nsec, nanos(usage.ru_stime),
            qint64(usage.ru_minflt), usage.ru_nivcsw, usage.ru_nvcsw,
            nanos(children.ru_utime) + nanos(children.ru_stime)};
    }

private:
    static qint64 nanos(const timeval &time) { return (qint64(time.tv_sec) * 1000000 + time.tv_usec) * 1000; }
};
