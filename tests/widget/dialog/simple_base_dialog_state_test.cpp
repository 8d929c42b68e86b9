/*
 * Opens a dialog state and checks that its view model can be looked up while it is open, holds one
 * plain BaseModel and subscribes to no network changes, then that the lookup finds nothing after
 * dismissal.
 */
#include "page/view_model_registry.h"
#include "widget/dialog/simple_base_dialog_state.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using SimpleBaseDialogStateTest = WindowFixture;

TEST_F(SimpleBaseDialogStateTest, ViewModelHasThePlainModelAndDoesNotListenToTheNetwork)
{
    int subscriptions = 0;
    // Set before the dialog is made, so subscriptions during construction count too.
    BaseViewModel::setNetworkSubscriber([&](QObject *, std::function<void()>) { ++subscriptions; });
    QPointer<SimpleBaseDialogState> dialog = new SimpleBaseDialogState;
    auto completion = dialog->open();

    SimpleViewModel *vm = dialog->vm();
    EXPECT_EQ(findVMOpt<SimpleViewModel>(), vm);
    ASSERT_EQ(vm->allModels().size(), 1);
    BaseModel *model = vm->allModels().first();
    EXPECT_EQ(model->metaObject(), &BaseModel::staticMetaObject);
    EXPECT_EQ(model->vm(), vm);
    EXPECT_EQ(subscriptions, 0);

    dialog->dismiss(QVariant(true));
    EXPECT_TRUE(completion.isCompleted());
    // Deferred deletes wait for an event loop; this delivers them before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(findVMOpt<SimpleViewModel>(), nullptr);
    BaseViewModel::setNetworkSubscriber({});
}

} // namespace
