#pragma once

#include "module/book/reader/text_page.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class NovelReader;

// The reader's page: the current page of the reader's pages drawn on the page colour; clicks on the
// left or right half, the arrow, Page Up and Page Down keys turn pages, Home and End go to the first
// and the last chapter; Escape asks to close.
class NovelReaderPageTurn : public QWidget
{
    Q_OBJECT

public:
    explicit NovelReaderPageTurn(NovelReader *reader, QWidget *parent = nullptr);

    // Shows the reader's first pages once they are laid out.
    QCoro::Task<> start();
    // The page shown, or none (a book without chapters, or before start).
    const TextPage *currentPage() const;
    QCoro::Task<> nextPage();
    QCoro::Task<> previousPage();

signals:
    void escapePressed();
    void pageShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Pages handed over by a jump or the start: the first page of the reader's chapter shows.
    void showPages(QList<TextPage> pages);
    void shown();

    QPointer<NovelReader> _reader;
    QList<TextPage> _pages;
    int _index = -1;
    bool _turning = false;
};
