/*
 * Lays out the writing-statistics page once, in initState, and afterwards only refills it: rebuild
 * copies the view model's prepared texts, bars and cells into the existing widgets. The build
 * functions enter what they create in shared lists of figures, titles, lines and cards, which
 * rebuild and applyTheme later walk. Clicks on the range and month buttons go to the view model,
 * while a tapped bar opens the page's one tooltip. Tab changes and show or hide events meet in
 * updateVisible, which passes a single visibility value to the view model.
 */
#include "desktop/page/home/mine/write_data_view.h"

#include "desktop/page/home/mine/tooltip_behavior_card.h"
#include "desktop/page/home/mine/write_bar_chart.h"
#include "desktop/page/home/mine/write_calendar_view.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/time/times.h"
#include "widget/button/stable_btn.h"
#include "widget/icon/icon_font.h"
#include "widget/scaffold/page_scaffold.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A card of the page: corners of radius 8 and a one-pixel border in the dialog divider colour.
class StatCard : public QWidget
{
public:
    explicit StatCard(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // The layout is installed on the card itself here, which is what column() later reads
        // back.
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(8);
    }
    // The cast is unchecked and holds because the constructor installs a QVBoxLayout; giving a
    // card another kind of layout would break it.
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(themes::colorDialogDivider(), 1));
        painter.setBrush(Qt::NoBrush);
        // The inset of half a pixel centres the one-pixel pen on the outermost pixels, so the
        // border is neither blurred over two rows nor cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// A one-pixel line across a card in the divider colour.
QFrame *cardDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The visible line is just the frame's background, painted in the palette's Window colour that
    // applyTheme sets.
    line->setAutoFillBackground(true);
    // applyTheme finds the dividers by this name, so the two strings must stay the same.
    line->setObjectName(QStringLiteral("cardDivider"));
    return line;
}

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// A duration as the figures show it: the hours only when not 0.
QList<std::pair<QString, QString>> durationParts(const WriteDataPageVm::Duration &duration)
{
    QList<std::pair<QString, QString>> parts;
    // The hours are compared as text, so only the exact string "0" hides them. Hours "1" and
    // minutes "5" give two parts, hours "0" and minutes "5" give one; the minutes are kept even
    // when they are 0, so the list is not empty.
    if (duration.hours != QStringLiteral("0"))
        parts.append({duration.hours, QStringLiteral("时")});
    parts.append({duration.minutes, QStringLiteral("分")});
    return parts;
}

QString dayTitle(const QDateTime &day)
{
    return day.toString(QStringLiteral("yyyy年M月d日"));
}

// Converts the day bars of the words and time charts into what WriteBarChart draws. Labels and
// values are appended together and in the order of the data, so the index a chart reports for a
// tapped bar is also the index in the view model's list; showTips depends on that.
WriteBarChart::Bars chartBars(const QList<ChartData> &data, int top, const QString &pattern, int interval,
    const QList<std::pair<qreal, QColor>> &gradient)
{
    WriteBarChart::Bars bars;
    for (const ChartData &bar : data) {
        bars.labels << bar.currentWeek();
        bars.values << bar.y;
    }
    bars.labelInterval = interval;
    // Maximum and step come from the same call, so they belong to one scale.
    const auto [max, step] = WriteBarChart::axisOf(top);
    bars.axisMax = max;
    bars.axisInterval = step;
    bars.labelPattern = pattern;
    bars.gradient = gradient;
    return bars;
}

} // namespace

// One figure: an icon, its label and its value with units.
class WriteDataView::Figure : public QWidget
{
public:
    // The icon starts with an invalid colour and the labels with default fonts; applyTheme gives
    // them their look, and setParts gives the value its text.
    Figure(const QString &label, uint icon, bool blue, QWidget *parent)
        : QWidget(parent)
        , _blue(blue)
        , _icon(new GlyphIcon(icon, 22, QColor(), this))
        , _label(new QLabel(label, this))
        , _value(new QLabel(this))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->setSpacing(4);
        head->addWidget(_icon);
        head->addWidget(_label);
        head->addStretch();
        column->addLayout(head);
        column->addWidget(_value);
        // The value mixes two font sizes in one label. Fixing the format keeps Qt from guessing
        // from the text whether it is markup.
        _value->setTextFormat(Qt::RichText);
    }

    QString label() const { return _label->text(); }
    QString text() const { return _text; }

    // Builds the value twice from the same parts: as markup for the label and as plain text for
    // text(), since the label's own text would include the tags. An empty list clears both.
    void setParts(const QList<std::pair<QString, QString>> &parts)
    {
        QString plain;
        QString rich;
        for (const auto &[number, unit] : parts) {
            plain += number + unit;
            // Number and unit are escaped so that a character such as "<" shows as itself. Passing
            // both to one arg call also fills the places in a single pass, so a "%2" inside the
            // number would not be replaced by the unit.
            rich += QStringLiteral(
                "<span style=\"font-size:20pt\">%1</span><span style=\"font-size:12pt\">%2</span>")
                        .arg(number.toHtmlEscaped(), unit.toHtmlEscaped());
        }
        _text = plain;
        _value->setText(rich);
    }

    void applyTheme()
    {
        _icon->setColor(_blue ? themes::colorCalenderBlue() : themes::colorPrimary());
        QFont small = font();
        small.setPointSizeF(12);
        _label->setFont(small);
        // The palette is copied, changed in one role and set again, which leaves its other roles
        // as they were.
        QPalette palette = _label->palette();
        palette.setColor(QPalette::WindowText, themes::colorTextDisable());
        _label->setPalette(palette);
        QPalette value = _value->palette();
        value.setColor(QPalette::WindowText, themes::colorText());
        _value->setPalette(value);
    }

private:
    bool _blue;
    GlyphIcon *_icon;
    QLabel *_label;
    QLabel *_value;
    QString _text;
};

WriteDataView::WriteDataView(std::function<WriteDataPageVm *()> makeVm, QWidget *parent)
    : StateOf<WriteDataPageVm>(parent)
    , _makeVm(std::move(makeVm))
{ }

WriteDataView::~WriteDataView()
{
    // Runs here because the members of this class still exist at this point; once a base class
    // destructor runs, they are gone.
    disposeState();
}

BaseViewModel *WriteDataView::createVM()
{
    // Calling an empty std::function throws, hence the test before the call.
    return _makeVm ? _makeVm() : new WriteDataPageVm;
}

// The tips functions return exactly two lines, title and value, and showTips displays nothing for
// a list of another length.
QStringList WriteDataView::writeTipsView(const QDateTime &day, qint64 words)
{
    return {dayTitle(day), QString::number(words) + QStringLiteral("字")};
}

QStringList WriteDataView::timeTipsView(const QDateTime &day, qint64 seconds)
{
    CommonLog::logInfo(QStringLiteral("second = ") + QString::number(seconds));
    return {dayTitle(day), Times::secondToHChSFormat(seconds)};
}

QStringList WriteDataView::timePeriodTipsView(const QString &hour, double minutes)
{
    // Whole minutes keep one decimal, so 5 reads "5.0分". Other values use Qt's default form with
    // up to six significant digits: 5.25 reads "5.25分" and 12.3456789 reads "12.3457分".
    const bool whole = std::floor(minutes) == minutes;
    return {
        hour, (whole ? QString::number(minutes, 'f', 1) : QString::number(minutes)) + QStringLiteral("分")};
}

qint64 WriteDataView::barWords(const ChartData &bar)
{
    // With isThan set, y counts thousands, so 1.234 stands for 1234 words; otherwise y is the
    // number of words itself. Rounding rather than truncating keeps a product that lands just
    // below a whole number from losing a word.
    return qint64(std::llround(bar.isThan ? bar.y * 1000 : bar.y));
}

qint64 WriteDataView::barSeconds(const ChartData &bar)
{
    // With isThan set, y is in hours, otherwise in minutes: 1.5 gives 5400 seconds in the first
    // case and 90 in the second.
    return qint64(std::llround(bar.isThan ? bar.y * 3600 : bar.y * 60));
}

void WriteDataView::initState()
{
    // The page scrolls under the window caption, never through it: its scroll bar and what scrolls
    // up stop below the caption's buttons, and the content starts 52 from the top.
    const int caption = PageScaffold::Options().captionHeight;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, caption, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The content takes the width of the viewport, which is why the page can do without a
    // horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    _content = new QWidget(scroll);
    _content->setAutoFillBackground(false);
    scroll->setWidget(_content);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(_content);
    // The outer layout has already moved everything down by the caption height, so only the rest
    // of the 52 is added here: a caption of 30 would leave 22.
    column->setContentsMargins(24, 52 - caption, 24, 24);
    column->setSpacing(16);
    column->addWidget(buildToday());
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    left->setSpacing(16);
    left->addWidget(buildWordsCard());
    left->addWidget(buildTimeCard());
    left->addWidget(buildPeriodCard());
    // The two columns differ in height; the stretch takes up the difference, so the cards stay at
    // the top instead of being spread out.
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->setSpacing(16);
    right->addWidget(buildCalendarCard());
    right->addWidget(buildOverviewCard());
    right->addStretch();
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    column->addLayout(row);
    column->addStretch();
    // A child of the page rather than of the scrolled content, so its positions are page
    // coordinates, the same ones the charts' tap handlers map to.
    _tooltip = new TooltipBehaviorCard(this);
    // Has to follow the build functions: past its opening check, rebuild writes through the
    // labels, charts and range buttons without testing them for null.
    rebuild();
    // Takes the starting value from the widget's real state, since a show event may already have
    // passed or may still be to come.
    _covered = !isVisible();
    updateVisible();
}

QWidget *WriteDataView::buildToday()
{
    auto *card = new StatCard(_content);
    _cards << card;
    auto *title = new QLabel(QStringLiteral("今日概览"), card);
    _titles << title;
    card->column()->addWidget(title);
    _summary = new QLabel(card);
    _summary->setObjectName(QStringLiteral("todaySummary"));
    // Being in _lines gives the label the small grey style of applyTheme.
    _lines << _summary;
    card->column()->addWidget(_summary);
    auto *figures = new QHBoxLayout;
    // The label is more than a caption: rebuild looks the value up by the same text. A label
    // changed only here would find no value and its figure would stay blank.
    const struct
    {
        QString label;
        uint icon;
    } items[] = {
        {QStringLiteral("码字字数"), 0xe720},
        {QStringLiteral("码字时长"), 0xe71a},
        {QStringLiteral("摸鱼次数"), 0xe721},
        {QStringLiteral("摸鱼时长"), 0xe724},
        {QStringLiteral("今日码字设备"), 0xe72f},
    };
    int index = 0;
    for (const auto &item : items) {
        // Colours alternate, starting with the primary colour: indexes 0, 2 and 4 use it, 1 and 3
        // are blue.
        auto *figure = new Figure(item.label, item.icon, index % 2 == 1, card);
        _figures << figure;
        figures->addWidget(figure, 1);
        ++index;
    }
    card->column()->addLayout(figures);
    return card;
}

QWidget *WriteDataView::buildWordsCard()
{
    auto *card = new StatCard(_content);
    _cards << card;
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("码字字数统计"), card);
    _titles << title;
    head->addWidget(title);
    head->addStretch();
    // Range 0 is the week and 1 the month. The number picks the caption, goes to the view model on
    // a click and is the second index into _ranges, so these uses must agree.
    for (int range = 0; range < 2; ++range) {
        auto *button = new QPushButton(range == 0 ? QStringLiteral("本周") : QStringLiteral("本月"), card);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // The range is captured by value, so each button keeps its own number after the loop has
        // moved on. The view model is fetched at the click, not stored in the handler.
        connect(button, &QPushButton::clicked, this, [this, range] { vm()->switchWriteData(range); });
        _ranges[0][range] = button;
        head->addWidget(button);
    }
    card->column()->addLayout(head);
    _wordsTotal = new QLabel(card);
    _wordsTotal->setObjectName(QStringLiteral("wordsTotal"));
    _lines << _wordsTotal;
    card->column()->addWidget(_wordsTotal);
    _wordsChart = new WriteBarChart(card);
    // The chart reports the tap in its own coordinates, while the tooltip is placed in those of
    // the page. The leading 0 tells showTips which data the index belongs to.
    connect(_wordsChart, &WriteBarChart::barTapped, this,
        [this](int index, QPoint at) { showTips(0, index, _wordsChart->mapTo(this, at)); });
    card->column()->addWidget(_wordsChart);
    return card;
}

// Built like the words card, but as chart 1: that number selects the row of _ranges here and the
// data in showTips.
QWidget *WriteDataView::buildTimeCard()
{
    auto *card = new StatCard(_content);
    _cards << card;
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("码字时长统计"), card);
    _titles << title;
    head->addWidget(title);
    head->addStretch();
    for (int range = 0; range < 2; ++range) {
        auto *button = new QPushButton(range == 0 ? QStringLiteral("本周") : QStringLiteral("本月"), card);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, range] { vm()->switchTimeData(range); });
        _ranges[1][range] = button;
        head->addWidget(button);
    }
    card->column()->addLayout(head);
    _timeTotal = new QLabel(card);
    _timeTotal->setObjectName(QStringLiteral("timeTotal"));
    _lines << _timeTotal;
    card->column()->addWidget(_timeTotal);
    _timeChart = new WriteBarChart(card);
    connect(_timeChart, &WriteBarChart::barTapped, this,
        [this](int index, QPoint at) { showTips(1, index, _timeChart->mapTo(this, at)); });
    card->column()->addWidget(_timeChart);
    return card;
}

// This chart has no range buttons, so _ranges has no row for it; its taps reach showTips as chart
// 2.
QWidget *WriteDataView::buildPeriodCard()
{
    auto *card = new StatCard(_content);
    _cards << card;
    auto *title = new QLabel(QStringLiteral("码字时段统计"), card);
    _titles << title;
    card->column()->addWidget(title);
    _preference = new QLabel(card);
    _preference->setObjectName(QStringLiteral("preference"));
    _lines << _preference;
    card->column()->addWidget(_preference);
    _periodChart = new WriteBarChart(card);
    connect(_periodChart, &WriteBarChart::barTapped, this,
        [this](int index, QPoint at) { showTips(2, index, _periodChart->mapTo(this, at)); });
    card->column()->addWidget(_periodChart);
    return card;
}

QWidget *WriteDataView::buildCalendarCard()
{
    auto *card = new StatCard(_content);
    _cards << card;
    auto *head = new QHBoxLayout;
    // Kept out of _titles and _lines because its style is neither of theirs: applyTheme gives it
    // the size of a title without the bold.
    _month = new QLabel(card);
    _month->setObjectName(QStringLiteral("calendarMonth"));
    head->addWidget(_month);
    head->addStretch();
    auto monthButton = [this, card](const QString &icon, std::function<void()> action) {
        auto *button = new StableBtn(card);
        button->setFixedSize(28, 28);
        button->setFeedbackRadius(14);
        auto *drawn = new IconFont(icon, 28, std::nullopt, button);
        // The icon lies on top of the button. Unless it lets mouse events through, it would be the
        // widget under the pointer instead of the button.
        drawn->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setOnPressed(std::move(action));
        return button;
    };
    _previousMonth = monthButton(QStringLiteral("rilishangyiyue"),
        [this] { detachLogged(vm()->showPreviousMonth(), QStringLiteral("WriteDataView.previousMonth")); });
    _nextMonth = monthButton(QStringLiteral("rilixiayiyue"),
        [this] { detachLogged(vm()->showNextMonth(), QStringLiteral("WriteDataView.nextMonth")); });
    head->addWidget(_previousMonth);
    head->addWidget(_nextMonth);
    card->column()->addLayout(head);
    _monthLine = new QLabel(card);
    _monthLine->setObjectName(QStringLiteral("calendarLine"));
    _lines << _monthLine;
    card->column()->addWidget(_monthLine);
    card->column()->addWidget(cardDivider(card));
    _calendar = new WriteCalendarView(card);
    card->column()->addWidget(_calendar);
    return card;
}

QWidget *WriteDataView::buildOverviewCard()
{
    auto *card = new StatCard(_content);
    _cards << card;
    auto *title = new QLabel(QStringLiteral("数据总览"), card);
    _titles << title;
    card->column()->addWidget(title);
    _companion = new QLabel(card);
    _companion->setObjectName(QStringLiteral("companion"));
    _lines << _companion;
    card->column()->addWidget(_companion);
    card->column()->addWidget(cardDivider(card));
    // As with today's figures, these texts are also the keys rebuild uses. Both cards share one
    // list of figures, so a label must not occur in both.
    const struct
    {
        QString label;
        uint icon;
    } items[] = {
        {QStringLiteral("码字天数"), 0xe72d},
        {QStringLiteral("累计创建书籍"), 0xe723},
        {QStringLiteral("最早码字时间"), 0xe72a},
        {QStringLiteral("最晚码字时间"), 0xe727},
        {QStringLiteral("单日最多码字"), 0xe720},
        {QStringLiteral("单日最长码字"), 0xe71a},
        {QStringLiteral("累计码字"), 0xe72f},
        {QStringLiteral("码字总时长"), 0xe72e},
        {QStringLiteral("累计摸鱼"), 0xe721},
        {QStringLiteral("摸鱼总时长"), 0xe724},
    };
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    int index = 0;
    int row = 0;
    for (const auto &item : items) {
        // Figures 0 to 3 fill rows 0 and 1, so row is 2 when index reaches 4. The divider takes
        // that row across both columns, and figures 4 and 5 go to row 3.
        if (index == 4)
            grid->addWidget(cardDivider(card), row++, 0, 1, 2);
        auto *figure = new Figure(item.label, item.icon, index % 2 == 1, card);
        _figures << figure;
        grid->addWidget(figure, row, index % 2);
        // Only the right-hand figure of a pair ends the row; moving on after the left one would
        // leave the pair on a slant.
        if (index % 2 == 1)
            ++row;
        ++index;
    }
    card->column()->addLayout(grid);
    return card;
}

QString WriteDataView::figure(const QString &label) const
{
    // Searches by the caption and returns the plain text stored by setParts. The first match wins,
    // and an unknown label gives an empty string.
    for (Figure *figure : _figures) {
        if (figure->label() == label)
            return figure->text();
    }
    return QString();
}

QString WriteDataView::text(const QString &objectName) const
{
    // findChild searches the whole tree below the page, so the object names given in the build
    // functions have to be unique within it. An unknown name gives an empty string.
    auto *label = findChild<QLabel *>(objectName);
    return label ? label->text() : QString();
}

QPushButton *WriteDataView::rangeButton(int chart, int range) const
{
    // Numbers outside the two charts and two ranges give null, and so do valid ones until the
    // cards are built.
    return chart >= 0 && chart < 2 && range >= 0 && range < 2 ? _ranges[chart][range] : nullptr;
}

void WriteDataView::rebuild()
{
    BaseState::rebuild();
    // A rebuild may be asked for before the widgets exist or before the view model is started;
    // either way there is nothing to fill yet.
    if (!_content || !isStarted())
        return;
    WriteDataPageVm *model = vm();
    const WriteDataPageVm::TodayTexts &today = model->today();
    const WriteDataPageVm::OverviewTexts &overview = model->overview();
    _summary->setText(today.summary);
    // One map serves the figures of both cards, because _figures holds them together. The earliest
    // and latest times pass an empty unit, as they are complete texts by themselves.
    const QMap<QString, QList<std::pair<QString, QString>>> values {
        {QStringLiteral("码字字数"), {{today.words, QStringLiteral("字")}}},
        {QStringLiteral("码字时长"), durationParts(today.time)},
        {QStringLiteral("摸鱼次数"), {{today.lazy, QStringLiteral("次")}}},
        {QStringLiteral("摸鱼时长"), durationParts(today.lazyTime)},
        {QStringLiteral("今日码字设备"), {{today.devices, QStringLiteral("台")}}},
        {QStringLiteral("码字天数"), {{overview.dayCount, QStringLiteral("天")}}},
        {QStringLiteral("累计创建书籍"), {{overview.bookCount, QStringLiteral("本")}}},
        {QStringLiteral("最早码字时间"), {{overview.beginTime, QString()}}},
        {QStringLiteral("最晚码字时间"), {{overview.finishTime, QString()}}},
        {QStringLiteral("单日最多码字"), {{overview.maxWord, QStringLiteral("字")}}},
        {QStringLiteral("单日最长码字"), durationParts(overview.maxTime)},
        {QStringLiteral("累计码字"), {{overview.totalWord, QStringLiteral("字")}}},
        {QStringLiteral("码字总时长"), durationParts(overview.totalTime)},
        {QStringLiteral("累计摸鱼"), {{overview.totalLazy, QStringLiteral("次")}}},
        {QStringLiteral("摸鱼总时长"), durationParts(overview.totalLazyTime)},
    };
    // QMap::value returns an empty list for a missing key, so a label without an entry shows as
    // blank instead of failing.
    for (Figure *figure : std::as_const(_figures))
        figure->setParts(values.value(figure->label()));

    _wordsTotal->setText(model->writeTotalText());
    _timeTotal->setText(model->timeTotalText());
    _preference->setText(model->preferenceText());
    // The bars' colours are read from the theme on each rebuild and handed over with the data;
    // applyTheme does not set them.
    const QColor primary = themes::colorPrimary();
    const QColor blue = themes::colorCalenderBlue();
    const QColor warn = themes::colorWarn();
    _wordsChart->setBars(chartBars(model->writeChartData(), model->writeAxisTop(), model->writeLabelFormat(),
        model->writeLabelInterval(), {{0, primary}, {1, faded(primary, 0.7)}}));
    _timeChart->setBars(chartBars(model->timeChartData(), model->timeAxisTop(), model->timeLabelFormat(),
        model->timeLabelInterval(), {{0, blue}, {1, faded(blue, 0.5)}}));
    // Filled by hand because these bars have their own type and take their axis straight from the
    // view model, without axisOf. The step is half the top, and dividing by 2.0 keeps the
    // fraction: a top of 15 gives 7.5.
    WriteBarChart::Bars period;
    for (const TimePeriodChartData &bar : model->periodChartData()) {
        period.labels << bar.x;
        period.values << bar.y;
    }
    period.labelInterval = 6;
    period.axisMax = model->periodAxisTop();
    period.axisInterval = model->periodAxisTop() / 2.0;
    period.gradient = {{0, warn}, {0.5, faded(warn, 0.7)}, {1, faded(warn, 0.3)}};
    _periodChart->setBars(period);

    const QColor active = themes::colorIconActivate();
    const QColor inactive = themes::colorIconInactivate();
    const bool weekSelected[2] = {model->writeWeekSelected(), model->timeWeekSelected()};
    for (int chart = 0; chart < 2; ++chart) {
        for (int range = 0; range < 2; ++range) {
            QPushButton *button = _ranges[chart][range];
            // Week is range 0, so a button is selected when "is the week button" equals "the week
            // is selected". With the month selected, range 0 compares true with false and is
            // inactive, while range 1 compares false with false and is active.
            const bool selected = (range == 0) == weekSelected[chart];
            QFont bold = button->font();
            bold.setPointSizeF(12);
            bold.setBold(true);
            button->setFont(bold);
            // HexArgb keeps the alpha in the colour's name; the default format would drop it and
            // draw a translucent theme colour as opaque.
            button->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:0 4px;}")
                                      .arg((selected ? active : inactive).name(QColor::HexArgb)));
        }
    }

    const QDate month = model->calendarMonth();
    _month->setText(month.toString(QStringLiteral("yyyy年M月")));
    const WriteDataPageVm::CalendarTexts &calendar = model->calendar();
    _monthLine->setText(QStringLiteral("本月已码字") + calendar.writeDays + QStringLiteral("天 · ")
        + calendar.total + QStringLiteral(" · 未码字") + calendar.idleDays + QStringLiteral("天"));
    _calendar->setCells(model->calendarCells());
    _companion->setText(overview.companion);
}

// Shows the tooltip for a tapped bar: chart selects the list and index the bar in it, while at is
// already in page coordinates.
void WriteDataView::showTips(int chart, int index, QPoint at)
{
    QStringList lines;
    QColor color;
    // The index is checked against the list as it is now, so a tap on a bar beyond the end of
    // newer, shorter data matches no branch and shows nothing.
    if (chart == 0 && index < vm()->writeChartData().size()) {
        const ChartData &bar = vm()->writeChartData().at(index);
        lines = writeTipsView(bar.x, barWords(bar));
        color = themes::colorPrimary();
    } else if (chart == 1 && index < vm()->timeChartData().size()) {
        const ChartData &bar = vm()->timeChartData().at(index);
        lines = timeTipsView(bar.x, barSeconds(bar));
        color = themes::colorCalenderBlue();
    } else if (chart == 2 && index < vm()->periodChartData().size()) {
        const TimePeriodChartData &bar = vm()->periodChartData().at(index);
        lines = timePeriodTipsView(bar.x, bar.y);
        color = themes::colorCalenderBlue();
    }
    // The list is still empty when no branch matched, and then the tooltip is left alone.
    if (lines.size() == 2)
        _tooltip->showTips(lines[0], lines[1], color, at);
}

// Can run before the page is built: the lists are then empty, and the month label, which is in
// none of them, has its own null check.
void WriteDataView::applyTheme()
{
    for (QLabel *title : std::as_const(_titles)) {
        QFont font = title->font();
        font.setPointSizeF(16);
        font.setBold(true);
        title->setFont(font);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, themes::colorText());
        title->setPalette(palette);
    }
    if (_month) {
        QFont font = _month->font();
        font.setPointSizeF(16);
        _month->setFont(font);
        QPalette palette = _month->palette();
        palette.setColor(QPalette::WindowText, themes::colorText());
        _month->setPalette(palette);
    }
    for (QLabel *line : std::as_const(_lines)) {
        QFont font = line->font();
        font.setPointSizeF(13);
        line->setFont(font);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, themes::colorTextDisable());
        line->setPalette(palette);
    }
    for (Figure *figure : std::as_const(_figures))
        figure->applyTheme();
    // A card reads its border colour while painting, so a repaint is enough to pick up the new
    // theme.
    for (QWidget *card : std::as_const(_cards))
        card->update();
    // Dividers are looked up by name in the whole page, so a new one made by cardDivider is
    // coloured without being registered anywhere.
    for (QFrame *line : findChildren<QFrame *>(QStringLiteral("cardDivider"))) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, themes::colorDialogDivider());
        line->setPalette(palette);
    }
}

// Stores the state even while the page is not started, so a later updateVisible still takes it
// into account.
void WriteDataView::setTabVisible(bool visible)
{
    _tabVisible = visible;
    updateVisible();
}

void WriteDataView::showEvent(QShowEvent *event)
{
    StateOf<WriteDataPageVm>::showEvent(event);
    // Being shown ends the covered state, whatever hid the page before.
    _covered = false;
    updateVisible();
}

void WriteDataView::hideEvent(QHideEvent *event)
{
    StateOf<WriteDataPageVm>::hideEvent(event);
    // A minimised window is not a covered page.
    if (event->spontaneous())
        return;
    // Reached only when the program itself hid the page. Hiding by the window system returns
    // earlier and leaves both the flag and the view model's value unchanged.
    _covered = true;
    updateVisible();
}

void WriteDataView::updateVisible()
{
    // Both conditions must hold: a selected tab under another page counts as hidden, and so does
    // an uncovered page whose tab is not selected. Before the start the view model is not touched,
    // and the two flags keep the state for the next call.
    if (isStarted())
        vm()->pageVisible().setValue(_tabVisible && !_covered);
}
