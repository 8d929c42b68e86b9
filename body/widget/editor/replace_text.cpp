/*
 * Shows a chapter in a scrollable field and leaves searching to the ReplaceTextState that owns the
 * field's text. The first showing attaches the state and then runs the first search; later changes
 * come through update(), which replaces the text before it schedules another search.
 */
#include "replace_text.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

ReplaceText::ReplaceText(
    const QString &chapterContent, const QString &searchText, ReplaceTextHost *host, QWidget *parent)
    : QWidget(parent)
    , _state(chapterContent, host)
    , _content(chapterContent)
    , _searchText(searchText)
{
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _field = new EditorEditableText(_state.field());
    _field->setLineHeightFactor(1.8);
    _field->setPadding(QMargins(24, 8, 24, 8));
    // The field was created without a parent; the scroll area takes ownership here.
    _scroll->setWidget(_field);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);
    connect(&_state, &ReplaceTextState::scrollToTopRequested, this,
        [this] { _scroll->verticalScrollBar()->setValue(0); });
    connect(_field, &EditorEditableText::revealRequested, this, [this](const QRectF &r) {
        _scroll->ensureVisible(int(r.center().x()), int(r.center().y()), 20, 20 + int(r.height() / 2));
    });
}

void ReplaceText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_shownOnce)
        return;
    _shownOnce = true;
    QTimer::singleShot(20, this, [this] {
        if (!isVisible())
            return;
        _state.attach();
        _state.search(_searchText);
    });
}

void ReplaceText::update(const QString &chapterContent, const QString &searchText)
{
    // Both comparisons must come before the stored values are overwritten.
    const bool contentChanged = chapterContent != _content;
    const bool searchChanged = searchText != _searchText;
    _content = chapterContent;
    _searchText = searchText;
    if (contentChanged)
        _state.setChapterContent(chapterContent);
    if (contentChanged || searchChanged)
        searchSoon();
}

// The search text is read when the timer fires, so several quick updates all search for the latest
// one. A panel hidden by then is skipped.
void ReplaceText::searchSoon()
{
    QTimer::singleShot(20, this, [this] {
        if (isVisible())
            _state.search(_searchText);
    });
}
