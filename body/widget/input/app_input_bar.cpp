/*
 * Adds a clickable label to the input frame's row and ties it to the field's text. Each text
 * change goes to setCreateEnabled, which recolours the label when the state flips, and eventFilter
 * turns a left click on the label into a call of _onCreate while enabled. The label itself stays
 * an enabled widget; only _enabled and the colour change.
 */
#include "widget/input/app_input_bar.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

AppInputBar::AppInputBar(std::function<void()> onCreate, QWidget *parent)
    : InputFrame(Options {.hint = QStringLiteral("请输入新卷名称"), .maxLength = maxLength}, nullptr, parent)
    , _onCreate(std::move(onCreate))
{
    setCursor(Qt::IBeamCursor);
    // The cast relies on InputFrame's constructor having installed a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setContentsMargins(16, 0, 0, 0);
    row->addSpacing(10);
    _button = new QLabel(QStringLiteral("创建"), this);
    _button->setObjectName(QStringLiteral("createButton"));
    _button->setContentsMargins(6, 4, 6, 4);
    _button->setCursor(Qt::PointingHandCursor);
    _button->installEventFilter(this);
    row->addWidget(_button);
    row->addSpacing(10);
    // textChanged also reports text set by code, so clearing the field from code disables the
    // action too.
    connect(field(), &QLineEdit::textChanged, this,
        [this](const QString &text) { setCreateEnabled(!text.isEmpty()); });
    applyTheme();
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { applyTheme(); });
}

void AppInputBar::setCreateEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    applyTheme();
}

void AppInputBar::applyTheme()
{
    const TextStyle style = themes::overline();
    QColor hint = themes::colorText();
    hint.setAlphaF(0.13);
    styleField(style.font(), style.color, hint);
    const TextStyle caption = themes::caption().copyWith(13);
    _button->setFont(caption.font());
    QPalette palette = _button->palette();
    palette.setColor(QPalette::WindowText, _enabled ? caption.color : themes::colorTextDisable());
    _button->setPalette(palette);
}

bool AppInputBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _button && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The label keeps receiving the mouse after a press on it, so a release can come from
        // outside its rectangle; dragging off cancels the click.
        if (mouse->button() == Qt::LeftButton && _button->rect().contains(mouse->position().toPoint())
            && _enabled && _onCreate)
            _onCreate();
        return true;
    }
    // Consumed so that the press does not reach the frame, which would focus the field.
    if (watched == _button && event->type() == QEvent::MouseButtonPress)
        return true;
    return InputFrame::eventFilter(watched, event);
}
