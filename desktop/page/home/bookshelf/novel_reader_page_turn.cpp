#include "novel_reader_page_turn.h"

#include "desktop/page/home/bookshelf/novel_reader.h"
#include "tool/theme/themes.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

NovelReaderPageTurn::NovelReaderPageTurn(NovelReader *reader, QWidget *parent)
    : QWidget(parent)
    , _reader(reader)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(reader, &NovelReader::pageChanged, this, qOverload<>(&QWidget::update));
}

void NovelReaderPageTurn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_reader)
        _reader->setPageSize(QSizeF(size()));
}

void NovelReaderPageTurn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themes::colorDialogBackground());
    if (!_reader)
        return;
    const auto chapter = _reader->getCurrentChapter();
    if (!chapter)
        return;
    const NovelReader::Style &style = _reader->style();
    const qreal textWidth = width() - 2 * style.margin;
    painter.setPen(themes::colorTextDisable());
    painter.setFont(style.small);
    painter.drawText(
        QRectF(style.margin, style.margin, textWidth, 20), Qt::AlignLeft | Qt::AlignTop, chapter->title);
    painter.drawText(QRectF(style.margin, height() - style.margin - 20, textWidth, 20),
        Qt::AlignRight | Qt::AlignBottom,
        QStringLiteral("%1/%2")
            .arg(_reader->pageIndex() + 1)
            .arg(_reader->pageCount(_reader->chapterIndex())));
    painter.setPen(themes::colorText());
    for (const NovelReader::Line &line : _reader->currentPage()) {
        painter.setFont(line.title ? style.title : style.body);
        painter.drawText(QPointF(style.margin, line.y + QFontMetricsF(painter.font()).ascent()), line.text);
    }
}

void NovelReaderPageTurn::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_reader || event->button() != Qt::LeftButton)
        return;
    if (event->position().x() < width() / 2.0)
        _reader->previousPage();
    else
        _reader->nextPage();
}

void NovelReaderPageTurn::keyPressEvent(QKeyEvent *event)
{
    if (!_reader)
        return;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        _reader->previousPage();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        _reader->nextPage();
        break;
    case Qt::Key_Home:
        _reader->firstPage();
        break;
    case Qt::Key_End:
        _reader->lastPage();
        break;
    case Qt::Key_Escape:
        emit escapePressed();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
