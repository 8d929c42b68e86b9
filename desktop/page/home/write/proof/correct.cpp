/*
 * Forwards the editor's text to one callback: on a change together with whether an edit caused it,
 * on gaining focus as the current text, marked as no edit.
 */
#include "desktop/page/home/write/proof/correct.h"

#include "util/app_exception.h"

Correct::Correct(Callback callback)
    : ContentChangeListener(QStringLiteral("correct"))
    , _callback(std::move(callback))
{ }

void Correct::onContentChanged(const QString &content, ContentChangeCause cause)
{
    if (_callback)
        _callback(content, isEditCause(cause));
}

void Correct::onFocusChange()
{
    if (!focused() || !_callback)
        return;
    try {
        _callback(editorContent(), false);
    } catch (const AppException &) {
        // No field is active: there is no text to follow.
    }
}
