/*
 * Three independent display widgets: a label that rewrites itself with the local time on a timer,
 * a container that fades its content in once, and a placeholder that paints a centred picture.
 */
#include "widget/scaffold/clock_label.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

Clock::Clock(std::function<TextStyle()> style, QWidget *parent)
    : QLabel(parent)
{
    ThemedText::follow(this, std::move(style));
    // Fills in the text at once, since the first timer event comes a second later.
    refresh();
    _timer = startTimer(1000);
}

QString Clock::format(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

void Clock::timerEvent(QTimerEvent *)
{
    refresh();
}

void Clock::refresh()
{
    setText(format(QDateTime::currentDateTime()));
}

OpacityTansWidget::OpacityTansWidget(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void OpacityTansWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_played)
        return;
    // Set before the animation starts, so hiding and showing the widget again does not replay the
    // fade.
    _played = true;
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.1);
    setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(300);
    animation->setStartValue(0.1);
    animation->setEndValue(1.0);
    // Passing null deletes the effect, so the finished widget is painted directly again instead of
    // through the effect.
    connect(animation, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

PlaceholderEmpty::PlaceholderEmpty(QWidget *parent)
    : QWidget(parent)
{
    // In a column narrower than the picture (the writing page's side panel) the picture is narrower.
    setMinimumHeight(160);
}

QSize PlaceholderEmpty::sizeHint() const
{
    return {240, 160};
}

QString PlaceholderEmpty::imagePath() const
{
    return themes::image(QStringLiteral("pic_404"), QStringLiteral("svg"));
}

void PlaceholderEmpty::paintEvent(QPaintEvent *)
{
    // The path is asked for at each paint, so a repaint follows the current theme; a picture that
    // fails to load leaves the area empty.
    QImage picture(QStringLiteral(":/") + imagePath());
    if (picture.isNull())
        return;
    // A widget 400 wide gets a picture of 240 starting at x = 80; one 200 wide gets a picture of
    // 200 starting at 0.
    const QImage scaled = picture.scaledToWidth(qMin(240, width()), Qt::SmoothTransformation);
    QPainter painter(this);
    painter.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
}
