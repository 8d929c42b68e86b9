#pragma once

#include "desktop/page/home/bookshelf/vm/book_in_group_page_vm.h"
#include "menu_panel/menu_data.h"
#include "widget/page/base_state.h"

class AppMenuPanel;
class BookshelfDisplayView;
class QLabel;
class StableBtn;

// The books of one group in the shelf's display mode, on the bookshelf's own navigator: the header
// leads back to the shelf and holds the group's menu (sort, batch edit, rename, dissolve).
class BookInGroupPage : public StateOf<BookInGroupPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/book_in_group");

    explicit BookInGroupPage(QWidget *parent = nullptr);
    ~BookInGroupPage() override;

    // Opens the group's page on the bookshelf's navigator; completes when it closes.
    static QCoro::Task<> goTo(const GroupVo &group);

    QLabel *titleLabel() const { return _title; }
    StableBtn *backButton() const { return _back; }
    BookshelfDisplayView *displayView() const { return _display; }
    MenuData getMoreOptions(const GroupVo &group);
    // Back to the shelf, as the header's back button.
    bool escape() override;

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;

private:
    QLabel *_title = nullptr;
    StableBtn *_back = nullptr;
    StableBtn *_more = nullptr;
    AppMenuPanel *_moreMenu = nullptr;
    BookshelfDisplayView *_display = nullptr;
};
