#pragma once

#include "desktop/page/race/hall/vm/spelling_history_dialog_vm.h"
#include "widget/dialog/standard_dialog.h"

class HallEmptyView;
class ListPager;
class PullRefreshArea;
class QLabel;
class QVBoxLayout;

// "历史战绩": the finished races, a page more while they do not fill the list and as it reaches its
// end, page 1 again when pulled down at the top.
class SpellingHistoryDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit SpellingHistoryDialog(QWidget *parent = nullptr);
    ~SpellingHistoryDialog() override;

    SpellingHistoryDialogVm *vm() const { return typedVm<SpellingHistoryDialogVm>(); }
    // The rows' texts, one line each ("胜 字数赛 1200字/1000字 05-01 20:30 第1名").
    QStringList rowTexts() const;
    QLabel *footer() const { return _footer; }
    QLabel *emptyLabel() const;
    HallEmptyView *emptyView() const { return _empty; }
    PullRefreshArea *list() const { return _scroll; }
    ListPager *pager() const { return _pager; }

protected:
    BaseViewModel *createVM() override { return new SpellingHistoryDialogVm; }
    std::type_index vmType() const override { return typeid(SpellingHistoryDialogVm); }
    const char *vmTypeName() const override { return "SpellingHistoryDialogVm"; }
    QWidget *createBody() override;
    void initState() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // The next page, for the pager: true when it came.
    static QCoro::Task<bool> loadPage(QPointer<SpellingHistoryDialogVm> vm);
    QWidget *buildRoomItem(const SpellingRecordData &record);

    PullRefreshArea *_scroll = nullptr;
    ListPager *_pager = nullptr;
    QWidget *_rows = nullptr;
    QVBoxLayout *_rowsLayout = nullptr;
    QLabel *_footer = nullptr;
    HallEmptyView *_empty = nullptr;
    QStringList _rowTexts;
};
