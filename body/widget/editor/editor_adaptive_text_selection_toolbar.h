#pragma once

#include "editor_editable_text.h"

#include <QFrame>
#include <QPointer>

#include <functional>

struct ToolbarItem
{
    QString label;
    std::function<void()> action;
};

// What the selection toolbar offers for the field's selection: the field's commands, "删除", the four
// style toggles and the colour row, each acting through the selection-style operation.
class EditorAdaptiveTextSelectionToolbar : public QFrame
{
    Q_OBJECT

public:
    struct Content
    {
        QList<ToolbarItem> commands;
        bool colorRow = false;
        QString tickColor; // the colour word that shows the tick
    };

    // The field's own context-menu items: copy, cut, paste, select all, as available.
    static QList<ToolbarItem> fieldItems(EditorEditableText *field);
    static Content content(EditorEditableText *field, QList<ToolbarItem> items);

    EditorAdaptiveTextSelectionToolbar(EditorEditableText *field, const QPoint &aboveAnchor,
        const QPoint &belowAnchor, QWidget *parent = nullptr);

    const Content &shownContent() const { return _content; }
    // Runs the command with that label, as a tap on its button would.
    bool trigger(const QString &label);

private:
    QPointer<EditorEditableText> _field;
    Content _content;
};
