/*
 * Turns an edit into something to read: the caret positions cut out the typed text, a static rule
 * picks what to say in the current mode, and a detached task cleans and speaks it. Nobody awaits
 * that task, so an AppException from it ends as a toast. Positions from the old selection are
 * applied to the new text, which may be shorter, hence the clamping.
 */
#include "text_editing_speaker.h"

#include "module/editor/editor_markup.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QPointer>

#include <algorithm>

TextEditingSpeaker::TextEditingSpeaker(SpeakMode mode, QObject *parent)
    : GeneralTextSpeaker(parent)
    , _mode(mode)
{ }

const QStringList &TextEditingSpeaker::breakCharacters()
{
    static const QStringList characters {QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("？"),
        QStringLiteral("！"), QStringLiteral("、"), QStringLiteral("\n"), QStringLiteral(","),
        QStringLiteral("."), QStringLiteral("?"), QStringLiteral("!")};
    return characters;
}

const QRegularExpression &TextEditingSpeaker::sentenceEndRegExp()
{
    // Not the same set as the break characters: the ellipsis ends a sentence only here, while a
    // newline is only a break, so it bounds a sentence without setting off the reading.
    static const QRegularExpression expression(QStringLiteral("[，。？！、,.?!…]"));
    return expression;
}

void TextEditingSpeaker::setSpeakMode(SpeakMode mode)
{
    _mode = mode;
    if (isSpeaking())
        detachLogged(stop(), QStringLiteral("TextEditingSpeaker.setSpeakMode"));
}

void TextEditingSpeaker::onInputValue(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    const int start = std::clamp(oldValue.selection.start(), 0, int(newValue.text.size()));
    // The start is the lower bound, so a deletion gives an empty piece and not a negative length.
    // Old caret 2 and new caret 5 in "abcde" give "cde".
    const int end = std::clamp(newValue.selection.end(), start, int(newValue.text.size()));
    onInputText(newValue.text.mid(start, end - start), oldValue, newValue);
}

std::optional<QString> TextEditingSpeaker::textToSpeak(
    SpeakMode mode, const QString &typed, const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    if (mode == SpeakMode::word) {
        // Only a lone break character is skipped; a longer piece is read whole, punctuation
        // included.
        if (typed.size() == 1 && breakCharacters().contains(typed))
            return std::nullopt;
        return typed;
    }
    const QRegularExpressionMatch match = sentenceEndRegExp().match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    const QString &text = newValue.text;
    const int s = std::clamp(oldValue.selection.start(), 0, int(text.size()));
    // The position of the first end mark in the new text, which holds only if the typed piece
    // stands at the old caret.
    const int end = s + int(match.capturedStart());
    if (end >= text.size())
        return std::nullopt;
    // Walks back to just after the previous break. Typing "!" at 9 to get "Hi. Go on!" stops at 3,
    // behind the full stop, and gives " Go on!" with its mark.
    int c = s;
    while (c > 0 && !breakCharacters().contains(QString(text.at(c - 1))))
        --c;
    // Nothing stands between two marks, as when "!" follows "?", so there is nothing to read.
    if (c >= end)
        return std::nullopt;
    return text.mid(c, end - c + 1);
}

void TextEditingSpeaker::onInputText(
    const QString &typed, const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    const std::optional<QString> text = textToSpeak(_mode, typed, oldValue, newValue);
    if (text)
        detachLogged(_speakSentence(*text), QStringLiteral("TextEditingSpeaker.speak"));
}

void TextEditingSpeaker::onError(const QString &message)
{
    Toasts::showFail(errorPrefix + message);
}

QCoro::Task<void> TextEditingSpeaker::_speakSentence(QString text)
{
    // The speaker may be destroyed while the speech is awaited; the error is shown only if it
    // still exists.
    QPointer<TextEditingSpeaker> self(this);
    std::optional<QString> failure;
    try {
        auto speaking = speak(EditorMarkup::cleanContent(text));
        co_await std::move(speaking);
    } catch (const AppException &error) {
        failure = error.message();
    }
    if (self && failure)
        self->onError(*failure);
}
