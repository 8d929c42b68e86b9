#pragma once

#include "module/editor/content_change_listener.h"

#include <functional>

// The proof-reading panel's content listener ("correct"): every change of the text goes to the
// panel with whether it edits the article (typing, undo, redo) or replaces it (another chapter, an
// update from elsewhere).
class Correct : public ContentChangeListener
{
public:
    using Callback = std::function<void(const QString &text, bool modifiesArticle)>;

    explicit Correct(Callback callback);

    void onContentChanged(const QString &content, ContentChangeCause cause) override;
    void onFocusChange() override;

private:
    Callback _callback;
};
