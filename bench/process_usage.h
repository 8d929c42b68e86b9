#pragma once

#include <QtGlobal>

#include <sys/resource.h>
#include <time.h>

// What the process has used so far: CPU time of every thread and its part in the kernel in
// nanoseconds, minor page faults (memory the allocator gave back and touched again), and how often
// a thread of it was switched out by the scheduler (its slice was up) or by itself (it waited).
struct ProcessUsage
{
    qint64 cpu = 0;
    qint64 systemCpu = 0;
    qint64 faults = 0;
    long preempted = 0;
    long waited = 0;

    static ProcessUsage now()
    {
        timespec clock {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &clock);
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return {qint64(clock.tv_sec) * 1000000000 + clock.tv_nsec,
            (qint64(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec) * 1000,
            qint64(usage.ru_minflt), usage.ru_nivcsw, usage.ru_nvcsw};
    }
};
