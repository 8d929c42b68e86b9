#pragma once

#include "general_text_speaker.h"
#include "module/editor/text_editing_value.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

enum class SpeakMode { word, sentence };

// Reads aloud while the author types: every typed piece, or every sentence the typing finished.
class TextEditingSpeaker : public GeneralTextSpeaker
{
    Q_OBJECT

public:
    static inline const QString errorPrefix = QStringLiteral("即时朗读：");

    explicit TextEditingSpeaker(SpeakMode mode, QObject *parent = nullptr);

    static const QStringList &breakCharacters();
    static const QRegularExpression &sentenceEndRegExp();

    SpeakMode speakMode() const { return _mode; }
    // A new mode stops the speech under way.
    void setSpeakMode(SpeakMode mode);
    // The text typed between the old caret start and the new caret end.
    void onInputValue(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    void onInputText(
        const QString &typed, const TextEditingValue &oldValue, const TextEditingValue &newValue);
    void onError(const QString &message);

    // What typing `typed` at the old caret gives to speak in the mode; none when nothing.
    static std::optional<QString> textToSpeak(SpeakMode mode, const QString &typed,
        const TextEditingValue &oldValue, const TextEditingValue &newValue);

private:
    QCoro::Task<void> _speakSentence(QString text);

    SpeakMode _mode;
};
