/*
 * Follows an edit from its stored setting to the words that reach the speech engine. The integer
 * under EditingSpeak decides, when updateSpeaker() runs, whether InteractEditing holds a speaker
 * and in which mode. Edits then arrive either straight through onTextEditingValueChanged() or from
 * the input area of an open chapter, and what is spoken lands in a record shared between the
 * fixture and the scripted engine. Tests therefore set the value first, let the speaker be
 * updated, and only then edit and look at the record.
 */
#include "module/write/master_stand_in.h"
#include "module/write/session/interact_editing.h"
#include "module/write/speech/scripted_speech_engine.h"
#include "module/write/speech/text_editing_speaker.h"
#include "module/write/speech/tts_util.h"
#include "module/write/write_setting.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

namespace {

// An open book whose account may have typing read aloud; speech goes to a scripted engine.
class InteractEditingTest : public SessionFixture
{
protected:
    // The account row must exist before value() unwraps it, and the voice type is stored before
    // Master::init(), whose result the assertion checks. If that assertion fails, gtest skips the
    // test body but still runs TearDown().
    void SetUp() override
    {
        SessionFixture::SetUp();
        account.makeCurrent(dataDir, uid, true);
        AccountPo po = UserDatabase::instance().accountDao().getByUid(uid).value();
        po.voiceReadingType = 1;
        UserDatabase::instance().accountDao().createOrUpdate(po);
        waitFor(Master::init());
        ASSERT_TRUE(Master::hasVoiceReading());
        record->autoComplete = true;
        TTSUtil::getInstance().setEngineFactory(
            [r = record] { return std::make_unique<ScriptedSpeechEngine>(r); });
    }

    // The engine factory sits in a singleton, so leaving it set would hand this test's record to
    // later tests.
    void TearDown() override
    {
        SessionFixture::TearDown();
        TTSUtil::getInstance().setEngineFactory(nullptr);
        account.release();
    }

    void speakSetting(qint64 value) { waitFor(kv().setInt(WriteSettingKey::EditingSpeak, value)); }

    MasterStandIn account;
    std::shared_ptr<ScriptedSpeechEngine::Record> record = std::make_shared<ScriptedSpeechEngine::Record>();
};

} // namespace

TEST_F(InteractEditingTest, TheSettingChoosesTheSpeaker)
{
    struct Case
    {
        const char *name;
        qint64 value;
        // Empty means that no speaker may exist for this value.
        std::optional<SpeakMode> mode;
    };
    // The rows share one InteractEditing, so their order counts: the last 0 follows a live
    // sentence speaker and shows that it is dropped.
    const Case cases[] = {
        {"off", 0, std::nullopt},
        {"word by word", 1, SpeakMode::word},
        {"sentence by sentence", 2, SpeakMode::sentence},
        {"any other value is sentences", 7, SpeakMode::sentence},
        {"off again", 0, std::nullopt},
    };
    InteractEditing editing;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        speakSetting(c.value);
        editing.updateSpeaker();
        // Fatal on mismatch, because the mode check below dereferences the speaker.
        ASSERT_EQ(editing.speaker() != nullptr, c.mode.has_value());
        if (c.mode) {
            EXPECT_EQ(editing.speaker()->speakMode(), *c.mode);
        }
    }
}

TEST_F(InteractEditingTest, OnlyTheAuthorsInsertionsAreRead)
{
    struct Case
    {
        const char *name;
        TextEditingValue before;
        TextEditingValue after;
        ContentChangeCause cause;
        bool read;
    };
    const TextEditingValue empty(QString(), TextSelection::collapsed(0));
    const TextEditingValue typed(QStringLiteral("你好"), TextSelection::collapsed(2));
    // The first four rows make the same insertion and differ only in cause, so the cause alone
    // decides. In the style rows, 好 put in at 0 ahead of «b» is read, while inserted text that
    // itself begins with the markup is not.
    const Case cases[] = {
        {"typing", empty, typed, ContentChangeCause::user, true},
        {"undo", empty, typed, ContentChangeCause::history, false},
        {"tab change", empty, typed, ContentChangeCause::tabChange, false},
        {"program update", empty, typed, ContentChangeCause::systemUpdate, false},
        {"deleting", typed, empty, ContentChangeCause::user, false},
        {"typing before a style", TextEditingValue(QStringLiteral("«b»你‼"), TextSelection::collapsed(0)),
            TextEditingValue(QStringLiteral("好«b»你‼"), TextSelection::collapsed(1)),
            ContentChangeCause::user, true},
        {"style markup start", empty, TextEditingValue(QStringLiteral("«b»你‼"), TextSelection::collapsed(5)),
            ContentChangeCause::user, false},
    };
    speakSetting(1);
    InteractEditing editing;
    editing.updateSpeaker();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record->spoken.clear();
        editing.onTextEditingValueChanged(c.before, c.after, c.cause);
        // Lets queued work run before the check, so that silence is not just speech still pending.
        QCoreApplication::processEvents();
        EXPECT_EQ(!record->spoken.isEmpty(), c.read) << record->spoken.join(QLatin1Char('/')).toStdString();
    }
}

TEST_F(InteractEditingTest, TypingInTheOpenChapterIsReadAloud)
{
    speakSetting(2);
    ChapterSession *session = openChapter(createChapter(QStringLiteral("第一章"), QString(), 0));
    ASSERT_NE(session, nullptr);
    InputAreaCore *area = input(session);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(waitUntil([this] { return model->interactEditing().speaker() != nullptr; }));
    area->insertContent(QStringLiteral("今天很好"));
    // The full stop completes the sentence: two insertions must come out as one spoken string, not
    // two.
    area->insertContent(QStringLiteral("。"));
    ASSERT_TRUE(waitUntil([this] { return !record->spoken.isEmpty(); }));
    EXPECT_EQ(record->spoken, QStringList({QStringLiteral("今天很好。")}));

    // Turned off, the next change of settings drops the speaker.
    speakSetting(0);
    model->interactEditing().updateSpeaker();
    EXPECT_EQ(model->interactEditing().speaker(), nullptr);
    // A whole sentence, which mode 2 would have spoken; the count staying at 1 shows that nothing
    // reads it.
    area->insertContent(QStringLiteral("明天。"));
    QCoreApplication::processEvents();
    EXPECT_EQ(record->spoken.size(), 1);
}
