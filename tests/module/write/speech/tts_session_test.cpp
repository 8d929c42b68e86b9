/*
 * Checks how sessions share the one speech engine and how long texts are cut into pieces. A
 * session hands the engine at most 3000 characters, waits for the completion and sends the next
 * piece; its task ends once the last piece has started, not when it has been heard. The engine
 * belongs to the session that spoke last and lives until the last session is gone. The tests start
 * a speech as a coroutine, move the engine on by hand, and read the shared record to see what
 * arrived.
 */
#include "module/write/speech/tts_session.h"
#include "speech_fixture.h"
#include "util/app_exception.h"

#include <QCoreApplication>

#include <optional>

#include <gtest/gtest.h>

namespace {

class TtsSessionTest : public SpeechFixture
{
protected:
    // Starts the speech; the task's end is reported in `ended`, its failure in `failure`.
    void start(TtsSession &session, QString text)
    {
        // The lambda captures nothing and takes what it needs as parameters, because those are
        // kept in the coroutine frame while the closure itself dies at the end of this statement.
        // The session is touched just for the call to speak, so a test may delete it while the
        // task waits.
        detachable = [](TtsSession &s, QString t, bool &ended,
                         std::optional<QString> &failure) -> QCoro::Task<void> {
            try {
                auto speaking = s.speak(std::move(t));
                co_await std::move(speaking);
            } catch (const AppException &error) {
                failure = error.message();
            }
            // Reached after a failure as well, so a waiting test must look at `failure` to tell
            // the two ends apart.
            ended = true;
        }(session, std::move(text), ended, failure);
    }

    // Lets the engine finish each piece as it arrives until `count` pieces were spoken.
    void speakPieces(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The count includes pieces spoken earlier, so the record must be empty when the
            // speech starts.
            ASSERT_TRUE(waitUntil([this, i] { return record->spoken.size() > i; })) << "piece " << i;
            engine()->complete();
        }
    }

    std::optional<QCoro::Task<void>> detachable;
    bool ended = false;
    std::optional<QString> failure;
};

} // namespace

TEST_F(TtsSessionTest, LongTextsAreSpokenPieceByPiece)
{
    struct Case
    {
        const char *name;
        qsizetype length;
        QList<qsizetype> pieces;
    };
    // The cases sit on both sides of the limit, where an empty extra piece or a lost last
    // character would show.
    const Case cases[] = {
        {"one character", 1, {1}},
        {"exactly the capacity", 3000, {3000}},
        {"one more than the capacity", 3001, {3000, 1}},
        {"two capacities and one", 6001, {3000, 3000, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record and the flag belong to the fixture and outlast a case, so they are reset
        // before the next speech.
        record->spoken.clear();
        ended = false;
        auto session = TTSUtil::getInstance().createSession();
        QString text;
        // Neighbouring characters differ, running through seven in turn, so that the joined pieces
        // reveal a swapped, repeated or missing part.
        for (qsizetype i = 0; i < c.length; ++i)
            text.append(QChar(u'字' + int(i % 7)));
        start(*session, text);
        // The last piece is not completed by the test, since the task ends without that: 6001
        // characters make three pieces and need two completions.
        speakPieces(int(c.pieces.size()) - 1);
        ASSERT_TRUE(waitUntil([this] { return ended; }));
        EXPECT_FALSE(failure.has_value());
        ASSERT_EQ(record->spoken.size(), c.pieces.size());
        for (qsizetype i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(record->spoken[i].size(), c.pieces[i]);
        EXPECT_EQ(record->spoken.join(QString()), text);
    }
}

TEST_F(TtsSessionTest, AMillionCharactersStopAtOnce)
{
    auto session = TTSUtil::getInstance().createSession();
    // This would take 334 pieces, 333 full ones and a last one of 1000. Stopping in the third must
    // drop the remaining 331.
    start(*session, QString(1000000, QChar(u'雨')));
    speakPieces(2);
    ASSERT_TRUE(waitUntil([this, &session] { return record->spoken.size() == 3 && session->isSpeaking(); }));
    waitFor(session->stop());
    ASSERT_TRUE(waitUntil([this] { return ended; }));
    // A stop by the user is an ordinary end of the task, not an exception.
    EXPECT_FALSE(failure.has_value());
    EXPECT_EQ(record->stops, 1);
    EXPECT_EQ(record->spoken.size(), 3);
    EXPECT_FALSE(session->isSpeaking());
}

TEST_F(TtsSessionTest, EndsOfALongSpeechAreQuiet)
{
    struct Case
    {
        const char *name;
        std::function<void(ScriptedSpeechEngine &, std::unique_ptr<TtsSession> &)> end;
        bool engineKept;
    };
    // `engineKept` is false where the case ends the sole session, since the engine goes with it.
    // An engine error leaves the session, and so the engine, in place.
    const Case cases[] = {
        {"engine error", [](ScriptedSpeechEngine &e, auto &) { e.fail(QStringLiteral("device lost")); },
            true},
        {"session destroyed", [](ScriptedSpeechEngine &, auto &s) { waitFor(s->destroy()); }, false},
        {"session deleted", [](ScriptedSpeechEngine &, auto &s) { s.reset(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record->spoken.clear();
        ended = false;
        auto session = TTSUtil::getInstance().createSession();
        // 7000 characters make three pieces, so the speech is still waiting for the first
        // completion when it is ended.
        start(*session, QString(7000, QChar(u'风')));
        ASSERT_TRUE(waitUntil([&session] { return session && session->isSpeaking(); }));
        c.end(*engine(), session);
        ASSERT_TRUE(waitUntil([this] { return ended; }));
        EXPECT_FALSE(failure.has_value());
        // However the speech ended, the second piece must not be sent.
        EXPECT_EQ(record->spoken.size(), 1);
        EXPECT_EQ(record->alive, c.engineKept);
        EXPECT_TRUE(toasts.isEmpty());
        // Ends the session the engine error left behind; for the deleted one this does nothing.
        session.reset();
        EXPECT_FALSE(record->alive);
    }
}

// A session asked to speak again while a long speech waits between pieces ends the first quietly
// and reads the second.
TEST_F(TtsSessionTest, ASecondSpeechOnTheSessionEndsTheFirstQuietly)
{
    auto session = TTSUtil::getInstance().createSession();
    start(*session, QString(7000, QChar(u'风')));
    ASSERT_TRUE(waitUntil([&session] { return session->isSpeaking(); }));
    // The call runs up to its first wait at once, so the first speech is already being ended
    // before the task is awaited.
    auto second = session->speak(QString(3500, QChar(u'云')));
    ASSERT_TRUE(waitUntil([this] { return ended; }));
    EXPECT_FALSE(failure.has_value());
    // The record now holds the first speech's opening piece and the second's; the rest of the
    // first speech never appears.
    ASSERT_TRUE(waitUntil([this] { return record->spoken.size() == 2; }));
    EXPECT_EQ(record->spoken[1], QString(3000, QChar(u'云')));
    engine()->complete();
    ASSERT_TRUE(waitUntil([this] { return record->spoken.size() == 3; }));
    EXPECT_EQ(record->spoken[2], QString(500, QChar(u'云')));
    // The piece of 500 is the last one, so the task ends without another completion.
    waitFor(std::move(second));
}

TEST_F(TtsSessionTest, RefusalsCarryTheAuthorsMessage)
{
    struct Case
    {
        const char *name;
        QString text;
        bool chinese;
        int answer;
        QString message;
    };
    // An empty text is refused before the engine is asked, and an engine answer other than 1
    // becomes a message for the author. The text of 3001 shows that splitting does not hide a
    // refusal.
    const Case cases[] = {
        {"empty text", QString(), true, 1, QStringLiteral("朗读文本不能为空")},
        {"no Chinese voice", QStringLiteral("你好"), false, 1,
            QStringLiteral("未找到语音引擎，请重启墨岚或检查语音设置")},
        {"engine refuses", QStringLiteral("你好"), true, 0, QStringLiteral("朗读失败，请检查语音设置")},
        {"long text without Chinese voice", QString(3001, QChar(u'好')), false, 1,
            QStringLiteral("未找到语音引擎，请重启墨岚或检查语音设置")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The engine reads these values from the record on each call, so they must be set before
        // speaking.
        record->chinese = c.chinese;
        record->answer = c.answer;
        auto session = TTSUtil::getInstance().createSession();
        try {
            waitFor(session->speak(c.text));
            ADD_FAILURE() << "no failure";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // A refused speech must not leave the session marked as speaking.
        EXPECT_FALSE(session->isSpeaking());
    }
}

TEST_F(TtsSessionTest, ASecondSessionTakesTheEngineOver)
{
    auto first = TTSUtil::getInstance().createSession();
    auto second = TTSUtil::getInstance().createSession();
    start(*first, QString(3500, QChar(u'甲')));
    ASSERT_TRUE(waitUntil([&first] { return first->isSpeaking(); }));
    EXPECT_EQ(record->voices.size(), 1);

    // The first long speech ends quietly when the second session speaks.
    auto secondSpeech = second->speak(QString(3500, QChar(u'乙')));
    // These checks run without an event turn in between: taking over stops the engine and ends the
    // first task inside the call to speak.
    EXPECT_EQ(record->stops, 1);
    EXPECT_FALSE(first->isSpeaking());
    EXPECT_TRUE(ended);
    EXPECT_FALSE(failure.has_value());
    EXPECT_EQ(TTSUtil::getInstance().current(), second.get());
    // Voice and language are set again on a takeover, because the engine may still hold the other
    // session's settings.
    ASSERT_EQ(record->voices.size(), 2);
    EXPECT_EQ(record->languages, QStringList({QStringLiteral("zh-CN"), QStringLiteral("zh-CN")}));
    EXPECT_DOUBLE_EQ(record->voices[1].rate, 0.6);
    EXPECT_DOUBLE_EQ(record->voices[1].pitch, 1.0);
    EXPECT_DOUBLE_EQ(record->voices[1].volume, 1.0);

    // The engine's late notice of that stop leaves the second speech going on to its next piece.
    ASSERT_TRUE(waitUntil([&second] { return second->isSpeaking(); }));
    // Had the late cancel notice been taken for the second speech, its task would have ended here
    // and the remaining 500 characters would be missing.
    engine()->complete();
    waitFor(std::move(secondSpeech));
    // One piece of the first speech plus 3000 and 500 of the second.
    ASSERT_EQ(record->spoken.size(), 3);
    EXPECT_EQ(record->spoken[2], QString(500, QChar(u'乙')));

    // Only the current session reaches the engine.
    waitFor(first->stop());
    first->pause();
    EXPECT_EQ(record->stops, 1);
    EXPECT_EQ(record->pauses, 0);
    second->pause();
    second->resume();
    EXPECT_EQ(record->pauses, 1);
    EXPECT_EQ(record->resumes, 1);
    // Speaking again in the current session sets no voice again.
    waitFor(second->speak(QStringLiteral("再说")));
    EXPECT_EQ(record->voices.size(), 2);
}

TEST_F(TtsSessionTest, TheEngineLivesWhileSessionsDo)
{
    auto first = TTSUtil::getInstance().createSession();
    auto second = TTSUtil::getInstance().createSession();
    // Creating sessions makes no engine by itself, and no event turn has passed yet; the speech
    // below needs one and makes it.
    EXPECT_FALSE(TTSUtil::getInstance().hasEngine());
    waitFor(first->speak(QStringLiteral("一")));
    EXPECT_TRUE(record->alive);
    waitFor(first->destroy());
    EXPECT_TRUE(record->alive);
    // The destroyed session was the current one. The engine stays for the second session, which
    // has not spoken, so nobody is current.
    EXPECT_EQ(TTSUtil::getInstance().current(), nullptr);
    // Destroying twice changes nothing.
    waitFor(first->destroy());
    EXPECT_EQ(TTSUtil::getInstance().sessionCount(), 1);
    // Deleting a session counts as leaving, just as destroy does, and the last one to leave takes
    // the engine along.
    second.reset();
    EXPECT_FALSE(record->alive);
    EXPECT_EQ(TTSUtil::getInstance().sessionCount(), 0);

    // After the engine was dropped, a new session can bring up another.
    auto third = TTSUtil::getInstance().createSession();
    waitFor(third->speak(QStringLiteral("三")));
    EXPECT_TRUE(record->alive);
}

TEST_F(TtsSessionTest, StopWithoutChineseVoiceEndsTheSessionDirectly)
{
    auto session = TTSUtil::getInstance().createSession();
    start(*session, QString(4000, QChar(u'云')));
    ASSERT_TRUE(waitUntil([&session] { return session->isSpeaking(); }));
    // The voice went away while speaking: stopping cannot go through the engine.
    record->chinese = false;
    waitFor(session->stop());
    // The task waiting for the next piece has to be released by the session itself, since no
    // cancel notice will come from an engine that was not stopped.
    EXPECT_EQ(record->stops, 0);
    EXPECT_FALSE(session->isSpeaking());
    EXPECT_TRUE(ended);
}

TEST_F(TtsSessionTest, TheEngineIsMadeOnceWhenTheUiThreadIsIdleNotAtTheFirstSpeech)
{
    int made = 0;
    // Replaces the fixture's factory with one that counts, while its engines still write to the
    // same record.
    TTSUtil::getInstance().setEngineFactory([r = record, &made] {
        ++made;
        return std::make_unique<ScriptedSpeechEngine>(r);
    });
    auto first = TTSUtil::getInstance().createSession();
    auto second = TTSUtil::getInstance().createSession();
    EXPECT_EQ(made, 0) << "made while the session was being created";
    // Creation is queued on the event loop, so this pass makes the engine, once for both sessions.
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(TTSUtil::getInstance().hasEngine());
    waitFor(first->speak(QStringLiteral("一")));
    waitFor(second->speak(QStringLiteral("二")));
    EXPECT_EQ(made, 1) << "speaking made another engine";
    first.reset();
    second.reset();
    EXPECT_FALSE(record->alive);

    // A session gone before the idle moment leaves no engine behind.
    auto brief = TTSUtil::getInstance().createSession();
    brief.reset();
    // The queued creation gets its turn here but finds no session left, so the count stays at 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(TTSUtil::getInstance().hasEngine());
}
