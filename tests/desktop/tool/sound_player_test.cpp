#include "desktop/tool/sound/qt_sound_output.h"
#include "desktop/tool/sound/sound_player.h"
#include "module/sound/sound_effect.h"
#include "module/sound/sound_resource.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/services/services_test.h"
#include "tool/app/app_lifecycle.h"
#include "tool/toast/toasts.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The audio device: the names of the files started.
class RecordingOutput : public SoundOutput
{
public:
    class Voice : public SoundVoice
    {
    public:
        Voice(QStringList *played, QString file)
            : played(played)
            , file(std::move(file))
        { }
        bool isPlaying() const override { return false; }
        void play() override { played->append(QFileInfo(file).fileName()); }
        QStringList *played;
        QString file;
    };
    std::unique_ptr<SoundVoice> createVoice(const QString &file, const VoiceSettings &) override
    {
        return std::make_unique<Voice>(&played, file);
    }
    QStringList played;
};

// A life cycle whose dialogs are never asked for here.
class QuietLifecycle : public AppLifecycle
{
public:
    QCoro::Task<std::optional<bool>> showConfirm(QString, QString, QString, QString, bool) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<bool>> showPrompt(QString, QString, QString, bool) override
    {
        co_return std::nullopt;
    }
};

class SoundPlayerTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        testkit::fillInert(AppServices::instance());
        SoundOutput::install(&output);
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind, int) { toasts.append(text); });
    }
    void TearDown() override
    {
        SoundOutput::install(nullptr);
        ServicesTest::TearDown();
    }

    RecordingOutput output;
    QObject context;
    QStringList toasts;
};

TEST_F(SoundPlayerTest, keyPressesInTheWindowPlayTheChosenPackOnlyInTheForeground)
{
    waitFor(SoundEffect().enableProduct(SoundProduct::products().at(2)));
    auto *editor = new QPlainTextEdit;
    SoundPlayer player(editor);
    player.show();
    ASSERT_TRUE(waitUntil([&player] { return player.isLoaded(); }));
    editor->setFocus();

    QTest::keyClick(player.windowHandle(), Qt::Key_Return);
    QTest::keyClick(player.windowHandle(), Qt::Key_Space);
    QTest::keyClick(player.windowHandle(), Qt::Key_A);
    ASSERT_EQ(output.played.size(), 3) << output.played.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(output.played.at(0), QStringLiteral("enter.wav"));
    EXPECT_EQ(output.played.at(1), QStringLiteral("space.wav"));
    EXPECT_TRUE(output.played.at(2).startsWith(QStringLiteral("key_")));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("\n a")) << "the sounds do not take the keys";

    // Typing through an input method: no key presses reach the window, only the composed text.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(editor, &composing);
    QInputMethodEvent committing;
    committing.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(editor, &committing);
    ASSERT_EQ(output.played.size(), 5) << output.played.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("\n a你"));

    QuietLifecycle lifecycle;
    setAppLifecycle(&lifecycle);
    lifecycle.didChangeAppLifecycleState(AppLifecycleState::Paused);
    QTest::keyClick(player.windowHandle(), Qt::Key_B);
    lifecycle.didChangeAppLifecycleState(AppLifecycleState::Resumed);
    clearAppLifecycle(&lifecycle);
    EXPECT_EQ(output.played.size(), 5) << "a press in the background made a sound";
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SoundPlayerTest, withoutAChosenPackTheViewStillShowsItsChildAndSaysWhy)
{
    auto *editor = new QPlainTextEdit;
    SoundPlayer player(editor);
    player.show();
    ASSERT_TRUE(waitUntil([this] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("码字音效2：设置错误")});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(player.isLoaded());
}

// Ends the test program with a message when the guarded block has not finished in time: a call into
// the audio system that never returns fails the run instead of hanging it.
class Watchdog
{
public:
    Watchdog(std::chrono::seconds limit, const char *what)
        : _thread([this, limit, what] {
            std::unique_lock lock(_mutex);
            if (!_done.wait_for(lock, limit, [this] { return _finished; })) {
                std::fprintf(stderr, "%s did not finish within %lld s: the test program stops\n", what,
                    static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
        })
    { }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(_mutex);
            _finished = true;
        }
        _done.notify_one();
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _done;
    bool _finished = false;
    std::thread _thread;
};

// Real playback through Qt Multimedia on the machine's audio output (the silent PulseAudio server
// the test servers start; none when the binary runs alone): the sounds go through one stream, never
// more of them at once than the output allows, a key still sounding is not started again, and the
// stream closes when all is quiet. Without a device presses stay silent and nothing fails.
TEST_F(SoundPlayerTest, qtOutputPlaysThroughOneStreamWithoutPilingUpVoices)
{
    const Watchdog watchdog(std::chrono::seconds(60), "Playing typing sounds through the audio output");
    QtSoundOutput qt;
    SoundOutput::install(&qt);
    const QString zip = waitFor(SoundResource::packFile(QStringLiteral("bubble")));
    const std::shared_ptr<SoundResource> resource = waitFor(decodeSoundResource(SoundEffect(), zip));
    for (int i = 0; i < 20; ++i)
        resource->onKeyPressed(QString::number(i));

    if (QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_FALSE(qEnvironmentVariableIsSet("PULSE_SERVER"))
            << "the test servers' audio output was not found: " << qgetenv("PULSE_SERVER").constData();
        QCoreApplication::processEvents();
        EXPECT_EQ(qt.sounding(), 0);
        EXPECT_FALSE(qt.isStreaming());
    } else {
        int most = 0;
        const auto watch = [&] {
            most = std::max(most, qt.sounding());
            return most > 0;
        };
        ASSERT_TRUE(waitUntil(watch)) << "no press sounded";
        EXPECT_TRUE(qt.isStreaming());
        const auto quiet = [&] {
            most = std::max(most, qt.sounding());
            return qt.sounding() == 0;
        };
        ASSERT_TRUE(waitUntil(quiet)) << "the sounds never ended: the stream is not read";
        EXPECT_GE(most, 2) << "presses of different keys sound together";
        EXPECT_LE(most, QtSoundOutput::maxVoices);

        // The sound is read by now: presses of one key while it sounds start it once.
        resource->onKeyPressed(QStringLiteral("0"));
        resource->onKeyPressed(QStringLiteral("0"));
        resource->onKeyPressed(QStringLiteral("0"));
        EXPECT_EQ(qt.sounding(), 1);
        ASSERT_TRUE(waitUntil([&] { return qt.sounding() == 0; }));
        EXPECT_TRUE(waitUntil([&] { return !qt.isStreaming(); }))
            << "the stream stays open when all is quiet";
    }
    resource->release();
    EXPECT_TRUE(toasts.isEmpty());
}

} // namespace
