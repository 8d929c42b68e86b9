#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs inside a QApplication on the offscreen platform, so coroutines, timers and
// widgets all have their event loop.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects a finished coroutine left to deleteLater (its watchers) go before the leak check at exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
