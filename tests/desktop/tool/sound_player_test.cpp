#include "desktop/tool/sound/qt_sound_output.h"
#include "desktop/tool/sound/sound_player.h"
#include "module/sound/sound_effect.h"
#include "module/sound/sound_resource.h"
#include "testkit/services/services_test.h"
#include "tool/app/app_lifecycle.h"
#include "tool/toast/toasts.h"

#include <QFileInfo>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>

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

// Real playback through Qt Multimedia, on whatever device this machine has (none on a build
// machine): presses never fail and a released resource lets its players go.
TEST_F(SoundPlayerTest, qtOutputPlaysOrStaysSilentWithoutFailing)
{
    QtSoundOutput qt;
    SoundOutput::install(&qt);
    const QString zip = waitFor(SoundResource::packFile(QStringLiteral("bubble")));
    const std::shared_ptr<SoundResource> resource = waitFor(decodeSoundResource(SoundEffect(), zip));
    for (int i = 0; i < 20; ++i)
        resource->onKeyPressed(QString::number(i));
    QCoreApplication::processEvents();
    resource->release();
    EXPECT_TRUE(toasts.isEmpty());
}

} // namespace
