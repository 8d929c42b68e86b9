/*
 * Attaching makes a speaker if the setting asks for one, detaching drops it, and each text change
 * in between is filtered by its cause and by the character at the old selection's start before the
 * speaker hears it.
 */
#include "interact_editing.h"

#include "module/editor/editor_markup.h"
#include "module/write/speech/text_editing_speaker.h"
#include "module/write/write_setting.h"

InteractEditing::InteractEditing()
    : ContentChangeListener(QStringLiteral("editing"))
{ }

// Defined here because the header only forward-declares TextEditingSpeaker, and unique_ptr needs
// the complete type to delete it.
InteractEditing::~InteractEditing() = default;

void InteractEditing::updateSpeaker()
{
    const qint64 value = WriteSetting::editingSpeak();
    if (value == 0) {
        _speaker.reset();
        return;
    }
    const SpeakMode mode = value == 1 ? SpeakMode::word : SpeakMode::sentence;
    if (_speaker)
        _speaker->setSpeakMode(mode);
    else
        _speaker = std::make_unique<TextEditingSpeaker>(mode);
}

void InteractEditing::onAttach()
{
    updateSpeaker();
}

void InteractEditing::onDetach(bool removed)
{
    // The speaker's session ends with it; the next attach makes a new one.
    _speaker.reset();
}

void InteractEditing::onTextEditingValueChanged(
    const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause)
{
    if (cause == ContentChangeCause::history || cause == ContentChangeCause::tabChange)
        return;
    // With the caret at 5, typing one character moves it to 6 and the character at 5 is the new
    // one. A deletion leaves the new end at or before the old start and is not read.
    const int start = oldValue.selection.start();
    if (start < 0 || start >= newValue.selection.end() || start >= newValue.text.size())
        return;
    const QChar at = newValue.text.at(start);
    if (at == EditorMarkup::kOpen || at == EditorMarkup::kEnd)
        return;
    if (cause == ContentChangeCause::user && _speaker)
        _speaker->onInputValue(oldValue, newValue);
}
