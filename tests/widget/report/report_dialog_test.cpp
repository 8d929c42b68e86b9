#include "data/api/api_fixture.h"
#include "menu_panel/menu_panel.h"
#include "module/resource/fake_object_store.h"
#include "tool/storage/file_dialogs.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/report/report_dialog.h"
#include "widget/report/report_dialog_vm.h"
#include "widget/window_fixture.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const char *kSecretId = "AKIDreport";
const char *kSecretKey = "reportSecret";
const char *kRegion = "ap-guangzhou";

// The platform's picker, answering what the test sets.
class PickerStandIn : public FileDialogs
{
public:
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool) override
    {
        asked = extensions;
        co_return std::optional<QStringList>(answer);
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }

    std::optional<QStringList> answer;
    QStringList asked;
};

// The report dialog in a window, against a loopback app service and a fake object store that
// checks every signature.
class ReportDialogTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        _window = std::make_unique<TestWindow>();
        FileDialogs::install(&picker);
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &_context,
            [this](const QString &text) { toasts << text; });
        // Each file gets the object name "report/<file name>".
        LoopbackServer::Script token;
        token.dynamic = [this](const LoopbackServer::Received &request) {
            const std::string name = Json::parse(request.body)["filename"].get<std::string>();
            Json data = {{"key", "report/" + name}, {"secretId", kSecretId}, {"secretKey", kSecretKey},
                {"endpoint", store.endpoint()}, {"region", kRegion}, {"bucket", "report-1250000000"},
                {"link", "https://cdn.example.cn/"}};
            LoopbackServer::Script answer;
            answer.body = Json {{"code", 200}, {"desc", "成功"}, {"data", data}}.dump();
            return answer;
        };
        server.answer("/primary/resource/token", token);
        server.answerJson("/primary/report/submit", R"({"code":200,"desc":"成功","data":null})");
    }
    void TearDown() override
    {
        FileDialogs::install(nullptr);
        _window.reset();
        ApiFixture::TearDown();
    }

    ReportDialog *open()
    {
        ResourceManager::Services services;
        services.api = [this]() -> AppApi & { return client().app(); };
        services.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()); };
        auto *dialog = new ReportDialog({42, QStringLiteral("spelling"), 1024}, services);
        completion.emplace(dialog->open());
        return dialog;
    }
    QString picture(const QString &name, qint64 size = 4096)
    {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(out.resize(size));
        return file;
    }
    // Waits until the dialog has closed; true when it closed without a result.
    bool closedWithoutResult()
    {
        return waitUntil([this] { return completion->isCompleted(); }) && !completion->peek()->isValid();
    }
    void typeDescription(ReportDialog *dialog, const QString &text)
    {
        dialog->descriptionField()->setFocus();
        QTest::keyClicks(dialog->descriptionField(), text);
    }
    static void eraseDescription(ReportDialog *dialog)
    {
        while (!dialog->descriptionField()->toPlainText().isEmpty())
            QTest::keyClick(dialog->descriptionField(), Qt::Key_Backspace);
    }

    PickerStandIn picker;
    FakeObjectStore store {kSecretId, kSecretKey, kRegion};
    QStringList toasts;
    std::optional<Completer<QVariant>> completion;

private:
    QObject _context;
    std::unique_ptr<TestWindow> _window;
};

// A freshly opened dialog can be sent at once with the first reason and no screenshot.
TEST_F(ReportDialogTest, FreshDialogSendsTheFirstReasonAtOnce)
{
    ReportDialog *dialog = open();
    EXPECT_EQ(dialog->chosenReason(), 0);
    EXPECT_TRUE(dialog->confirmEnabled());
    dialog->confirmButton()->press();

    ASSERT_TRUE(closedWithoutResult());
    EXPECT_EQ(server.count("/primary/resource/token"), 0u);
    const auto sent = server.receivedAt("/primary/report/submit");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bodyOf(sent.front()),
        (Json {{"userId", 42}, {"scene", "spelling"}, {"option", "色情低俗"}, {"content", ""}, {"image", ""},
            {"roomNo", 1024}}));
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("举报成功")}));
}

// The confirm button follows the description and the screenshots once a reason has been chosen;
// the chosen reason does not react to clicks.
TEST_F(ReportDialogTest, ConfirmNeedsADescriptionOrAScreenshot)
{
    ReportDialog *dialog = open();
    ASSERT_EQ(dialog->reasonBoxes().size(), 6);
    dialog->reasonBoxes().at(0)->press();
    EXPECT_TRUE(dialog->confirmEnabled());
    dialog->reasonBoxes().at(4)->press();
    EXPECT_EQ(dialog->chosenReason(), 4);
    EXPECT_FALSE(dialog->confirmEnabled());

    typeDescription(dialog, QStringLiteral("ab"));
    EXPECT_TRUE(dialog->confirmEnabled());
    eraseDescription(dialog);
    EXPECT_FALSE(dialog->confirmEnabled());

    dialog->addScreenshot(picture(QStringLiteral("a.png")));
    EXPECT_TRUE(dialog->confirmEnabled());
    dialog->removeScreenshot(0);
    EXPECT_FALSE(dialog->confirmEnabled());
    // A disabled confirm button sends nothing: the report would be on its way from the press on.
    dialog->onConfirm();
    EXPECT_FALSE(dialog->isCommitting());
    EXPECT_EQ(server.count("/primary/report/submit"), 0u);
    dialog->onCancel();
    EXPECT_TRUE(closedWithoutResult());
}

// At most two screenshots, none twice; a right click on one offers "删除截图", which frees the add
// button again.
TEST_F(ReportDialogTest, ScreenshotsArePickedAndRemoved)
{
    ReportDialog *dialog = open();
    const QString first = picture(QStringLiteral("第一张.png"));
    const QString second = picture(QStringLiteral("second.jpg"));
    picker.answer = QStringList {first, second};
    dialog->addButton()->press();
    ASSERT_TRUE(waitUntil([&] { return !dialog->screenshots().isEmpty(); }));
    EXPECT_EQ(picker.asked, ReportDialog::imageExtensions());
    EXPECT_EQ(dialog->screenshots(), (QStringList {first}));

    // (A second press within the button's guard time would be ignored.)
    picker.answer = QStringList {first};
    waitFor(dialog->pickScreenshot());
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("截图已存在")}));
    EXPECT_EQ(dialog->screenshots().size(), 1);

    dialog->addScreenshot(second);
    EXPECT_EQ(dialog->screenshots(), (QStringList {first, second}));
    EXPECT_FALSE(dialog->addButton()->hasAction());
    dialog->addScreenshot(picture(QStringLiteral("third.png")));
    EXPECT_EQ(dialog->screenshots().size(), 2);

    ASSERT_EQ(dialog->screenshotViews().size(), 2);
    auto *menu = qobject_cast<MenuPanel *>(dialog->screenshotViews().at(0));
    ASSERT_NE(menu, nullptr);
    const QPoint at = menu->rect().center();
    QTest::mouseClick(menu, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitUntil([&] { return !menu->entryViews().isEmpty(); }));
    ASSERT_EQ(menu->entryViews().size(), 1);
    QTest::mouseClick(menu->entryViews().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->screenshots().size() == 1; }));
    EXPECT_EQ(dialog->screenshots(), (QStringList {second}));
    EXPECT_TRUE(dialog->addButton()->hasAction());
    dialog->onCancel();
}

// A picked file too large to upload is refused at once with the upload's message; a 2 GB file costs
// no disk (sparse) and no memory.
TEST_F(ReportDialogTest, AFileTooLargeToUploadIsNotTaken)
{
    ReportDialog *dialog = open();
    picker.answer = QStringList {picture(QStringLiteral("huge.png"), qint64(2) << 30)};
    dialog->addButton()->press();
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_TRUE(dialog->screenshots().isEmpty());
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("图片不能超过20MB")}));
    dialog->onCancel();
}

// Screenshots are uploaded in the order shown and the report lists their addresses in that order.
TEST_F(ReportDialogTest, UploadsTheScreenshotsInOrderThenSendsTheReport)
{
    ReportDialog *dialog = open();
    dialog->reasonBoxes().at(5)->press();
    typeDescription(dialog, QStringLiteral("abc"));
    dialog->addScreenshot(picture(QStringLiteral("b.png"), 300));
    dialog->addScreenshot(picture(QStringLiteral("a.png"), 200));
    dialog->confirmButton()->press();

    ASSERT_TRUE(closedWithoutResult());
    const auto tokens = server.receivedAt("/primary/resource/token");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(bodyOf(tokens.at(0)), (Json {{"type", 21}, {"filename", "b.png"}}));
    EXPECT_EQ(bodyOf(tokens.at(1)), (Json {{"type", 21}, {"filename", "a.png"}}));
    EXPECT_EQ(store.object("/report-1250000000/report/b.png")->size(), 300u);
    EXPECT_EQ(store.object("/report-1250000000/report/a.png")->size(), 200u);
    const Json report = bodyOf(server.receivedAt("/primary/report/submit").front());
    EXPECT_EQ(report["option"], "其他问题");
    EXPECT_EQ(report["content"], "abc");
    EXPECT_EQ(report["image"], "https://cdn.example.cn/report/b.png;https://cdn.example.cn/report/a.png");
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("举报成功")}));
}

// A refused upload is shown once as a failure toast; nothing is reported and the dialog closes as
// after a success, without "举报成功".
TEST_F(ReportDialogTest, AFailedUploadSendsNoReportAndCloses)
{
    store.refuse(403, "AccessDenied", "Access Denied.");
    ReportDialog *dialog = open();
    dialog->addScreenshot(picture(QStringLiteral("a.png")));
    dialog->confirmButton()->press();

    ASSERT_TRUE(closedWithoutResult());
    EXPECT_EQ(server.count("/primary/report/submit"), 0u);
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("文件上传失败：Access Denied.")}));
}

// While the report is on its way the dialog cannot be closed (its view model is still at work); a
// second press sends nothing more.
TEST_F(ReportDialogTest, StaysOpenWhileTheReportIsSent)
{
    LoopbackServer::Script held;
    held.hold = true;
    server.answer("/primary/report/submit", held);
    ReportDialog *dialog = open();
    dialog->confirmButton()->press();
    ASSERT_TRUE(waitUntil([&] { return server.count("/primary/report/submit") != 0; }));
    ASSERT_EQ(server.count("/primary/report/submit"), 1u);
    EXPECT_TRUE(dialog->isCommitting());
    dialog->requestDismissFromBarrier();
    dialog->onClose();
    dialog->onCancel();
    dialog->onConfirm();
    // A dismissal would have closed it at once.
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_FALSE(completion->isCompleted());

    server.release();
    ASSERT_TRUE(closedWithoutResult());
    EXPECT_EQ(server.count("/primary/report/submit"), 1u);
}

} // namespace
