#pragma once

#include <QWidget>

class HomePageVm;
class StableBtn;

// The five entries of the home menu: the four tabs and "通知". The current tab's entry is drawn
// chosen and does nothing when tapped; the others switch the tab. "通知" carries a red dot while
// notices are unread.
class MenuList : public QWidget
{
    Q_OBJECT

public:
    static inline const QStringList texts {QStringLiteral("我的书架"), QStringLiteral("数据统计"),
        QStringLiteral("休闲拼字"), QStringLiteral("设置"), QStringLiteral("通知")};

    MenuList(HomePageVm &home, QWidget *parent = nullptr);

    int currentIndex() const { return _currentIndex; }
    bool hasNotice() const { return _hasNotice; }
    StableBtn *entry(int index) const { return _entries.value(index); }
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
