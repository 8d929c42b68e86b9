#pragma once

#include <QWidget>

class HomePageVm;
class StableBtn;

// The five entries of the home menu, icon and text: the four tabs and "通知". The current tab's entry
// is drawn chosen and does nothing when tapped; the others switch the tab. "通知" carries a red dot while
// notices are unread.
class MenuList : public QWidget
{
    Q_OBJECT

public:
    static inline const QStringList texts {QStringLiteral("我的书架"), QStringLiteral("数据统计"),
        QStringLiteral("休闲拼字"), QStringLiteral("设置"), QStringLiteral("通知")};
    // The base names of the entries' icons; the current tab's adds "_chosen".
    static inline const QStringList icons {QStringLiteral("ic_side_nav_bookshelf"),
        QStringLiteral("ic_side_nav_data"), QStringLiteral("ic_side_nav_spelling"),
        QStringLiteral("ic_side_nav_setting"), QStringLiteral("ic_side_nav_message")};

    MenuList(HomePageVm &home, QWidget *parent = nullptr);

    int currentIndex() const { return _currentIndex; }
    bool hasNotice() const { return _hasNotice; }
    StableBtn *entry(int index) const { return _entries.value(index); }
    // The icon name the entry drew last; empty before its first paint.
    QString drawnIcon(int index) const;
    void setNoticeCount(int count);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    HomePageVm &_home;
    QList<StableBtn *> _entries;
    int _currentIndex = 0;
    bool _hasNotice = false;
    bool _shown = false;
};
