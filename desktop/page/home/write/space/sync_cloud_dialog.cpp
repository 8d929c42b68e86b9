/*
 * Builds and refreshes the cloud sync dialog and keeps it to one open instance. showDialog turns
 * away stand-alone mode, then creates the dialog and waits for its show task. createChild lays out
 * the widgets, initState ties the view model's refreshed signal to showValues, and showValues
 * copies the model's state into those widgets and ends in buildRows. The waiting list is rebuilt
 * when its items differ from those last shown, which _shownItems holds beside their widgets in
 * _rowWidgets. initState hides the floating sync indicator and the destructor brings it back, so
 * the two calls must stay paired.
 */
#include "sync_cloud_dialog.h"

#include "desktop/page/home/write/space/chapter_conflict_dialog.h"
#include "desktop/page/home/write/space/sync_cloud_help_dialog.h"
#include "module/account/master.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "tool/app/app_services.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/sync_status/cloud_sync_float.h"
#include "widget/sync_status/sync_btn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

DialogOptions cloudOptions()
{
    return DialogOptions::ofWidth(SyncCloudDialog::width);
}

// The QPointer turns null by itself when the dialog is destroyed, so showDialog can test it
// without any cleanup on close. Both statics are created on the first call; the callback handed to
// GlobalSlate clears the pointer as well.
QPointer<SyncCloudDialog> &openDialog()
{
    static QPointer<SyncCloudDialog> dialog;
    static const GlobalSlate::Member joined("SyncCloudDialog", [] { dialog = nullptr; });
    return dialog;
}

// Cuts the text once, to the width given here, so the label does not adapt to a later resize; the
// tooltip is made from the full text. A pixelSize of 0 keeps the label's default font.
QLabel *elided(const QString &text, int pixelSize, int width)
{
    auto *label = new QLabel;
    // Without this QLabel would guess the format, and a name that looks like HTML would be
    // rendered as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    label->setFont(font);
    // Measured with the font set above; metrics of another size would cut the text too early or
    // too late.
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    label->setToolTip(ThemedText::plainToolTip(text));
    return label;
}

// In pixels. A row's name may use all of it; the detail gets 100 less, so 230, which leaves room
// for the state label beside it.
constexpr int listTextWidth = 330;

} // namespace

// The manager is held by reference and must outlive the dialog. The scheduler may be null;
// createVM passes both on to the view model.
SyncCloudDialog::SyncCloudDialog(SyncManager &manager, Scheduler *scheduler, QWidget *parent)
    : BaseDialog(cloudOptions(), parent)
    , _manager(manager)
    , _scheduler(scheduler)
{ }

SyncCloudDialog::~SyncCloudDialog()
{
    // Has to run while this class is still whole: once the base destructor is running, virtual
    // calls no longer reach the overrides made here.
    disposeState();
    // The floating indicator comes back a moment after the dialog is gone.
    showCloudSyncFloat();
}

QCoro::Task<> SyncCloudDialog::showDialog()
{
    if (Master::isAloneMode()) {
        Toasts::showInfo(QStringLiteral("当前是单机模式，不能进行云同步"));
        co_return;
    }
    // A second call while the dialog is open completes at once instead of waiting for that dialog
    // to close.
    if (openDialog() && openDialog()->isOpen())
        co_return;
    auto *dialog = new SyncCloudDialog(syncManager());
    // Recorded before the show starts, so a call that arrives while the dialog is open finds it.
    openDialog() = dialog;
    auto showing = dialog->show();
    co_await std::move(showing);
}

QWidget *SyncCloudDialog::createChild()
{
    auto *container = new QWidget;
    container->setFixedHeight(height);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 8, 8, 48);
    column->setSpacing(0);
    column->addWidget(new CloseBtn([this] { dismiss(); }), 0, Qt::AlignRight);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(32, 0, 24, 12);
    auto *title = new QLabel(QStringLiteral("同步空间"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    _sync = new AppSyncBtn(_manager);
    _sync->start();
    titleRow->addWidget(_sync);
    _help = new QPushButton;
    _help->setFixedSize(40, 36);
    _help->setFlat(true);
    _help->setToolTip(QStringLiteral("同步说明"));
    _help->setAccessibleName(QStringLiteral("同步说明"));
    GlyphIcon::onButton(_help, Glyphs::help, 18, [] { return themes::colorIconActivate(); });
    connect(_help, &QPushButton::clicked, this,
        [] { detachLogged((new SyncCloudHelpDialog)->show(), QStringLiteral("SyncCloudHelpDialog.show")); });
    titleRow->addWidget(_help);
    column->addLayout(titleRow);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(32, 0, 24, 0);
    body->setSpacing(16);
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    auto *leftBox = new QWidget;
    leftBox->setFixedWidth(214);
    leftBox->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);

    _switch = new QPushButton;
    _switch->setMinimumHeight(40);
    // The arrows after the text.
    _switch->setLayoutDirection(Qt::RightToLeft);
    _switch->setIcon(GlyphIcon::icon(Glyphs::switchMode, [] { return themes::colorPrimary(); }));
    _switch->setIconSize(QSize(14, 14));
    _switch->hide();
    connect(_switch, &QPushButton::clicked, this, [this] {
        detachLogged(vm()->toggleManualSync(), QStringLiteral("SyncCloudDialogVm.toggleManualSync"));
    });
    left->addWidget(_switch);

    _card = new QWidget;
    // applyTheme selects the card by this name, which keeps its border off the labels inside. The
    // list's object name below serves the same purpose.
    _card->setObjectName(QStringLiteral("SpaceCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    _card->setFixedHeight(100);
    auto *card = new QVBoxLayout(_card);
    card->setContentsMargins(12, 12, 12, 12);
    _spaceTitle = new QLabel;
    _spaceUsage = new QLabel;
    QFont small = _spaceUsage->font();
    small.setPixelSize(12);
    _spaceUsage->setFont(small);
    _spaceBar = new QProgressBar;
    // Steps of a tenth of a percent; showValues scales the used share to this range.
    _spaceBar->setRange(0, 1000);
    _spaceBar->setTextVisible(false);
    _spaceBar->setFixedHeight(8);
    card->addWidget(_spaceTitle);
    card->addWidget(_spaceUsage);
    card->addWidget(_spaceBar);
    left->addWidget(_card);

    _sequence = new QLabel;
    _sequence->setMinimumHeight(40);
    _sequence->setFont(small);
    _sequence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(_sequence);
    left->addStretch();
    _upgrade = new QPushButton(QStringLiteral("升级会员，提升容量"));
    _upgrade->setFixedHeight(40);
    _upgrade->setFont(small);
    connect(_upgrade, &QPushButton::clicked, this, [] {
        detachLogged(MobilePrompts::showVipUpgrade(), QStringLiteral("MobilePrompts.showVipUpgrade"));
    });
    left->addWidget(_upgrade);
    _exchange = new QPushButton(QStringLiteral("灵石兑换"));
    _exchange->setFixedHeight(40);
    _exchange->setFont(small);
    // The goods exchange of the account's shop.
    connect(_exchange, &QPushButton::clicked, this, [] {
        detachLogged(AppServices::instance().showExchangeGoods(QStringLiteral("CloudSize")),
            QStringLiteral("ExchangeGoodsDialog.show"));
    });
    left->addWidget(_exchange);
    body->addWidget(leftBox);

    // buildRows switches pages by index, so the order of adding matters: the empty message is page
    // 0 and the scrolling rows are page 1.
    _list = new QStackedWidget;
    _list->setObjectName(QStringLiteral("SyncList"));
    _empty = new QLabel(QStringLiteral("本地内容都已经上传啦~不用担心哦"));
    _empty->setAlignment(Qt::AlignCenter);
    _list->addWidget(_empty);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *rows = new QWidget;
    _rows = new QVBoxLayout(rows);
    _rows->setContentsMargins(12, 12, 12, 12);
    _rows->setSpacing(8);
    // Keeps the rows at the top. It must stay the last item, because buildRows inserts each row
    // just before it.
    _rows->addStretch();
    scroll->setWidget(rows);
    _list->addWidget(scroll);
    body->addWidget(_list, 1);
    column->addLayout(body, 1);
    // Comes last because it writes to the widgets created above.
    showValues();
    return container;
}

void SyncCloudDialog::initState()
{
    hideCloudSyncFloat();
    // Connected before the query starts, so a refresh raised during the query is not missed.
    connect(vm(), &SyncCloudDialogVm::refreshed, this, [this] { showValues(); });
    detachLogged(vm()->queryManualSync(), QStringLiteral("SyncCloudDialogVm.queryManualSync"));
}

void SyncCloudDialog::applyTheme()
{
    // The card, the list and the switch are all created in createChild, so this one check covers
    // the three of them.
    if (!_card)
        return;
    _card->setStyleSheet(QStringLiteral("#SpaceCard { border: 1px solid %1; border-radius: 8px; }")
                             .arg(themes::colorDivider().name()));
    // HexArgb keeps the background's alpha, which the plain name() would drop.
    _list->setStyleSheet(
        QStringLiteral("#SyncList { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(themes::colorBackground2().name(QColor::HexArgb), themes::colorDivider().name()));
    _switch->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; }")
                               .arg(themes::colorDivider().name()));
    // The colours of the usage bar and of the full-space title are set there, not here.
    showValues();
}

void SyncCloudDialog::showValues()
{
    // createChild and applyTheme also call this, so it must do nothing until the widgets exist and
    // the dialog has started.
    if (!_card || !isStarted())
        return;
    SyncCloudDialogVm *model = vm();
    const std::optional<bool> manual = model->manualSync();
    // No value means the mode is not known yet, and the switch stays hidden rather than showing a
    // guess.
    _switch->setVisible(manual.has_value());
    if (manual)
        _switch->setText(*manual ? QStringLiteral("云同步上传：手动") : QStringLiteral("云同步上传：自动"));

    const CloudSpaceVo space = model->cloudSpace();
    if (!space.known) {
        _spaceTitle->setText(QStringLiteral("加载中..."));
        _spaceUsage->hide();
        _spaceBar->hide();
    } else {
        _spaceTitle->setText(
            space.full ? QStringLiteral("云空间已满，无法上传新内容") : QStringLiteral("云空间已用"));
        // The empty sheet removes the error colour once the space is no longer full.
        _spaceTitle->setStyleSheet(
            space.full ? QStringLiteral("color: %1;").arg(themes::colorError().name()) : QString());
        _spaceUsage->setText(space.usage);
        _spaceUsage->show();
        // A ratio of 0.5 gives 500, half of the bar's range; the cast drops any fraction.
        // QProgressBar ignores values outside its range.
        _spaceBar->setValue(int(space.ratio * 1000));
        _spaceBar->setStyleSheet(
            QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                           "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                .arg(themes::colorBackground2().name(),
                    (space.full ? themes::colorError() : themes::colorPrimary()).name()));
        _spaceBar->show();
    }
    _sequence->setText(model->sequenceText());
    _upgrade->setVisible(SyncCloudDialogVm::showUpgrade(Master::vipTypeValue()));
    buildRows();
}

void SyncCloudDialog::buildRows()
{
    const QList<SyncCloudItemVo> items
        = vm()->loaded() ? vm()->model()->unSyncList() : QList<SyncCloudItemVo>();
    _list->setCurrentIndex(items.isEmpty() ? 0 : 1);
    // Equal items keep their widgets, so a refresh that changes just the usage or the sequence
    // leaves the rows alone. The size check makes sure the widgets really match the remembered
    // items.
    if (items == _shownItems && _rowWidgets.size() == items.size())
        return;
    _shownItems = items;
    // Deleting a widget also takes it out of its layout, which leaves the stretch as the one
    // remaining item.
    for (QWidget *row : std::as_const(_rowWidgets))
        delete row;
    _rowWidgets.clear();
    for (const SyncCloudItemVo &item : items) {
        QWidget *row = buildRow(item);
        // The index just before the stretch: with two rows in place count() is 3, so the third row
        // goes in at 2 and the list order is kept.
        _rows->insertWidget(_rows->count() - 1, row);
        _rowWidgets.append(row);
    }
}

QWidget *SyncCloudDialog::buildRow(const SyncCloudItemVo &item)
{
    const bool chapter = item.type == DocBookChapter::documentType;
    // Only a chapter can count as conflicting: a chapter with conflict 0 shows as waiting, and
    // another type with conflict 1 stays a plain row without a state.
    const bool conflict = chapter && item.conflict >= 1;
    // The widget's type decides whether a row reacts: clickRow looks for a QPushButton, and the
    // connection below casts to one.
    QWidget *row = conflict ? new QPushButton : new QWidget;
    row->setObjectName(QStringLiteral("SyncRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    // With the layout's spacing of 8 this makes 80 + 8, so rows repeat every rowHeight pixels.
    row->setFixedHeight(rowHeight - 8);
    row->setStyleSheet(
        QStringLiteral(
            "#SyncRow { background: %1; border: 1px solid %2; border-radius: 4px; text-align: left; }")
            .arg(themes::colorBackground().name(QColor::HexArgb), themes::colorDivider().name()));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    auto *text = new QVBoxLayout;
    text->addWidget(elided(item.name, 0, listTextWidth));
    text->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(24);
    QLabel *detail = elided(item.detail, 11, listTextWidth - 100);
    bottom->addWidget(detail);
    if (chapter) {
        auto *state = new QLabel(conflict ? QStringLiteral("章节多端冲突") : QStringLiteral("待上传"));
        // rowTexts finds the state label by this name.
        state->setObjectName(QStringLiteral("RowState"));
        if (conflict)
            state->setStyleSheet(QStringLiteral("color: %1;").arg(themes::colorWarn().name()));
        bottom->addWidget(state);
    }
    bottom->addStretch();
    text->addLayout(bottom);
    line->addLayout(text, 1);
    if (conflict) {
        auto *open = new GlyphIcon(Glyphs::chevronRight, 14, QColor());
        open->setColorSource([] { return themes::colorTextDisable(); });
        line->addWidget(open);
        // Copied because item refers to an element of buildRows' local list, which is gone by the
        // time of a click.
        const std::int64_t id = item.id;
        connect(static_cast<QPushButton *>(row), &QPushButton::clicked, this, [this, id] {
            // One conflict dialog at a time: clicks while it is open are ignored.
            if (_conflict && _conflict->isOpen())
                return;
            _conflict = new ChapterConflictDialog(id);
            detachLogged(_conflict->show(), QStringLiteral("ChapterConflictDialog.show"));
        });
    }
    return row;
}

QStringList SyncCloudDialog::rowTexts() const
{
    QStringList texts;
    for (QWidget *row : _rowWidgets) {
        const QList<QLabel *> labels = row->findChildren<QLabel *>();
        const auto *state = row->findChild<QLabel *>(QStringLiteral("RowState"));
        // Reads tooltips because the visible text may be cut. The name and detail are the first
        // two labels by the order in which buildRow lays them out, so a label placed before them
        // would shift the result.
        texts << labels.value(0)->toolTip() + QLatin1Char('|') + labels.value(1)->toolTip() + QLatin1Char('|')
                + (state ? state->text() : QString());
    }
    return texts;
}

void SyncCloudDialog::clickRow(int index)
{
    if (index < 0 || index >= _rowWidgets.size())
        return;
    // The cast gives null for a plain row, which is how a click there does nothing.
    if (auto *button = qobject_cast<QPushButton *>(_rowWidgets[index]))
        button->click();
}

bool SyncCloudDialog::emptyShown() const
{
    // False as well before createChild has made the list.
    return _list && _list->currentIndex() == 0;
}
