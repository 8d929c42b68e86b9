#pragma once

#include "module/editor/content_change_listener.h"

#include <memory>

class TextEditingSpeaker;

// The open book's listener on the editor ("editing"): reads typed text aloud while the setting
// "EditingSpeak" asks for it.
class InteractEditing : public ContentChangeListener
{
public:
    InteractEditing();
    ~InteractEditing() override;

    // The setting read again: a speaker in the chosen mode (the mode of one already there is set,
    // which stops its speech), or none when the setting is 0.
    void updateSpeaker();
    TextEditingSpeaker *speaker() const { return _speaker.get(); }

    void onAttach() override;
    void onDetach(bool removed) override;
    void onTextEditingValueChanged(const TextEditingValue &oldValue, const TextEditingValue &newValue,
        ContentChangeCause cause) override;

private:
    std::unique_ptr<TextEditingSpeaker> _speaker;
};
