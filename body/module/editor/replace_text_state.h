#pragma once

#include "editor_editable_text_state.h"

#include <QColor>
#include <QList>
#include <QObject>

#include <memory>

// A located text of the replace panel: an occurrence of the search text or a text a replacement put in.
struct TextBlock
{
    QString word;
    int start = 0;
    int end = 0;
    bool replaced = false;

    void setStart(int s) { start = s; }
    void setEnd(int e) { end = e; }
};

using TextBlockPtr = std::shared_ptr<TextBlock>;

// The page that hosts the panel.
class ReplaceTextHost
{
public:
    virtual ~ReplaceTextHost() = default;
    virtual void onSearchInfo(
        bool hasPrev, bool hasNext, int index, int count, bool canUndo, bool canReplace, bool canReplaceAll)
        = 0;
    virtual void onContentChange(const QString &content) = 0;
};

// Search and replace over a copy of one chapter's content: every occurrence is a highlight of the
// panel's read-only field; replacements can be undone one at a time.
class ReplaceTextState : public QObject
{
    Q_OBJECT

public:
    ReplaceTextState(QString chapterContent, ReplaceTextHost *host,
        QColor warnColor = QColor(0xFF, 0xB4, 0x00), QColor primaryColor = QColor(0x45, 0xD1, 0x93),
        QObject *parent = nullptr);

    EditorEditableTextState *field() { return &_field; }

    // Registers the focus listener; the panel calls it once when first shown.
    void attach();
    void search(const QString &text);
    QList<TextBlockPtr> find(const QString &text, const QString &content) const;
    QString getContent() const { return _field.value().text; }
    void setChapterContent(const QString &content);
    void next();
    void prev();
    void replace(const QString &text);
    void replaceAll(const QString &text);
    void repeal();

    const QList<TextBlockPtr> &searchBlocks() const { return _searchBlocks; }
    const QList<TextBlockPtr> &replaceBlocks() const { return _replaceBlocks; }

signals:
    void scrollToTopRequested();

private:
    void highlight();
    void refreshHighlight(std::function<void()> visit = {});
    void onMagicChange(const MagicPtr &magic);
    TextBlockPtr focusedBlock() const;
    void removeSpan(const TextBlockPtr &block) { _spans.removeOne(block); }
    void setContentKeepingSelection(const QString &content);

    EditorEditableTextState _field;
    SimpleFormatterConfig _formatterConfig;
    ReplaceTextHost *_host;
    HighlightStyle _searchStyle;
    HighlightStyle _searchFocusStyle;
    HighlightStyle _replaceStyle;
    HighlightStyle _replaceFocusStyle;
    QString _searchText;
    QList<TextBlockPtr> _searchBlocks;
    QList<TextBlockPtr> _replaceBlocks;
    QList<TextBlockPtr> _spans;
};
