/*
 * Drives the real platform speech engine, first directly and then through a session, and checks
 * the notifications that come back. The fixture skips a test when the machine has no engine plugin
 * or no audio output. Notifications arrive through the event loop and are gathered in one string
 * list, so a test starts an utterance, waits until the list has grown, and then compares the list
 * exactly. Both tests ask first whether Chinese can be spoken and choose their text or their
 * expected outcome by the answer.
 */
#include "module/write/speech/qt_speech_engine.h"
#include "module/write/speech/tts_session.h"
#include "module/write/speech/tts_util.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "util/app_exception.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTextToSpeech>

#include <gtest/gtest.h>

// The platform's speech engine itself (scripts/test.sh installs one and a silent audio output).
class QtSpeechEngineTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (QTextToSpeech::availableEngines().isEmpty())
            GTEST_SKIP()
                << "no Qt speech engine is installed (qt6-speech-flite-plugin or qt6-speech-speechd-plugin)";
        if (QMediaDevices::audioOutputs().isEmpty())
            GTEST_SKIP() << "no audio output to speak to (scripts/test.sh starts a silent PulseAudio sink)";
    }

    void TearDown() override
    {
        TTSUtil::getInstance().setEngineFactory(nullptr);
        ServicesTest::TearDown();
    }

    // Follows the engine's notifications.
    void listen(QtSpeechEngine &engine)
    {
        // Signals become plain words in order of arrival, so an exact list comparison also catches
        // a doubled or an unexpected notification.
        QObject::connect(
            &engine, &SpeechEngine::started, &context, [this] { events << QStringLiteral("started"); });
        QObject::connect(
            &engine, &SpeechEngine::completed, &context, [this] { events << QStringLiteral("completed"); });
        QObject::connect(
            &engine, &SpeechEngine::cancelled, &context, [this] { events << QStringLiteral("cancelled"); });
        QObject::connect(&engine, &SpeechEngine::failed, &context,
            [this](const QString &message) { events << QStringLiteral("failed:") + message; });
    }

    QStringList events;
    // Receiver of the connections. Declared after `events`, it is destroyed first, which cuts the
    // connections before the list they write to is gone.
    QObject context;
};

TEST_F(QtSpeechEngineTest, SpeaksToTheEndPausesResumesAndStops)
{
    // Flite plays through Qt's own audio output, so that its utterances end here too.
    const QString name = QTextToSpeech::availableEngines().contains(QStringLiteral("flite"))
        ? QStringLiteral("flite")
        : QString();
    QtSpeechEngine engine(QStringLiteral("zh-CN"), name);
    listen(engine);
    const bool chinese = engine.isLanguageAvailable(QStringLiteral("zh-CN"));
    const QString language = chinese ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
    engine.setLanguage(language);
    engine.setVoiceValues(1.0, 0.9, 1.0);

    // The answer 1 means the utterance was accepted; its outcome comes later as notifications.
    ASSERT_EQ(engine.speak(chinese ? QStringLiteral("你好。") : QStringLiteral("Hello.")), 1);
    ASSERT_TRUE(waitUntil([this] { return events.size() >= 2; }))
        << events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(events, QStringList({QStringLiteral("started"), QStringLiteral("completed")}));

    // The waits below count from an empty list. With the two old entries left in, `size() >= 2`
    // would hold at once.
    events.clear();
    const QString longText = chinese
        ? QStringLiteral("今天的雨下了很久，街上没有一个人。我们等到天黑，才慢慢走回家去。")
        : QStringLiteral(
            "The rain went on for a long time, and nobody was out in the street. We waited until "
            "dark, and only then walked slowly home.");
    ASSERT_EQ(engine.speak(longText), 1);
    // Stopping before the start was reported could give another sequence, so the test waits until
    // the utterance is under way.
    ASSERT_TRUE(waitUntil([this] { return events.contains(QStringLiteral("started")); }));
    engine.pause();
    engine.resume();
    engine.stop();
    ASSERT_TRUE(waitUntil([this] { return events.size() >= 2; }))
        << events.join(QLatin1Char(' ')).toStdString();
    // Pausing and resuming add no entry of their own, and a stopped utterance ends as cancelled,
    // not completed.
    EXPECT_EQ(events, QStringList({QStringLiteral("started"), QStringLiteral("cancelled")}));
}

TEST_F(QtSpeechEngineTest, StartsReadingChineseOrSaysThereIsNoVoice)
{
    // A temporary engine answers the question and is gone before the session is created.
    const bool chinese = QtSpeechEngine().isLanguageAvailable(QStringLiteral("zh-CN"));
    auto session = TTSUtil::getInstance().createSession();
    if (!chinese) {
        try {
            // waitFor passes on the exception of the awaited task, so a missing voice lands in the
            // catch below.
            waitFor(session->speak(QStringLiteral("你好")));
            ADD_FAILURE() << "spoke without a Chinese voice";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("未找到语音引擎，请重启墨岚或检查语音设置"));
        }
        return;
    }
    waitFor(session->speak(QStringLiteral("今天的雨下了很久，街上没有一个人。")));
    ASSERT_TRUE(waitUntil([&session] { return session->isSpeaking(); }));
    waitFor(session->stop());
    EXPECT_FALSE(session->isSpeaking());
}
