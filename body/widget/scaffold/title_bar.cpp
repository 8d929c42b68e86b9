/*
 * Lays out a page's title bar by hand: a leading button, the title and a trailing widget. The
 * constructor picks or builds the three parts from the options, and resizeEvent gives the title
 * whatever width the other two leave. The bar has no layout, so a part added later must also be
 * placed in resizeEvent.
 */
#include "widget/scaffold/title_bar.h"

#include "tool/route/routes.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QLabel>
#include <QPainter>

namespace {

// A glyph button filling the bar's height.
class GlyphButton : public StableBtn
{
public:
    GlyphButton(uint glyph, std::function<void()> action, QWidget *parent)
        : StableBtn(parent)
        , _glyph(glyph)
    {
        setOnPressed(std::move(action));
    }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF icon((width() - 28) / 2.0, (height() - 28) / 2.0, 28, 28);
        GlyphIcon::paintGlyph(painter, icon, _glyph, themes::colorIconActivate());
    }

private:
    uint _glyph;
};

} // namespace

TitleBar::TitleBar(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    setFixedHeight(_options.height);
    if (_options.titleBuilder) {
        // The builder must return a widget, since the result is used without a null check;
        // setParent then makes the bar its owner.
        _titleWidget = _options.titleBuilder(_options.title);
        _titleWidget->setParent(this);
    } else {
        auto *label = new QLabel(_options.title, this);
        // Plain text keeps a title containing markup characters exactly as written.
        label->setTextFormat(Qt::PlainText);
        ThemedText::follow(label, [] { return themes::headline1(); });
        _titleWidget = label;
    }
    if (_options.leadingIcon) {
        auto action = _options.leadingAction ? _options.leadingAction : [] { Routes::routeBack(); };
        _leading = new GlyphButton(*_options.leadingIcon, action, this);
    }
    // A builder takes precedence over trailingIcon; with neither, the title runs to the right
    // edge.
    if (_options.trailingBuilder) {
        _trailing = _options.trailingBuilder();
        _trailing->setParent(this);
    } else if (_options.trailingIcon) {
        _trailing = new GlyphButton(*_options.trailingIcon, _options.trailingAction, this);
    }
}

QSize TitleBar::sizeHint() const
{
    // Asks for as much width as a layout can give, at the fixed height.
    return QSize(QWIDGETSIZE_MAX, _options.height);
}

void TitleBar::resizeEvent(QResizeEvent *)
{
    // The leading button centres its 28 wide glyph at 15 to 43, and the title follows at 56.
    const int left = _leading ? 56 : 24;
    if (_leading)
        _leading->setGeometry(0, 0, 58, height());
    int right = width();
    if (_trailing) {
        // A built widget gets its hinted width, a glyph button 68: the glyph with 20 on either
        // side. In a bar 1000 wide the title then ends at 932.
        const int w = _options.trailingBuilder ? _trailing->sizeHint().width() : 28 + 40;
        _trailing->setGeometry(width() - w, 0, w, height());
        right -= w;
    }
    _titleWidget->adjustSize();
    const int titleHeight = _titleWidget->sizeHint().height();
    // titleTop moves the title off centre: in a bar of 64 a title 24 high sits at 20 + titleTop.
    const int top = (height() - titleHeight) / 2 + _options.titleTop;
    _titleWidget->setGeometry(left, top, qMax(0, right - left), titleHeight);
}

void TitleBar::paintEvent(QPaintEvent *)
{
    if (!_options.bottomDivider)
        return;
    QPainter painter(this);
    painter.fillRect(0, height() - 1, width(), 1, themes::colorDialogDivider());
}
