#pragma once

#include "desktop/page/home/bookshelf/vm/book_preview_page_vm.h"
#include "widget/page/base_state.h"

#include <QPointer>

class BookPreviewContentsView;
class NovelReader;
class NovelReaderPageTurn;
class QVariantAnimation;
class StableBtn;

// Reads a book the way a reader would, page by page in a phone-sized panel over the current screen,
// with a table of contents that slides up from the bottom.
class BookPreviewPage : public StateOf<BookPreviewPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/book_preview");
    static constexpr int animationMs = 300;
    static constexpr QSize readerSize {375, 640};

    explicit BookPreviewPage(QWidget *parent = nullptr);
    ~BookPreviewPage() override;

    // Opens the preview on the root navigator; completes when it closes.
    static QCoro::Task<> goTo(BookPreviewData data);

    NovelReader *reader() const { return _reader; }
    NovelReaderPageTurn *pageTurn() const { return _pageTurn; }
    StableBtn *contentsButton() const { return _contentsBtn; }
    BookPreviewContentsView *contents() const { return _contents; }
    bool contentsOpen() const { return _contentsOpen; }

    // Opens or closes the contents panel.
    void toggleMenu();
    // Closes the panel, then turns to the chapter once it has gone.
    void jumpTo(qint64 chapterId);

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void contentsLoaded();
    void placePanel(qreal shown);

    QWidget *_readerArea = nullptr;
    NovelReader *_reader = nullptr;
    NovelReaderPageTurn *_pageTurn = nullptr;
    QWidget *_veil = nullptr;
    BookPreviewContentsView *_contents = nullptr;
    StableBtn *_closeBtn = nullptr;
    StableBtn *_contentsBtn = nullptr;
    QVariantAnimation *_animation = nullptr;
    bool _contentsOpen = false;
};
