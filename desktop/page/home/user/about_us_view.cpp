/*
 * Builds a page of labelled rows in initState() and lets its clicks start coroutines that run
 * detached from the button handlers. The export goes to the view model, while the agreement and
 * contact buttons go to FeedbackHelper. A click on the version starts appInfo(), a chain of
 * dialogs in which the answer to one decides whether the next opens. The chain ends by running the
 * chosen tool, or by asking for a sequence number in askSequence() first.
 */
#include "about_us_view.h"

#include "desktop/page/home/login/login_link.h"
#include "module/helper/feedback_helper.h"
#include "tool/app/app_lifecycle.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "user_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/display/app_image.h"
#include "widget/display/themed_text.h"
#include "widget/layout/page_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The trailing stretch keeps the buttons at the left. The box is returned without a parent, so the
// caller must put it into a layout that takes it over.
QWidget *buttons(const QList<std::pair<QString, std::function<void()>>> &entries)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const auto &[caption, action] : entries)
        row->addWidget(UserPageParts::rowButton(caption, action, 96));
    row->addStretch();
    return box;
}

} // namespace

AboutUsView::AboutUsView(std::function<AboutUsViewVm *()> makeVm, QWidget *parent)
    : StateOf<AboutUsViewVm>(parent)
    , _makeVm(std::move(makeVm))
{ }

AboutUsView::~AboutUsView()
{
    // Runs here, while this class's members still exist; they are destroyed once this body ends.
    disposeState();
}

void AboutUsView::initState()
{
    using namespace UserPageParts;
    QVBoxLayout *column = titledColumn(this, QStringLiteral("关于墨岚"));
    // The click handlers hold this guarded pointer, which turns null when the page is destroyed,
    // so a late call does nothing.
    QPointer<AboutUsView> self(this);
    auto *versionBox = new QWidget;
    auto *versionRow = new QHBoxLayout(versionBox);
    versionRow->setContentsMargins(0, 0, 0, 0);
    _version = new LoginLink(AboutUsViewVm::versionName(), [self] {
        if (self)
            detachLogged(self->appInfo(), QStringLiteral("AboutUsViewVm.appInfo"));
    });
    _version->setColor(themes::colorText);
    versionRow->addWidget(_version);
    versionRow->addStretch();
    _export = rowButton(
        QStringLiteral("导出日志"),
        [self] {
            if (self)
                detachLogged(self->vm()->exportLog(), QStringLiteral("AboutUsViewVm.exportLog"));
        },
        108);
    column->addWidget(PageRow::labelled(QStringLiteral("当前版本"), versionBox, _export));
    column->addWidget(ThemedText::divider());
    // The hint goes on in a second line where the pane is too narrow for it.
    QLabel *download = ThemedText::text(
        QStringLiteral("各大应用市场搜索“墨岚创作”，或扫描下方二维码"), 13, themes::colorTextDisable);
    download->setObjectName(QStringLiteral("aboutDownload"));
    download->setWordWrap(true);
    column->addWidget(PageRow::labelled(QStringLiteral("App下载"), download, nullptr));
    // With an alignment given, the image keeps its own size instead of being stretched across the
    // column.
    column->addWidget(
        AppImage::asset(QStringLiteral("assets/images/qr.png"), {120.0, 120.0}), 0, Qt::AlignLeft);
    column->addWidget(ThemedText::divider());
    column->addWidget(PageRow::labelled(QStringLiteral("隐私协议"),
        buttons({{QStringLiteral("用户协议"),
                     [] {
                         detachLogged(FeedbackHelper::openUserService(),
                             QStringLiteral("FeedbackHelper.openUserService"));
                     }},
            {QStringLiteral("隐私政策"),
                [] {
                    detachLogged(FeedbackHelper::openPrivacy(), QStringLiteral("FeedbackHelper.openPrivacy"));
                }}}),
        nullptr));
    column->addWidget(ThemedText::divider());
    column->addWidget(PageRow::labelled(QStringLiteral("联系我们"),
        buttons({{QStringLiteral("官方QQ群"),
                     [] {
                         detachLogged(
                             FeedbackHelper::openQQGroup(), QStringLiteral("FeedbackHelper.openQQGroup"));
                     }},
            {QStringLiteral("意见反馈"),
                [] {
                    detachLogged(
                        FeedbackHelper::openFeedback(), QStringLiteral("FeedbackHelper.openFeedback"));
                }}}),
        nullptr));
    column->addStretch();
}

// The page can be destroyed while a dialog is open. So after each dialog `self` is tested before
// the page is used again, and a negative answer ends the chain at that point.
QCoro::Task<> AboutUsView::appInfo()
{
    QPointer<AboutUsView> self(this);
    StandardDialogOptions infoButtons;
    infoButtons.btnCancel = QStringLiteral("关闭");
    infoButtons.btnConfirm = QStringLiteral("调试工具");
    ConfirmDialog::Content info {QStringLiteral("应用信息"), AboutUsViewVm::appInfoText()};
    info.maxWidth = 460;
    auto *infoDialog = new ConfirmDialog(info, infoButtons);
    auto asking = infoDialog->showSafe();
    const bool tools = co_await std::move(asking);
    if (!tools || !self)
        co_return;
    StandardDialogOptions noButtons;
    noButtons.btnCancel = QString();
    noButtons.btnConfirm = QString();
    auto *list = new ListDialog(
        QStringLiteral("调试工具（请勿私自操作）"), AboutUsViewVm::toolNames(appDebug()), -1, noButtons);
    auto choosing = list->show();
    const QVariant chosen = co_await std::move(choosing);
    if (!chosen.isValid() || !self)
        co_return;
    // The text of the chosen entry is also its key: it is shown in the confirmation, compared with
    // overwriteName and passed to runTool().
    const QString name = chosen.toString();
    auto *confirm
        = new ConfirmDialog({QStringLiteral("操作确认"), QStringLiteral("是否执行下面的操作\n") + name});
    auto confirming = confirm->showSafe();
    const bool go = co_await std::move(confirming);
    if (!go || !self)
        co_return;
    // This tool needs a number as well, so askSequence() collects it and starts runTool() itself;
    // the other tools run directly below with just their name.
    if (name == AboutUsViewVm::overwriteName) {
        auto sequence = askSequence();
        co_await std::move(sequence);
        co_return;
    }
    auto running = self->vm()->runTool(name);
    co_await std::move(running);
}

// Finishes with the dialog, not with the upload, because onSubmit starts the upload detached.
QCoro::Task<> AboutUsView::askSequence()
{
    // The submit handler needs the view model and not the page, so it guards that; if the model is
    // gone, the input is dropped and the dialog may close.
    QPointer<AboutUsViewVm> model(vm());
    TextInputDialog::Content content;
    content.title = QStringLiteral("解决多端并发上传");
    content.hint = QStringLiteral("目标同步序列（异常信息括号里的数字）");
    content.maxLength = 32767;
    content.onSubmit = [model](QString text) -> QCoro::Task<bool> {
        if (!model)
            co_return true;
        // The smallest accepted sequence is 1. A parse result of 0 shows the message and returns
        // false, which keeps the dialog open for another try; a result of 12 goes on, with the
        // typed text rather than the number handed to runTool().
        if (AboutUsViewVm::parseSequence(text) < 1) {
            model->showInfo(QStringLiteral("无效同步序列"));
            co_return false;
        }
        // The dialog closes; the upload runs behind the page's waiting indicator.
        detachLogged(
            model->runTool(AboutUsViewVm::overwriteName, text), QStringLiteral("AboutUsViewVm.runTool"));
        co_return true;
    };
    StandardDialogOptions buttons;
    buttons.btnConfirm = QStringLiteral("提交");
    auto *dialog = new TextInputDialog(std::move(content), std::move(buttons));
    auto showing = dialog->show();
    co_await std::move(showing);
}
