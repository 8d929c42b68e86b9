#pragma once

#include "desktop/page/home/user/vm/notice_info_view_vm.h"
#include "entity/dto/notice_board_dto.h"
#include "widget/dialog/base_dialog.h"

class ListPager;
class LoginLink;
class QLabel;
class PullRefreshArea;
class QVBoxLayout;

// "消息通知": the user's notices, 407 x 640, with the filter for activity notices. The next page is
// loaded while the notices do not fill the list, and at its end; pulling down at the top (also over
// an empty list) starts over. Texts are shown as plain text; links open only through the program's
// link handlers.
class NoticeInfoDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit NoticeInfoDialog(QWidget *parent = nullptr);
    ~NoticeInfoDialog() override;

    static QCoro::Task<> showNotices();

    NoticeInfoViewVm *vm() const { return typedVm<NoticeInfoViewVm>(); }
    LoginLink *filterButton() const { return _filter; }
    QLabel *emptyLabel() const { return _empty; }
    QLabel *footerLabel() const { return _footer; }
    // The notice cards in the order shown.
    QList<QWidget *> cards() const { return _cards; }
    // What pulling down at the top does: the first page again (not waited for).
    void refreshList();
    PullRefreshArea *list() const { return _scroll; }
    ListPager *pager() const { return _pager; }

protected:
    BaseViewModel *createVM() override { return new NoticeInfoViewVm; }
    std::type_index vmType() const override { return typeid(NoticeInfoViewVm); }
    const char *vmTypeName() const override { return "NoticeInfoViewVm"; }
    QWidget *createChild() override;
    void initState() override;

private:
    void refresh();
    QWidget *card(const NoticeListDto::Data &notice);

    LoginLink *_filter = nullptr;
    QLabel *_empty = nullptr;
    QLabel *_footer = nullptr;
    PullRefreshArea *_scroll = nullptr;
    ListPager *_pager = nullptr;
    QVBoxLayout *_list = nullptr;
    QList<QWidget *> _cards;
};

// The start-up picture notice: 300 wide, closed only by its close button. A tap on the picture
// remembers the notice for the account and opens its link.
class HomeNoticeDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit HomeNoticeDialog(NoticeBoardDto notice, QWidget *parent = nullptr);
    ~HomeNoticeDialog() override;

    // Shows the notice unless the account has tapped it or a later one; returns at once.
    static void showHomeNoticeDialog(const NoticeBoardDto &notice);
    // Whether the notice is to be shown to the current account.
    static bool shouldShow(const NoticeBoardDto &notice);

    void tapPicture();
    QWidget *picture() const { return _picture; }

protected:
    QWidget *createChild() override;

private:
    NoticeBoardDto _notice;
    QWidget *_picture = nullptr;
};

// The campaign panel at the window's right edge, 375 wide: the campaign picture, the title bar and
// the join picture whose tap opens the campaign's link.
class ActiveAnliDialog : public BaseDialog
{
    Q_OBJECT

public:
    ActiveAnliDialog(QString link, QString imageBody, QString imageJoin, QWidget *parent = nullptr);
    ~ActiveAnliDialog() override;

    // The activity link's slot: opens the panel when all three are given.
    static void showActivityPanel(QString link, QString imageBody, QString imageJoin);

    void join();
    QWidget *joinButton() const { return _join; }

protected:
    QWidget *createChild() override;

private:
    QString _link;
    QString _imageBody;
    QString _imageJoin;
    QWidget *_join = nullptr;
};
