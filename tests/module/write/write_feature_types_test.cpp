/*
 * Checks the identity rules of write features and of the shortcuts that wrap them, the error for a
 * feature that has no script, and the link from a stateful feature to its page. Two small features
 * that share an id but not a type show which part of the comparison decides, and shortcuts pass
 * the question on to the feature they hold.
 */
#include "module/write/shortcut.h"
#include "module/write/write_feature.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

namespace {

class Undo : public WriteFeature
{
public:
    explicit Undo(QString id = QStringLiteral("undo"))
        : WriteFeature(std::move(id), QStringLiteral("撤销"), QStringLiteral("撤销之前编辑的内容"), 59011)
    { }
};

// Uses the id of the other feature on purpose, so only the type can tell them apart.
class Redo : public WriteFeature
{
public:
    Redo()
        : WriteFeature(QStringLiteral("undo"), QStringLiteral("重做"), QString())
    { }
};

} // namespace

TEST(WriteFeatureTypes, FeaturesAreEqualByTypeAndId)
{
    EXPECT_EQ(Undo(), Undo()) << "two objects of one kind and id";
    EXPECT_FALSE(Undo() == Undo(QStringLiteral("redo")));
    EXPECT_FALSE(Undo() == Redo()) << "another kind with the same id";
    // The hash comes from the id alone. Equal features therefore hash alike, as hashed containers
    // require, and two kinds with one id merely collide.
    EXPECT_EQ(qHash(Undo()), qHash(QStringLiteral("undo")));
    EXPECT_EQ(toString(Undo()), QStringLiteral("WriteFeature{id: undo, name: 撤销}"));
}

TEST(WriteFeatureTypes, AFeatureWithoutScriptCannotBeRun)
{
    try {
        (void)Undo().script();
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "a script was answered";
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("不可执行的脚本"));
    }
}

TEST(WriteFeatureTypes, ShortcutsAreEqualByTheirFeatures)
{
    const auto undo = std::make_shared<Undo>();
    Shortcut first(undo);
    EXPECT_EQ(first, Shortcut(undo)) << "the same object";
    // Two separate objects are compared here, so comparing the pointers would not be enough.
    EXPECT_EQ(first, Shortcut(std::make_shared<Undo>())) << "equal features";
    EXPECT_FALSE(first == Shortcut(std::make_shared<Redo>()));
    EXPECT_EQ(qHash(first), qHash(QStringLiteral("undo")));
    EXPECT_EQ(toString(first), QStringLiteral("Shortcut{feature: WriteFeature{id: undo, name: 撤销}}"));
    EXPECT_FALSE(first.lastData.has_value()) << "empty until its icon was drawn";
}

TEST(WriteFeatureTypes, StatefulFeaturesForgetAClosedPage)
{
    class Page
        : public QObject
        , public WritePageAction
    {
    public:
        void showPanel(PanelName) override { }
        QCoro::Task<void> hidePanel(PanelName) override { co_return; }
        void updatePanel() override { }
    };
    class Setting
        : public WriteFeature
        , public ScriptStateful
    {
    public:
        QCoro::Task<void> runDirect() override { co_return; }
    };
    Setting feature;
    EXPECT_EQ(feature.state.get(), nullptr) << "unset before the first build";
    auto page = std::make_unique<Page>();
    feature.state = page.get();
    EXPECT_EQ(feature.state.get(), page.get());
    // Nothing assigns the state here: destroying the page alone must clear it, or the feature
    // would keep a dangling pointer.
    page.reset();
    EXPECT_EQ(feature.state.get(), nullptr);
}
