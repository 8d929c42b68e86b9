#pragma once

#include "desktop/page/home/write/history/vm/chapter_trash_page_vm.h"
#include "widget/page/base_state.h"

class QLabel;
class QListWidget;
class QMenu;
class QTextBrowser;
class QToolButton;

// The trashed chapters of one book over the writing page: the list on the left, the selected
// chapter's text on the right; a chapter is restored or deleted for good from its menus.
class ChapterTrashPage : public StateOf<ChapterTrashPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/chapter_trash");
    static constexpr QSize panelSize {700, 506};

    explicit ChapterTrashPage(QWidget *parent = nullptr);
    ~ChapterTrashPage() override;

    // Opens the trash of the book on the root navigator; completes when it closes.
    static QCoro::Task<> goTo(std::int64_t bookId);

    QListWidget *list() const { return _list; }
    QWidget *detail() const { return _detail; }
    QLabel *titleLabel() const { return _title; }
    QLabel *infoLabel() const { return _info; }
    QTextBrowser *textView() const { return _text; }
    // "恢复" and "彻底删除" for the row's chapter, or the selected one when none.
    QMenu *createMenu(std::optional<ChapterTrashVo> chapter = std::nullopt);
    // A press on a row: another row is selected, the selected one opens its menu.
    void pressRow(int row);

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void paintEvent(QPaintEvent *event) override;
    void applyTheme() override;

private:
    void showList();
    void showSelection();
    // The selected row on the dialog background, the others on none.
    void colourRows();

    QListWidget *_list = nullptr;
    QWidget *_detail = nullptr;
    QLabel *_title = nullptr;
    QLabel *_info = nullptr;
    QToolButton *_menuBtn = nullptr;
    QTextBrowser *_text = nullptr;
    std::optional<std::int64_t> _shownId;
};
