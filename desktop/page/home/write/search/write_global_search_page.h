#pragma once

#include "desktop/page/home/write/search/vm/write_global_search_page_vm.h"
#include "widget/page/base_state.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ReplaceText;
class WriterModel;

// The whole-text search page ("/write_global_search"): a panel over the writing page with the keyword
// field, the scope buttons "本卷" and "本书" and the hit list at the left, and the opened hit's text
// at the right, where occurrences are replaced one by one, all at once or undone.
class WriteGlobalSearchPage : public StateOf<WriteGlobalSearchPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/write_global_search");
    static constexpr QSize panelSize {800, 560};

    // Opens the page on the root navigator; completes when it closes.
    static QCoro::Task<> goTo(WriteGlobalSearchData data);
    // Opens it for the chapter shown in the writing page's editor (see WriteGlobalSearchOpening).
    static QCoro::Task<> openFor(QPointer<WriterModel> model);

    // Opened by its route with the data as route data, or with the data given here.
    explicit WriteGlobalSearchPage(
        std::optional<WriteGlobalSearchData> data = std::nullopt, QWidget *parent = nullptr);
    ~WriteGlobalSearchPage() override;

    QLineEdit *keywordField() const { return _keyword; }
    QPushButton *volumeButton() const { return _volumeBtn; }
    QPushButton *bookButton() const { return _bookBtn; }
    QListView *hitList() const { return _list; }
    QLabel *emptyLabel() const { return _empty; }
    // "(●´∀｀●)ﾉ" while no hit is opened.
    QLabel *idleLabel() const { return _idle; }
    QLabel *heading() const { return _heading; }
    ReplaceText *replaceText() const { return _replaceText; }
    QLineEdit *replacementField() const { return _replacement; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }
    QLabel *counter() const { return _counter; }
    QPushButton *replaceButton() const { return _replaceOne; }
    QPushButton *replaceAllButton() const { return _replaceAll; }
    QPushButton *undoButton() const { return _undo; }
    QToolButton *closeButton() const { return _close; }

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildLeft();
    QWidget *buildRight();
    QWidget *buildBottomBar();
    void updateScope();
    void updateHitList();
    void updateOpened();
    void updateBottomBar();

    std::optional<WriteGlobalSearchData> _data;
    QWidget *_panel = nullptr;
    QLineEdit *_keyword = nullptr;
    QPushButton *_volumeBtn = nullptr;
    QPushButton *_bookBtn = nullptr;
    QStackedWidget *_listStack = nullptr;
    QListView *_list = nullptr;
    QLabel *_empty = nullptr;
    QStackedWidget *_openedStack = nullptr;
    QLabel *_idle = nullptr;
    QLabel *_heading = nullptr;
    ReplaceText *_replaceText = nullptr;
    QLineEdit *_replacement = nullptr;
    QToolButton *_previous = nullptr;
    QToolButton *_next = nullptr;
    QLabel *_counter = nullptr;
    QPushButton *_replaceOne = nullptr;
    QPushButton *_replaceAll = nullptr;
    QPushButton *_undo = nullptr;
    QToolButton *_close = nullptr;
};
