/*
 * Checks what is read aloud while an author types, and when that reading stops or fails. A helper
 * turns a text with a caret mark and a typed piece into the values before and after the edit,
 * which are handed to the speaker as an input method would. The scripted engine's record then
 * shows what reached the engine, and the collected toasts show what the author was told. In word
 * mode the typed piece is read; in sentence mode a typed end mark makes the speaker walk back to
 * the previous break.
 */
#include "module/write/speech/text_editing_speaker.h"
#include "module/write/speech/tts_session.h"
#include "speech_fixture.h"
#include "testkit/case_name.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

struct TypingCase
{
    const char *name;
    SpeakMode mode;
    QString before; // the text with "|" at the caret
    QString typed;
    // Without a value, the edit must not reach the engine at all.
    std::optional<QString> spoken;
};

// The values of typing `typed` at the caret of `before`.
std::pair<TextEditingValue, TextEditingValue> typing(const QString &before, const QString &typed)
{
    // `before` must contain the bar; its index becomes the caret once the bar is removed.
    const int caret = int(before.indexOf(QLatin1Char('|')));
    QString text = before;
    text.remove(caret, 1);
    TextEditingValue oldValue(text, TextSelection::collapsed(caret));
    text.insert(caret, typed);
    // The caret ends up behind the typed piece: "前文|" with "你好" typed goes from caret 2 to caret
    // 4.
    TextEditingValue newValue(text, TextSelection::collapsed(caret + int(typed.size())));
    return {oldValue, newValue};
}

class TypingTest
    : public SpeechFixture
    , public testing::WithParamInterface<TypingCase>
{
};

} // namespace

TEST_P(TypingTest, SpeaksWhatTheModeAsksFor)
{
    const TypingCase &c = GetParam();
    // Lets the utterance end by itself on the next event turn, so no case leaves speech under way.
    record->autoComplete = true;
    TextEditingSpeaker speaker(c.mode);
    const auto [oldValue, newValue] = typing(c.before, c.typed);
    speaker.onInputValue(oldValue, newValue);
    // The engine's start is queued on the event loop, so one pass is needed before the results are
    // read.
    QCoreApplication::processEvents();
    if (c.spoken)
        EXPECT_EQ(record->spoken, QStringList({*c.spoken}));
    else
        EXPECT_TRUE(record->spoken.isEmpty()) << record->spoken.join(QLatin1Char('/')).toStdString();
    // An edit that is skipped is no failure, so it must stay silent towards the author too.
    EXPECT_TRUE(toasts.isEmpty());
}

// Commas and line breaks bound a sentence as full stops do. After "今天，" a typed "。" leaves nothing
// but the mark itself, so nothing is read, and "Yes, we go." gives " we go." with its leading
// space. An ellipsis can end a sentence but does not stop the walk back, hence "他说…走吧。" as a
// whole. When several characters are typed, the piece ends at the first mark among them: "好" plus
// "的，走" gives "好的，". The emoji case guards against cutting a surrogate pair in half.
INSTANTIATE_TEST_SUITE_P(Table, TypingTest,
    testing::Values(TypingCase {"word speaks the typed piece", SpeakMode::word, QStringLiteral("前文|"),
                        QStringLiteral("你好"), QStringLiteral("你好")},
        TypingCase {"word skips one break character", SpeakMode::word, QStringLiteral("你好|"),
            QStringLiteral("，"), std::nullopt},
        TypingCase {"word skips a typed line break", SpeakMode::word, QStringLiteral("你好|"),
            QStringLiteral("\n"), std::nullopt},
        TypingCase {"word speaks two break characters", SpeakMode::word, QStringLiteral("你好|"),
            QStringLiteral("？！"), QStringLiteral("？！")},
        TypingCase {"word speaks an ellipsis", SpeakMode::word, QStringLiteral("你好|"), QStringLiteral("…"),
            QStringLiteral("…")},
        TypingCase {"word speaks the clean text of markup", SpeakMode::word, QStringLiteral("|"),
            QStringLiteral("«b»重‼"), QStringLiteral("重")},
        TypingCase {"sentence from the text start", SpeakMode::sentence, QStringLiteral("今天很好|"),
            QStringLiteral("。"), QStringLiteral("今天很好。")},
        TypingCase {"sentence after a comma is empty", SpeakMode::sentence, QStringLiteral("今天，|"),
            QStringLiteral("。"), std::nullopt},
        TypingCase {"sentence after the previous one", SpeakMode::sentence, QStringLiteral("昨天。今天很好|"),
            QStringLiteral("！"), QStringLiteral("今天很好！")},
        TypingCase {"sentence needs an end mark", SpeakMode::sentence, QStringLiteral("今天|"),
            QStringLiteral("好"), std::nullopt},
        TypingCase {"sentence walks back over an ellipsis", SpeakMode::sentence,
            QStringLiteral("。他说…走吧|"), QStringLiteral("。"), QStringLiteral("他说…走吧。")},
        TypingCase {"sentence ends with an ellipsis", SpeakMode::sentence, QStringLiteral("。他说|"),
            QStringLiteral("…"), QStringLiteral("他说…")},
        TypingCase {"sentence stops at a line break", SpeakMode::sentence, QStringLiteral("第一行\n第二行|"),
            QStringLiteral("。"), QStringLiteral("第二行。")},
        TypingCase {"sentence is not ended by a line break", SpeakMode::sentence, QStringLiteral("第一行|"),
            QStringLiteral("\n"), std::nullopt},
        TypingCase {"sentence typed inside the text", SpeakMode::sentence, QStringLiteral("今天很好|明天"),
            QStringLiteral("。"), QStringLiteral("今天很好。")},
        TypingCase {"sentence ends at the first mark typed", SpeakMode::sentence, QStringLiteral("。好|"),
            QStringLiteral("的，走"), QStringLiteral("好的，")},
        TypingCase {"sentence with ascii marks", SpeakMode::sentence, QStringLiteral("Yes, we go|"),
            QStringLiteral("."), QStringLiteral(" we go.")},
        TypingCase {"sentence after emoji keeps the pair", SpeakMode::sentence, QStringLiteral("，😀好|"),
            QStringLiteral("！"), QStringLiteral("😀好！")}),
    testkit::CaseName());

TEST_F(SpeechFixture, FailuresAreShownToTheAuthor)
{
    struct Case
    {
        const char *name;
        bool chinese;
        QString typed;
        QString toast;
    };
    // "‼" counts as markup, so cleaning leaves an empty text and the session's refusal is shown.
    // The toast is the session's message behind a prefix naming the feature.
    const Case cases[] = {
        {"markup only", true, QStringLiteral("‼"), QStringLiteral("即时朗读：朗读文本不能为空")},
        {"no Chinese voice", false, QStringLiteral("你好"),
            QStringLiteral("即时朗读：未找到语音引擎，请重启墨岚或检查语音设置")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below ends on the first toast, so one left from the previous case would satisfy
        // it.
        toasts.clear();
        record->chinese = c.chinese;
        TextEditingSpeaker speaker(SpeakMode::word);
        const auto [oldValue, newValue] = typing(QStringLiteral("前|"), c.typed);
        speaker.onInputValue(oldValue, newValue);
        ASSERT_TRUE(waitUntil([this] { return !toasts.isEmpty(); }));
        EXPECT_EQ(toasts, QStringList({c.toast}));
    }
}

TEST_F(SpeechFixture, AModeChangeStopsTheSpeech)
{
    TextEditingSpeaker speaker(SpeakMode::word);
    const auto [oldValue, newValue] = typing(QStringLiteral("|"), QStringLiteral("很长的一段话"));
    speaker.onInputValue(oldValue, newValue);
    // `autoComplete` is off here, so the utterance stays under way until something stops it.
    ASSERT_TRUE(waitUntil([&speaker] { return speaker.isSpeaking(); }));
    speaker.setSpeakMode(SpeakMode::sentence);
    EXPECT_EQ(speaker.speakMode(), SpeakMode::sentence);
    // No event turn is run in between: the speaker must be silent as soon as the mode change
    // returns, before the engine's cancel notice arrives.
    EXPECT_FALSE(speaker.isSpeaking());
    EXPECT_EQ(record->stops, 1);
    // Without speech a mode change stops nothing.
    speaker.setSpeakMode(SpeakMode::word);
    EXPECT_EQ(record->stops, 1);
}
