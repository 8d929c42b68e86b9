#include "desktop/page/home/write/write_footer_bar.h"

#include "desktop/page/home/write/background/write_background.h"
#include "tool/time/app_clock.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

WriteFooterBar::WriteFooterBar(
    bool hasBackground, std::function<void()> onWordsClicked, const AppClock *clock, QWidget *parent)
    : QWidget(parent)
    , _words(new QPushButton(this))
    , _shortcuts(new QWidget(this))
    , _clock(new QLabel(this))
    , _timer(new QTimer(this))
    , _appClock(clock ? clock : AppClock::system())
    , _hasBackground(hasBackground)
{
    setObjectName(QStringLiteral("WriteFooter"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 0, 0);
    row->setSpacing(0);
    _words->setObjectName(QStringLiteral("WriteFooterWords"));
    _words->setFlat(true);
    _words->setFocusPolicy(Qt::TabFocus);
    _words->setFixedHeight(25);
    _words->setCursor(Qt::PointingHandCursor);
    QFont font = _words->font();
    font.setPixelSize(12);
    _words->setFont(font);
    connect(_words, &QPushButton::clicked, this, [onWordsClicked = std::move(onWordsClicked)] {
        if (onWordsClicked)
            onWordsClicked();
    });
    _words->installEventFilter(this);
    fitWords();
    row->addWidget(_words);
    row->addStretch();
    // The footer shortcut row; the divider before the clock shows only when it holds buttons.
    _shortcuts->setLayout(new QHBoxLayout);
    _shortcuts->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_shortcuts);
    row->addSpacing(6);
    // Room for the line before the clock (painted by the bar), while there are shortcuts.
    _lineSlot = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(_lineSlot);
    // Fixed in both directions, so that the tick of each second repaints the clock alone.
    _clock->setObjectName(QStringLiteral("WriteFooterClock"));
    _clock->setFixedSize(150, barHeight);
    _clock->setAlignment(Qt::AlignCenter);
    _clock->setFont(font);
    row->addWidget(_clock);
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, &WriteFooterBar::tick);
    _timer->start();
    tick();
}

namespace {

// The text with every digit written as 0: counts of the same number of digits share it.
QString digitShape(const QString &text)
{
    QString shape = text;
    for (QChar &c : shape) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    }
    return shape;
}

// Whether the font draws every digit at one width, as most fonts do.
bool evenDigits(const QFontMetrics &metrics)
{
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
            return false;
    }
    return true;
}

} // namespace

void WriteFooterBar::setWordsText(const QString &text)
{
    if (text == _words->text())
        return;
    _words->setText(text);
    // A key changes digits for digits: where they share one width the text keeps the width measured,
    // and the button is not measured again.
    if (_evenDigits && digitShape(text) == _fittedShape)
        return;
    fitWords();
}

void WriteFooterBar::fitWords()
{
    _fittedShape = digitShape(_words->text());
    _evenDigits = evenDigits(_words->fontMetrics());
    // The counts change with every key: at a fixed size the button repaints alone, and the bar is laid
    // out again only when the text needs another width.
    const int width = _words->sizeHint().width();
    if (width != _words->minimumWidth() || width != _words->maximumWidth())
        _words->setFixedWidth(width);
}

bool WriteFooterBar::eventFilter(QObject *watched, QEvent *event)
{
    // A new font or style may need another width, measured once the button has taken it.
    if (watched == _words && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        QMetaObject::invokeMethod(this, &WriteFooterBar::fitWords, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

QString WriteFooterBar::wordsText() const
{
    return _words->text();
}

QString WriteFooterBar::clockText() const
{
    return _clock->text();
}

void WriteFooterBar::setShortcutBar(QWidget *bar)
{
    // The old bar may be the sender of the click that asked for the new one.
    if (_shortcutBar) {
        _shortcutBar->hide();
        _shortcutBar->deleteLater();
    }
    _shortcutBar = bar;
    if (bar) {
        _shortcuts->layout()->addWidget(bar);
        bar->show();
    }
    _lineSlot->changeSize(bar ? 1 : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout()->invalidate();
    update();
}

void WriteFooterBar::setPanel(bool hasBackground, const QColor &colour)
{
    _hasBackground = hasBackground;
    WriteBackground::fillPanel(this, colour);
    update();
}

QRect WriteFooterBar::dividerLine() const
{
    if (!_shortcutBar)
        return {};
    return QRect(_clock->x() - 1, (barHeight - WriteBackground::barDividerLength) / 2, 1,
        WriteBackground::barDividerLength);
}

void WriteFooterBar::paintEvent(QPaintEvent *)
{
    const QRect line = dividerLine();
    if (line.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(line, WriteBackground::dividerColour(_hasBackground));
}

void WriteFooterBar::tick()
{
    _clock->setText(_appClock->localNow().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
}
