/*
 * Stacks an optional title bar and the page body in a layout and lays the window caption over them
 * as a child outside that layout. updateCaption creates or deletes the caption as the chrome flag
 * changes, and resizeEvent keeps it fitted to the page width.
 */
#include "widget/scaffold/page_scaffold.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/scaffold/window_caption.h"
#include "widget/scaffold/window_chrome.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

PageScaffold::PageScaffold(QWidget *pageBody, Options options, QWidget *parent)
    : QWidget(parent)
    , _body(pageBody)
    , _options(options)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (_options.titleBar)
        layout->addWidget(_options.titleBar);
    layout->addWidget(_body, 1);
    connect(WindowChrome::instance(), &WindowChrome::enabledChanged, this, [this] { updateCaption(); });
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { update(); });
    // Called once directly, since the signal reports only later changes of the flag.
    updateCaption();
}

void PageScaffold::setBackgroundColor(std::optional<QColor> color)
{
    _options.backgroundColor = color;
    update();
}

void PageScaffold::updateCaption()
{
    const bool wanted = _options.showCaption && WindowChrome::enabled();
    if (wanted && !_caption) {
        _caption = new WindowCaption(_options.captionHeight, _options.hideCaptionButtons, this);
        // No layout places the caption, so its geometry is set here and at each resize:
        // captionLeft 200 in a page 1000 wide leaves it 800.
        _caption->setGeometry(
            _options.captionLeft, 0, width() - _options.captionLeft, _options.captionHeight);
        // A child added to a parent already on screen stays hidden until it is shown.
        _caption->show();
        _caption->raise();
    } else if (!wanted && _caption) {
        // The QPointer becomes null by itself here, so switching the flag on again creates a new
        // caption.
        delete _caption;
    }
}

void PageScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_caption) {
        _caption->setGeometry(
            _options.captionLeft, 0, width() - _options.captionLeft, _options.captionHeight);
        _caption->raise();
    }
}

void PageScaffold::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _options.backgroundColor.value_or(themes::colorBackground()));
}
