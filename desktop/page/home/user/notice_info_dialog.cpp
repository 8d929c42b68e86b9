/*
 * Holds three dialogs: a paged list of notices, a single picture notice for the home page and an
 * activity panel at the right edge. In the list dialog, createChild makes the widgets and the
 * pager, and the model's changed signal then makes refresh rebuild the cards; pulling down and
 * scrolling on ask the model for data and do not touch the cards directly. The picture notice is
 * held back by an id stored for the account, which a tap on the picture raises. The two picture
 * dialogs are started through static functions that check first and do not wait for the dialog to
 * close.
 */
#include "notice_info_dialog.h"

#include "desktop/page/home/login/login_link.h"
#include "module/account/master.h"
#include "tool/key/app_constants.h"
#include "tool/route/routes.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/time/times.h"
#include "user_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/display/app_image.h"
#include "widget/display/themed_text.h"
#include "widget/list/list_pager.h"
#include "widget/scroll/pull_refresh_area.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

DialogOptions noticeOptions()
{
    DialogOptions options;
    options.borderRadius = 6;
    return options;
}

// A picture that acts as a button.
class TapImage : public QWidget
{
public:
    TapImage(const QString &url, QSize size, std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        AppImage *image = AppImage::network(url, {double(size.width()), double(size.height())}, this);
        image->setGeometry(rect());
        // The picture covers the whole widget, so without this it would be the one under the
        // pointer; now press and release go straight to the TapImage.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing outside the picture cancels the tap. The callback is tested because calling an
        // empty std::function throws.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

} // namespace

NoticeInfoDialog::NoticeInfoDialog(QWidget *parent)
    : BaseDialog(noticeOptions(), parent)
{ }

NoticeInfoDialog::~NoticeInfoDialog()
{
    disposeState();
}

QCoro::Task<> NoticeInfoDialog::showNotices()
{
    auto *dialog = new NoticeInfoDialog;
    auto showing = dialog->show();
    co_await std::move(showing);
}

QWidget *NoticeInfoDialog::createChild()
{
    using namespace UserPageParts;
    auto *child = new QWidget;
    child->setFixedSize(407, 640);
    auto *column = new QVBoxLayout(child);
    column->setContentsMargins(20, 8, 8, 12);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(new CloseBtn([this] { dismiss(); }));
    column->addLayout(top);
    auto *header = new QHBoxLayout;
    header->addWidget(ThemedText::text(QStringLiteral("消息通知"), 18, std::nullopt, true));
    header->addStretch();
    _filter = new LoginLink(QStringLiteral("筛选"),
        [this] { detachLogged(vm()->toggleFilter(), QStringLiteral("NoticeInfoViewVm.toggleFilter")); });
    header->addWidget(_filter);
    header->addSpacing(12);
    column->addLayout(header);

    auto *listBox = new QWidget;
    auto *listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    // The empty text lies inside the list, which can still be pulled down to start over.
    _empty = ThemedText::text(QStringLiteral("暂无消息通知哦～"), 13, themes::colorTextDisable);
    _empty->setAlignment(Qt::AlignCenter);
    // The stretch lets the text fill the list's height while it is visible. Once hidden it takes
    // no part in the layout, and the cards get the room.
    listColumn->addWidget(_empty, 1);
    _list = new QVBoxLayout;
    _list->setContentsMargins(0, 0, 12, 0);
    _list->setSpacing(16);
    listColumn->addLayout(_list);
    _scroll = new PullRefreshArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // setWidget() switches automatic background filling on for the widget it receives, so
    // switching it off has to come after this call.
    _scroll->setWidget(listBox);
    // The list lies on the dialog's own colour, in day and night alike.
    listBox->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);
    // The footer lies below the scroll area, not in it, so it stays in view while the list moves.
    // It starts empty and is handed to the pager further down.
    _footer = ThemedText::text(QString(), 12, themes::colorTextDisable);
    _footer->setAlignment(Qt::AlignCenter);
    column->addWidget(_footer);
    connect(_scroll, &PullRefreshArea::refreshRequested, this, &NoticeInfoDialog::refreshList);
    // Loading more is off while the list is empty.
    ListPager::Source source;
    source.hasMore = [this] { return !vm()->noticeList().empty() && vm()->hasNext(); };
    source.load = [this] { return vm()->loadMoreNoticeList(); };
    source.rowCount = [this] { return int(vm()->noticeList().size()); };
    ListPager::Texts texts;
    texts.idle = QStringLiteral("上拉加载");
    texts.done = QStringLiteral("加载完成");
    texts.noMore = QStringLiteral("没有更多消息啦！");
    // Must exist before the first refresh(), which calls rowsChanged() on it. Its callbacks
    // capture the dialog, which is also its parent.
    _pager = new ListPager(_scroll, std::move(source), std::move(texts), this);
    _pager->setFooter(_footer);
    return child;
}

void NoticeInfoDialog::initState()
{
    // The base comes first. The refresh() below uses _filter, _list, _footer and _pager, all made
    // in createChild(), so they have to exist by then.
    BaseDialog::initState();
    connect(vm(), &NoticeInfoViewVm::changed, this, &NoticeInfoDialog::refresh);
    refresh();
}

void NoticeInfoDialog::refreshList()
{
    // The model is emptied and the pager told of it before the new load starts, so the pager does
    // not go on counting the old rows. The load is not awaited: the pull gesture is finished at
    // once, and the cards follow when the model emits changed.
    vm()->reset();
    _pager->rowsChanged();
    detachLogged(vm()->getNoticeList(), QStringLiteral("NoticeInfoViewVm.getNoticeList"));
    _scroll->finishRefresh(true);
}

void NoticeInfoDialog::refresh()
{
    // Passes the colour function itself and not the colour it gives at this moment.
    _filter->setColor(vm()->filtered() ? themes::colorPrimary : themes::colorText);
    for (QWidget *card : std::as_const(_cards)) {
        _list->removeWidget(card);
        card->deleteLater();
    }
    _cards.clear();
    // With the cards removed, what remains is the stretch of the previous run. Left in place it
    // would sit above the new cards and push them down. takeAt() hands over ownership, so the item
    // is deleted here.
    while (QLayoutItem *rest = _list->takeAt(0))
        delete rest;
    for (const NoticeListDto::Data &notice : vm()->noticeList()) {
        QWidget *made = card(notice);
        _cards << made;
        _list->addWidget(made);
    }
    const bool empty = vm()->noticeList().empty();
    // The stretch keeps a few cards together at the top. An empty list gets none, which leaves the
    // height to the empty text.
    if (!empty)
        _list->addStretch();
    _empty->setVisible(empty);
    _footer->setVisible(!empty);
    _pager->rowsChanged();
}

// Builds one card without a parent; refresh() gives it one by adding it to the list's layout and
// keeps it in _cards for removal.
QWidget *NoticeInfoDialog::card(const NoticeListDto::Data &notice)
{
    using namespace UserPageParts;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *title = ThemedText::text(notice.title, 15, std::nullopt, true);
    title->setWordWrap(true);
    column->addWidget(title);
    if (notice.cover && !notice.cover->isEmpty()) {
        // The width of 355 fits the 367 pixels of a row: 407 less the margins of 20 and 8 and the
        // list's own 12 at the right. A missing or empty cover adds no widget and so leaves no
        // gap.
        AppImage *cover = AppImage::network(*notice.cover, {355.0, 160.0, 8});
        column->addWidget(cover);
    }
    QLabel *content = ThemedText::text(notice.content, 13);
    content->setWordWrap(true);
    column->addWidget(content);
    auto *bottom = new QHBoxLayout;
    // The time is in milliseconds since the epoch and becomes a date in the local time zone.
    bottom->addWidget(ThemedText::text(
        Times::formatDateDay(QDateTime::fromMSecsSinceEpoch(notice.time)), 11, themes::colorTextDisable));
    bottom->addStretch();
    if (notice.link && !notice.link->isEmpty()) {
        // Copied for the click handler, because the notice belongs to the model's list and may be
        // gone when the link is clicked.
        const QString link = *notice.link;
        auto *details = new LoginLink(QStringLiteral("查看详情 >"), [link] { Routes::openLink(link); });
        details->setFontSize(12);
        bottom->addWidget(details);
    }
    column->addLayout(bottom);
    return box;
}

// The options come from a lambda called on the spot, since the base class is constructed before
// the members. For the same reason _notice is not yet set while the base constructor runs.
HomeNoticeDialog::HomeNoticeDialog(NoticeBoardDto notice, QWidget *parent)
    : BaseDialog(
        [] {
            DialogOptions options = DialogOptions::ofWidth(300);
            options.barrierDismissible = false;
            options.borderRadius = 6;
            return options;
        }(),
        parent)
    , _notice(std::move(notice))
{ }

HomeNoticeDialog::~HomeNoticeDialog()
{
    disposeState();
}

bool HomeNoticeDialog::shouldShow(const NoticeBoardDto &notice)
{
    // The highest id remembered for this account, 0 when there is none. With 7 stored, notices 5
    // and 7 stay away and 8 is shown; a notice whose id is 0 or less is shown every time.
    const qint64 seen = kv().readInt(AppConstants::keyNoticeHomepage(Master::uid()), 0);
    return !(notice.id > 0 && seen >= notice.id);
}

void HomeNoticeDialog::showHomeNoticeDialog(const NoticeBoardDto &notice)
{
    if (!shouldShow(notice))
        return;
    auto *dialog = new HomeNoticeDialog(notice);
    detachLogged(dialog->show(), QStringLiteral("HomeNoticeDialog.show"));
}

void HomeNoticeDialog::tapPicture()
{
    const QString key = AppConstants::keyNoticeHomepage(Master::uid());
    // The stored id only goes up: with 7 stored, a tap on notice 8 writes 8 and one on notice 5
    // writes nothing. The close button writes nothing either, so a notice closed that way can
    // appear again.
    if (kv().readInt(key, 0) < _notice.id)
        detachLogged(kv().setInt(key, _notice.id), QStringLiteral("HomeNoticeDialog.remember"));
    Routes::openLink(_notice.link);
}

QWidget *HomeNoticeDialog::createChild()
{
    auto *child = new QWidget;
    // The width is fixed and the height follows from the content: 400 for the picture, 20 between
    // and 40 for the button, 460 in all.
    child->setFixedWidth(300);
    auto *column = new QVBoxLayout(child);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    _picture = new TapImage(_notice.image, QSize(300, 400), [this] { tapPicture(); });
    column->addWidget(_picture);
    auto *close = new CloseBtn([this] { dismiss(); });
    close->setFixedSize(40, 40);
    column->addWidget(close, 0, Qt::AlignHCenter);
    return child;
}

ActiveAnliDialog::ActiveAnliDialog(QString link, QString imageBody, QString imageJoin, QWidget *parent)
    : BaseDialog(
        [] {
            DialogOptions options = DialogOptions::ofWidth(375);
            options.alignment = Qt::AlignRight;
            options.borderRadius = 0;
            options.barrierColor = QColor(Qt::transparent);
            return options;
        }(),
        parent)
    , _link(std::move(link))
    , _imageBody(std::move(imageBody))
    , _imageJoin(std::move(imageJoin))
{ }

ActiveAnliDialog::~ActiveAnliDialog()
{
    disposeState();
}

void ActiveAnliDialog::showActivityPanel(QString link, QString imageBody, QString imageJoin)
{
    // The panel needs its link and both pictures; if one is empty, no dialog is made.
    if (link.isEmpty() || imageBody.isEmpty() || imageJoin.isEmpty())
        return;
    auto *dialog = new ActiveAnliDialog(std::move(link), std::move(imageBody), std::move(imageJoin));
    detachLogged(dialog->show(), QStringLiteral("ActiveAnliDialog.show"));
}

void ActiveAnliDialog::join()
{
    // Opens the link and leaves the panel open; closing is up to the button in the title row.
    Routes::openLink(_link);
}

QWidget *ActiveAnliDialog::createChild()
{
    auto *child = new QWidget;
    child->setFixedWidth(375);
    child->setMinimumHeight(600);
    auto *column = new QVBoxLayout(child);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 8, 8);
    titleRow->addWidget(ThemedText::text(QStringLiteral("安利种草赢会员福利"), 16, std::nullopt, true));
    titleRow->addStretch();
    titleRow->addWidget(new CloseBtn([this] { dismiss(); }));
    column->addLayout(titleRow);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The picture is given a width but no height, so it may be taller than the panel. It alone
    // scrolls, while the title row and the join button stay in place.
    scroll->setWidget(AppImage::network(_imageBody, {375.0, std::nullopt}));
    column->addWidget(scroll, 1);
    // Centred in the panel's 375 pixels, a width of 343 leaves 16 at either side, in line with the
    // left margin of the title.
    _join = new TapImage(_imageJoin, QSize(343, 44), [this] { join(); });
    column->addWidget(_join, 0, Qt::AlignHCenter);
    return child;
}
