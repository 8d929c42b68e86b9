/*
 * Lists the user's past races in a scrolling body that loads page by page and reloads on a pull.
 * Each recordsChanged signal leads to refresh, which rebuilds the rows, updates the empty view and
 * footer, ends a pull and then informs the pager. The rows share one layout with three fixed items
 * at its end: the empty view, the footer and a stretch. Loads come from the pager, a press on the
 * footer or a pull.
 */
#include "desktop/page/race/hall/spelling_history_dialog.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/list/list_pager.h"
#include "widget/scroll/pull_refresh_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SpellingHistoryDialog::SpellingHistoryDialog(QWidget *parent)
    : StandardDialog({QString(), QString()}, DialogOptions::ofWidth(439), parent)
{ }

SpellingHistoryDialog::~SpellingHistoryDialog()
{
    disposeState();
}

QWidget *SpellingHistoryDialog::createBody()
{
    auto *body = new QWidget;
    body->setFixedHeight(560);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(HallParts::text(QStringLiteral("历史战绩"), 16, std::nullopt, true));
    _scroll = new PullRefreshArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::Box);
    _rows = new QWidget;
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(8, 0, 8, 0);
    _rowsLayout->setSpacing(0);
    _empty = new HallEmptyView;
    _rowsLayout->addWidget(_empty);
    _footer = HallParts::text(QString(), 12, themes::colorTextDisable);
    _footer->setAlignment(Qt::AlignCenter);
    _footer->setFixedHeight(40);
    // A QLabel has no signal for a plain click, so eventFilter watches for the mouse release.
    _footer->installEventFilter(this);
    _rowsLayout->addWidget(_footer);
    _rowsLayout->addStretch();
    _scroll->setWidget(_rows);
    // The rows lie on the dialog's own colour, in day and night alike.
    _rows->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    connect(_scroll, &PullRefreshArea::refreshRequested, this, [this] {
        if (isStarted())
            detachLogged(vm()->refreshRecords(), QStringLiteral("SpellingHistoryDialog.refreshRecords"));
    });
    ListPager::Source source;
    // Only once page 1 has come: the first page and a refresh are the view model's own.
    source.hasMore = [this] { return isStarted() && vm()->page() >= 1 && !vm()->noMore(); };
    // Before the state starts this reports busy, which keeps the pager from calling load without a
    // view model.
    source.busy = [this] { return !isStarted() || vm()->loading(); };
    // The view model is passed as a QPointer, so the task can tell if it is deleted while the load
    // runs.
    source.load = [this] { return loadPage(vm()); };
    source.rowCount = [this] { return isStarted() ? int(vm()->records().size()) : 0; };
    ListPager::Texts texts;
    texts.idle = QStringLiteral("开始加载");
    texts.noMore = QStringLiteral("没有更多战绩了");
    _pager = new ListPager(_scroll, std::move(source), std::move(texts), this);
    _pager->setFooter(_footer);
    column->addWidget(_scroll);
    return body;
}

// Turns the load state into a success flag for the pager: false if the load failed or the view
// model is gone, before or after the wait. It takes the pointer by value, so the coroutine keeps
// its own copy and does not touch the dialog.
QCoro::Task<bool> SpellingHistoryDialog::loadPage(QPointer<SpellingHistoryDialogVm> vm)
{
    if (!vm)
        co_return false;
    auto loading = vm->loadRecords();
    co_await std::move(loading);
    // Checked again because the view model may have been deleted during the wait.
    co_return vm && vm->loadState() != SpellingHistoryDialogVm::LoadState::failed;
}

void SpellingHistoryDialog::initState()
{
    StandardDialog::initState();
    connect(vm(), &SpellingHistoryDialogVm::recordsChanged, this, &SpellingHistoryDialog::refresh);
    refresh();
}

bool SpellingHistoryDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Events can reach the footer while the body is still being built, before _pager is set.
    if (!isStarted())
        return StandardDialog::eventFilter(watched, event);
    // A press on the footer loads the next page.
    if (watched == _footer && event->type() == QEvent::MouseButtonRelease)
        _pager->requestMore();
    return StandardDialog::eventFilter(watched, event);
}

void SpellingHistoryDialog::refresh()
{
    // Removes rows from the front until the three fixed items remain: with 5 records the count is
    // 8, so five are taken.
    while (_rowsLayout->count() > 3) {
        QLayoutItem *item = _rowsLayout->takeAt(0);
        // takeAt hands over the layout item, and deleting that does not delete its widget, so both
        // are deleted.
        delete item->widget();
        delete item;
    }
    _rowTexts.clear();
    const auto &records = vm()->records();
    // Inserting at the record's own index keeps the order and pushes the fixed items down behind
    // the rows.
    for (size_t i = 0; i < records.size(); ++i)
        _rowsLayout->insertWidget(int(i), buildRoomItem(records[i]));
    const bool empty = records.empty();
    _empty->setVisible(empty);
    // Set even while the view is hidden, so its content is right when the list becomes empty.
    if (vm()->loading())
        _empty->showLoading();
    else
        _empty->showText(QStringLiteral("你还没有拼过字哦\n去战个痛快"));
    _footer->setVisible(!empty);
    // A pull ends with the load that answers it (or with the one already running).
    if (vm()->loadState() != SpellingHistoryDialogVm::LoadState::loading)
        _scroll->finishRefresh(vm()->loadState() != SpellingHistoryDialogVm::LoadState::failed);
    // Comes before the failure text because the pager works on the same footer and could overwrite
    // it.
    _pager->rowsChanged();
    // A refresh that failed says so below the rows it left.
    if (vm()->loadState() == SpellingHistoryDialogVm::LoadState::failed
        && _pager->state() != ListPager::State::loading)
        _footer->setText(QStringLiteral("加载失败"));
}

// Also appends the row's text to _rowTexts, which refresh clears first so that both follow the
// records' order.
QWidget *SpellingHistoryDialog::buildRoomItem(const SpellingRecordData &record)
{
    auto *row = new QWidget;
    row->setFixedHeight(80);
    auto *line = new QHBoxLayout(row);
    const QString badge = SpellingHistoryDialogVm::badgeText(record);
    auto *mark = HallParts::text(badge, 15, QColor(Qt::white), true);
    mark->setFixedSize(40, 40);
    mark->setAlignment(Qt::AlignCenter);
    // Victory is tested first, so a record with both flags set shows the winner's colour.
    const QColor color = record.victory ? themes::colorPrimary()
        : record.waiver                 ? themes::colorIconActivate()
                                        : themes::colorIconInactivate();
    // A radius of 20 on a 40 x 40 label gives a disc.
    mark->setStyleSheet(QStringLiteral("background:%1;border-radius:20px;").arg(color.name()));
    line->addWidget(mark);
    auto *middle = new QVBoxLayout;
    const QString play = SpellingHistoryDialogVm::playText(record);
    const QString words = SpellingHistoryDialogVm::wordsText(record);
    middle->addWidget(HallParts::text(play, 14, std::nullopt, true));
    middle->addWidget(HallParts::text(words, 12, themes::colorTextDisable));
    line->addLayout(middle, 1);
    auto *right = new QVBoxLayout;
    const QString time = vm()->timeText(record.startAt);
    auto *timeLabel = HallParts::text(time, 12, themes::colorTextDisable);
    timeLabel->setAlignment(Qt::AlignRight);
    auto *rankLabel = HallParts::text(record.rank, 13);
    rankLabel->setAlignment(Qt::AlignRight);
    right->addWidget(timeLabel);
    right->addWidget(rankLabel);
    line->addLayout(right);
    _rowTexts << QStringList {badge, play, words, time, record.rank}.join(QLatin1Char(' '));
    return row;
}

QStringList SpellingHistoryDialog::rowTexts() const
{
    return _rowTexts;
}
