#pragma once

#include <QObject>

#include <functional>

// Work the program's first frame does not need waits for it: the start holds the gate until its
// window has drawn the first page (or its failure), then releases it. While the gate is not held
// (a program or test that never holds it, or after the release) the work runs at once.
class FirstFrameGate
{
public:
    static void hold();
    // Runs what waited, in the order it came, each while its context lives.
    static void release();
    static bool held();
    static void after(QObject *context, std::function<void()> work);
};
