/*
 * Runs one test body over three prompt functions, each paired with the title and text its dialog
 * must show. The body starts the prompt, polls the fixture's window until an open ConfirmDialog
 * turns up, checks its parts and then dismisses it.
 */
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "window_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

struct PromptCase
{
    const char *name;
    std::function<QCoro::Task<>()> show;
    const char *title;
    const char *text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PromptCase's namespace;
// failures then print the case's name instead of raw bytes.
void PrintTo(const PromptCase &c, std::ostream *os)
{
    *os << c.name;
}

class MobilePromptsTest
    : public WindowFixture
    , public ::testing::WithParamInterface<PromptCase>
{
protected:
    ConfirmDialog *openPrompt() const
    {
        // A closed dialog can still be in the window's tree, so being found is not enough.
        for (auto *dialog : _window->findChildren<ConfirmDialog *>()) {
            if (dialog->isOpen())
                return dialog;
        }
        return nullptr;
    }
};

// One button "知道了", the code to scan under the text, 360 wide and closed by a click beside it.
TEST_P(MobilePromptsTest, ShowsTheMobileAppsCode)
{
    auto shown = GetParam().show();
    ConfirmDialog *prompt = nullptr;
    // The predicate also stores the dialog it finds; a timeout ends the test here, before the null
    // pointer is used.
    ASSERT_TRUE(waitUntil([&] { return (prompt = openPrompt()) != nullptr; }));
    EXPECT_EQ(prompt->titleLabel()->text(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(prompt->contentLabel()->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(prompt->cancelButton(), nullptr);
    EXPECT_EQ(prompt->confirmButton()->text(), QStringLiteral("知道了"));
    EXPECT_NE(prompt->closeButton(), nullptr);
    EXPECT_EQ(prompt->options().maxWidth, 360);
    const auto pictures = prompt->findChildren<QLabel *>();
    // Text labels have a null pixmap, so only a picture label of exactly 200 by 200 counts.
    EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(),
        [](QLabel *label) { return !label->pixmap().isNull() && label->size() == QSize(200, 200); }));
    prompt->requestDismissFromBarrier();
    EXPECT_FALSE(prompt->isOpen());
}

INSTANTIATE_TEST_SUITE_P(Prompts, MobilePromptsTest,
    ::testing::Values(PromptCase {"VipUpgrade", &MobilePrompts::showVipUpgrade, "会员中心",
                          "您好，桌面端暂不支持查看会员中心，您可以扫码下载墨岚创作移动端进行操作。"},
        PromptCase {"LingRecharge", &MobilePrompts::showLingRecharge, "暂不支持",
            "您好，桌面端暂不支持直接充值灵石，您可以扫码下载墨岚创作移动端进行操作。"},
        PromptCase {"BillRecharge", &MobilePrompts::showBillRecharge, "暂不支持",
            "您好，桌面端暂不支持查看灵石明细，您可以扫码下载墨岚创作移动端进行操作。"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
