#pragma once

#include "widget/scaffold/window_caption.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

// A page with an optional title bar and, over the top of its body, the window caption (while the
// window-chrome flag is on).
class PageScaffold : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QWidget *titleBar = nullptr;
        std::optional<QColor> backgroundColor;
        bool showCaption = false;
        bool hideCaptionButtons = false;
        int captionLeft = 0;
        int captionHeight = 32;
    };

    PageScaffold(QWidget *pageBody, Options options, QWidget *parent = nullptr);

    WindowCaption *caption() const { return _caption; }
    QWidget *pageBody() const { return _body; }
    void setBackgroundColor(std::optional<QColor> color);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateCaption();

    QWidget *_body;
    Options _options;
    QPointer<WindowCaption> _caption;
};
