#pragma once

class QWidget;

// With CORVANE_FIRST_FRAME set in the environment (the start-up benchmark sets it), the first frame
// that shows the watched widget whole (the program watches its home page) writes one line to stderr:
// "corvane-first-frame monotonic_ns=<CLOCK_MONOTONIC> cpu_ns=<the process's CPU time>". Without it
// nothing is watched. Only the first widget watched in a process is.
class FirstFrameReport
{
public:
    static void watch(QWidget *page);
};
