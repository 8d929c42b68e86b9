#pragma once

#include <QPointer>
#include <QWidget>

class NovelReader;

// The reader's page: the current page drawn on the page colour; clicks on the left or right half,
// the arrow, Page Up, Page Down, Home and End keys turn pages; Escape asks to close.
class NovelReaderPageTurn : public QWidget
{
    Q_OBJECT

public:
    explicit NovelReaderPageTurn(NovelReader *reader, QWidget *parent = nullptr);

signals:
    void escapePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<NovelReader> _reader;
};
