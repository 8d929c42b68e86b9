#pragma once

#include "page/base_home_page_vm.h"

class AppVersionModel;

// The home frame: which of the four tabs shows (0 bookshelf, 1 statistics, 2 word race, 3 settings;
// it starts at 0 and is not kept), and the notices entry (4), which opens the notices for a
// signed-in account and the sign-in flow otherwise without changing the tab. Its first ready ends
// start-up and then checks for a newer version without a word.
class HomePageVm : public BaseHomePageVm
{
    Q_OBJECT

public:
    static constexpr int tabCount = 4;
    static constexpr int noticeIndex = 4;

    using BaseHomePageVm::BaseHomePageVm;

    QList<BaseModel *> createModels() override;
    void ready() override;

    AppVersionModel *versionModel() const;
    int currentIndex() const { return _currentIndex; }
    void switchTab(int index) override;

signals:
    void currentIndexChanged(int index);
    void noticesRequested();
    void signInRequested();

private:
    int _currentIndex = 0;
};
