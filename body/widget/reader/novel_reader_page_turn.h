#pragma once

#include "module/book/reader/text_page.h"
#include "widget/display/themed_text.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class NovelReader;
class PageTurnEffectWithTextPage;

// The book preview's pages stacked on one another: the first entry lies on top, pages already turned
// have the value 0. Turns by key, by a tap on the left or right half, or by a horizontal drag; keeps
// at most 20 pages around the current one and fetches more in small batches. The reader outlives the
// view; its page-list handler checks that the view still exists.
class NovelReaderPageTurn : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxPages = 20;

    // The pages lie on the colour `background` answers at each paint.
    NovelReaderPageTurn(NovelReader *reader, ThemeColour background, QWidget *parent = nullptr);

    // The page shown, or none while loading or for a book without chapters.
    std::optional<TextPage> currentPage() const;
    int currentIndex() const { return _index; }
    QList<TextPage> pages() const;
    // The two lines shown instead of pages (loading, empty book), or empty when pages are shown.
    QStringList placeholder() const;

    void nextPage();
    void prevPage();

signals:
    // Escape: the page showing the view closes.
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { none, forward, backward };

    void updatePages(QList<TextPage> pages);
    void appendPages(QList<TextPage> pages);
    void prependPages(QList<TextPage> pages);
    void restack();
    PageTurnEffectWithTextPage *makeView(const TextPage &page, double value);
    bool isFirstOfBook(const TextPage &page) const;
    void endDrag();

    NovelReader *_reader;
    std::function<QColor()> _background;
    QList<PageTurnEffectWithTextPage *> _views; // the pages, their painted views and controllers
    int _index = -1;
    bool _loaded = false;
    bool _handlerSet = false;
    int _generation = 0; // a newer page list makes earlier fetches stale
    Drag _drag = Drag::none;
    std::optional<QPointF> _press;
    bool _moved = false;
};
