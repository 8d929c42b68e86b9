#pragma once

#include "content_change_cause.h"
#include "editor_editable_text_state.h"

#include <QString>

class EditorContentChanger;

// What the content listeners reach through the changer: the active content field.
class ContentHost
{
public:
    virtual ~ContentHost() = default;
    // The active field's state; raises when no session or field is active.
    virtual EditorEditableTextState *magicController() = 0;
};

// A tool that follows the text of the active field as it changes.
class ContentChangeListener
{
public:
    explicit ContentChangeListener(QString name)
        : _name(std::move(name))
    { }
    virtual ~ContentChangeListener() = default;

    const QString &name() const { return _name; }
    bool focused() const { return _focused; }
    void setFocused(bool focused) { _focused = focused; }
    EditorContentChanger *changer() const { return _changer; }
    void setChanger(EditorContentChanger *changer) { _changer = changer; }

    // Same object, or the same kind with the same name.
    bool equals(const ContentChangeListener &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && _name == other._name);
    }

    virtual void onAttach() { }
    virtual void onDetach(bool removed) { }
    virtual void onFocusChange() { }
    virtual void onTextEditingValueChanged(
        const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause)
    {
        onSourceChanged(newValue.text, cause);
    }
    virtual void onSourceChanged(const QString &source, ContentChangeCause cause)
    {
        onContentChanged(editorCleanContent(source), cause);
    }
    virtual void onContentChanged(const QString &content, ContentChangeCause cause) { }

protected:
    // Valid only while the changer is bound to a host with an active field; raise otherwise.
    EditorEditableTextState *magicController() const;
    QString editorSource() const { return magicController()->value().text; }
    QString editorContent() const { return editorCleanContent(editorSource()); }

private:
    QString _name;
    bool _focused = false;
    EditorContentChanger *_changer = nullptr;
};
