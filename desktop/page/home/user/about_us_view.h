#pragma once

#include "desktop/page/home/user/vm/about_us_view_vm.h"
#include "widget/page/base_state.h"

class LoginLink;
class OutlineBtn;

// "关于墨岚": the version (a click opens the application information and the debug tools), the log
// export, the app download, the agreements and the contacts.
class AboutUsView : public StateOf<AboutUsViewVm>
{
    Q_OBJECT

public:
    // `makeVm` makes the view model (the program's own when empty).
    explicit AboutUsView(std::function<AboutUsViewVm *()> makeVm = {}, QWidget *parent = nullptr);
    ~AboutUsView() override;

    LoginLink *versionLink() const { return _version; }
    OutlineBtn *exportButton() const { return _export; }

    // The version click: information, tools, confirmation, the tool.
    QCoro::Task<> appInfo();

protected:
    BaseViewModel *createVM() override { return _makeVm ? _makeVm() : new AboutUsViewVm; }
    void initState() override;

private:
    QCoro::Task<> askSequence();

    std::function<AboutUsViewVm *()> _makeVm;
    LoginLink *_version = nullptr;
    OutlineBtn *_export = nullptr;
};
