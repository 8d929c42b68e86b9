/*
 * Gives speech tests an engine they control and a view of what the user would be told. SetUp
 * installs a factory whose engines write into one shared record, and TearDown takes it off again
 * because TTSUtil outlives the test.
 */
#pragma once

#include "module/write/speech/tts_util.h"
#include "scripted_speech_engine.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/toast/toasts.h"

#include <QObject>

#include <memory>

// The process's speech engine replaced by a scripted one; failure toasts are collected.
class SpeechFixture : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        TTSUtil::getInstance().setEngineFactory(
            [r = record] { return std::make_unique<ScriptedSpeechEngine>(r); });
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    void TearDown() override
    {
        TTSUtil::getInstance().setEngineFactory(nullptr);
        ServicesTest::TearDown();
    }

    // The downcast holds as long as the installed factory makes scripted engines. Fetch the
    // pointer anew after sessions end, since the engine may be gone.
    ScriptedSpeechEngine *engine() const
    {
        return static_cast<ScriptedSpeechEngine *>(TTSUtil::getInstance().engine());
    }

    std::shared_ptr<ScriptedSpeechEngine::Record> record = std::make_shared<ScriptedSpeechEngine::Record>();
    QStringList toasts;
    QObject context;
};
