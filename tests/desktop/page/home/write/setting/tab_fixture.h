#pragma once

#include "desktop/page/home/write/vm/write_page_vm.h"
#include "module/write/master_stand_in.h"
#include "page/view_model_registry.h"
#include "testkit/services/services_test.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/window_fixture.h"

#include <QCoroTimer>

#include <memory>

// The settings store in a temporary home, a window for dialogs and a writing page's view model
// without a book, registered as an open page is: the tabs' rebuild requests are counted.
class TabFixture : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        window = std::make_unique<TestWindow>();
        page = std::make_unique<WritePageVm>();
        ViewModelRegistry::add(typeid(WritePageVm), page.get());
        QObject::connect(page.get(), &WritePageVm::pageRebuild, &context, [this] { ++rebuilds; });
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
            [this](const QString &text, Toasts::Kind, int) { toasts << text; });
    }

    void TearDown() override
    {
        ViewModelRegistry::remove(typeid(WritePageVm), page.get());
        page.reset();
        window.reset();
        QCoreApplication::processEvents();
        standIn.release();
        ServicesTest::TearDown();
    }

    // A signed-in account of the membership level (1 free, 2 advance, 3 profession).
    void setMember(qint64 level)
    {
        standIn.makeCurrent(home(), 7, true);
        AccountPo account = Master::account();
        account.vipType = level;
        UserDatabase::instance().accountDao().createOrUpdate(account);
        waitFor(Master::init());
    }

    static void spin(int ms = 20) { waitFor(QCoro::sleepFor(std::chrono::milliseconds(ms))); }

    static void click(QWidget *widget, QPoint at) { sendClick(widget, at); }
    static void click(QWidget *widget) { sendClick(widget); }

    // A widget shown in the window as a tab is shown in the dialog.
    template<typename T> T *showInWindow(T *widget)
    {
        widget->setParent(window->window);
        widget->setGeometry(0, 0, 519, 466);
        widget->show();
        return widget;
    }

    std::unique_ptr<TestWindow> window;
    std::unique_ptr<WritePageVm> page;
    MasterStandIn standIn;
    QObject context;
    int rebuilds = 0;
    QStringList toasts;
};
