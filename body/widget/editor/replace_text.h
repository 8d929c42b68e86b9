#pragma once

#include "editor_editable_text.h"
#include "module/editor/replace_text_state.h"

#include <QScrollArea>
#include <QWidget>

// The panel of the whole-text search page: one chapter's content, read-only, with every occurrence of
// the search text highlighted; replace one, replace all and undo replacements one at a time.
class ReplaceText : public QWidget
{
    Q_OBJECT

public:
    ReplaceText(const QString &chapterContent, const QString &searchText, ReplaceTextHost *host,
        QWidget *parent = nullptr);

    ReplaceTextState *state() { return &_state; }
    EditorEditableText *field() { return _field; }
    // A rebuild with new values: a changed content replaces the text; a changed content or search
    // text searches again shortly after.
    void update(const QString &chapterContent, const QString &searchText);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void searchSoon();

    ReplaceTextState _state;
    QString _content;
    QString _searchText;
    QScrollArea *_scroll;
    EditorEditableText *_field;
    bool _shownOnce = false;
};
