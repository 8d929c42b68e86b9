/*
 * Checks that a process-wide gate holds work back until its release, then runs it in queue order
 * and skips work whose context object has been destroyed.
 */
#include "tool/app/first_frame_gate.h"

#include <QObject>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

TEST(FirstFrameGateTest, WorkWaitsWhileHeldAndRunsInOrderForLivingContexts)
{
    QObject page;
    QStringList ran;
    FirstFrameGate::after(&page, [&] { ran << QStringLiteral("unheld"); });
    EXPECT_EQ(ran, QStringList {QStringLiteral("unheld")}) << "never held: runs at once";

    FirstFrameGate::hold();
    EXPECT_TRUE(FirstFrameGate::held());
    auto gone = std::make_unique<QObject>();
    FirstFrameGate::after(&page, [&] {
        ran << QStringLiteral("first");
        // Queued while the gate opens: runs at once, not lost.
        FirstFrameGate::after(&page, [&] { ran << QStringLiteral("inner"); });
    });
    FirstFrameGate::after(gone.get(), [&] { ran << QStringLiteral("gone"); });
    FirstFrameGate::after(&page, [&] { ran << QStringLiteral("second"); });
    // Destroyed while its work is still queued, between "first" and "second".
    gone.reset();
    EXPECT_EQ(ran.size(), 1);

    FirstFrameGate::release();
    EXPECT_FALSE(FirstFrameGate::held());
    // "inner" precedes "second", although it was queued later, because it runs inside "first"
    // while the gate opens.
    EXPECT_EQ(ran,
        (QStringList {QStringLiteral("unheld"), QStringLiteral("first"), QStringLiteral("inner"),
            QStringLiteral("second")}));
    FirstFrameGate::release(); // a second release runs nothing again
    EXPECT_EQ(ran.size(), 4);
}
