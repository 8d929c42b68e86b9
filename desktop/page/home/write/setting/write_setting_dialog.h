#pragma once

#include "widget/dialog/base_dialog.h"

#include <QList>
#include <QPointer>

class QVBoxLayout;
class TextMore;

// The writing page's settings: the tab names in a column on the left, the chosen tab on the right,
// and under a divider the entry "工作区" to the toolbar layout page. Every tab stores its values as
// they change, so the dialog has only a close button.
class WriteSettingDialog : public BaseDialog
{
    Q_OBJECT

public:
    static constexpr int dialogWidth = 720;
    static constexpr int bodyHeight = 506;
    static constexpr int columnWidth = 200;

    enum Tab { basic = 0, font = 1, compose = 2, background = 3, hotkey = 4 };

    explicit WriteSettingDialog(int initialTab = basic, QWidget *parent = nullptr);
    ~WriteSettingDialog() override;

    static const QStringList &tabTitles();
    // The tab of the index; an empty widget for a tab not made here and for any other index.
    static QWidget *buildTab(int index, QWidget *parent = nullptr);

    // Opens the dialog on the tab and completes once it is closed.
    static QCoro::Task<> showOn(int initialTab);

    int selectTabIndex() const { return _selectTabIndex; }
    // Shows the tab; the selected one stays as it is.
    void selectTab(int index);
    QWidget *currentTab() const { return _tab; }
    QList<TextMore *> tabRows() const { return _rows; }
    TextMore *workspaceRow() const { return _workspace; }
    // "工作区": the toolbar layout page, then the writing page rebuilds.
    void openWorkspace();

protected:
    QWidget *createChild() override;

private:
    void buildColumn();

    int _selectTabIndex;
    QWidget *_column = nullptr;
    QWidget *_tabHolder = nullptr;
    QVBoxLayout *_tabArea = nullptr;
    QPointer<QWidget> _tab;
    QList<TextMore *> _rows;
    TextMore *_workspace = nullptr;
};
