#pragma once

#include "desktop/page/home/write/history/vm/chapter_history_page_vm.h"
#include "widget/page/base_state.h"

#include <QPointer>

class ChapterSession;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTextBrowser;
class QToolButton;
class SupplementUpgrade;
class TextSwitch;

// The stored versions of one chapter over the writing page: the list on the left, the selected
// version (or its diff against the chapter's text) on the right, with overwriting and clearing.
class ChapterHistoryPage : public StateOf<ChapterHistoryPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/chapter_history");
    static constexpr QSize panelSize {696, 506};

    explicit ChapterHistoryPage(QWidget *parent = nullptr);
    ~ChapterHistoryPage() override;

    // Opens the versions of the chapter on the root navigator; completes with true after an
    // overwrite, with none otherwise.
    static QCoro::Task<QVariant> goTo(std::int64_t chapterId);
    // goTo once the editor has saved the chapter when the session holds it (0: the session's
    // chapter, which a first save may only now have created).
    static QCoro::Task<QVariant> goToAfterSave(QPointer<ChapterSession> session, std::int64_t chapterId);

    QListWidget *versionList() const { return _list; }
    QToolButton *menuButton() const { return _menuBtn; }
    TextSwitch *compareSwitch() const { return _compare; }
    QTextBrowser *textView() const { return _text; }
    // The text shown instead of a version (loading, no versions), or the version's title.
    QLabel *placeholder() const { return _placeholder; }
    QLabel *titleLabel() const { return _title; }
    SupplementUpgrade *retention() const { return _retention; }
    // The menu of the menu button: "覆盖本地版本" and "清空历史版本".
    QMenu *createMenu();
    void showHelp();
    // The text area shows a diff while on.
    void setCompare(bool on);
    // The diffs shown so far; the last one is on display while comparing.
    int diffsShown() const { return _diffsShown; }

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void paintEvent(QPaintEvent *event) override;
    void applyTheme() override;

private:
    void showVersions();
    void showSelection();
    // The selected row in the theme's primary colour, the others in its text colour.
    void colourRows();
    void showText();
    QCoro::Task<> showDiff(int job);

    QListWidget *_list = nullptr;
    QToolButton *_menuBtn = nullptr;
    QStackedWidget *_stack = nullptr;
    QLabel *_placeholder = nullptr;
    QLabel *_title = nullptr;
    TextSwitch *_compare = nullptr;
    QTextBrowser *_text = nullptr;
    SupplementUpgrade *_retention = nullptr;
    bool _comparing = false;
    int _textJob = 0;
    int _diffsShown = 0;
};
