/*
 * Shows the facts of the chapter being edited and offers to force its upload. showFor checks the
 * editor's session, takes a snapshot of the chapter's information and opens the dialog with it;
 * createChild then turns rows into label pairs and adds the link where it applies. The link leads
 * to askForceSync, which asks first and only then calls the sync manager. The label lists filled
 * by createChild are what applyTheme colours.
 */
#include "desktop/page/home/write/outline/write_chapter_info_dialog.h"

#include "module/account/master.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/session/chapter_session.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/editor/edit_controller.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

DialogOptions infoOptions()
{
    return DialogOptions::ofWidth(360);
}

} // namespace

WriteChapterInfoDialog::WriteChapterInfoDialog(ChapterInfoVo info, qint64 uid, QWidget *parent)
    : BaseDialog(infoOptions(), parent)
    , _info(std::move(info))
    , _uid(uid)
{ }

// Runs here and not in a base destructor, because virtual calls reach this class's overrides only
// while its own destructor is running.
WriteChapterInfoDialog::~WriteChapterInfoDialog()
{
    disposeState();
}

void WriteChapterInfoDialog::showFor(EditController *controller)
{
    // A missing controller is treated like an editor with nothing open.
    EditSession *session = controller ? controller->currentSession() : nullptr;
    if (!session) {
        Toasts::showInfo(QStringLiteral("编辑器未打开章节或大纲"));
        return;
    }
    // The session's dynamic type decides: whatever is not a ChapterSession gets the outline toast.
    auto *chapter = dynamic_cast<ChapterSession *>(session);
    if (!chapter) {
        Toasts::showInfo(QStringLiteral("该功能不适用于大纲编辑"));
        return;
    }
    ChapterInfoVo info;
    // The information is fetched before the dialog is created, so a failure leaves only a toast
    // and no half-filled dialog.
    try {
        info = chapter->getChapterInfo();
    } catch (const AppException &error) {
        Toasts::showFail(error.message());
        return;
    }
    auto *dialog = new WriteChapterInfoDialog(std::move(info), Master::uid());
    detachLogged(dialog->show(), QStringLiteral("WriteChapterInfoDialog.show"));
}

QString WriteChapterInfoDialog::timeText(std::int64_t ms)
{
    // Without this case, 0 would be formatted as a moment at the start of the Unix epoch. Other
    // values are shown in local time.
    if (ms == 0)
        return QStringLiteral("无");
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

QList<QPair<QString, QString>> WriteChapterInfoDialog::rows(const ChapterInfoVo &info)
{
    // The word count uses a fixed US locale, so its digits are grouped the same way on each
    // system: 12345 becomes "12,345字".
    return {
        {QStringLiteral("章节名称"), info.title},
        {QStringLiteral("章节字数"),
            QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(info.wordCount))
                + QStringLiteral("字")},
        {QStringLiteral("章节大小"), info.size()},
        {QStringLiteral("创建时间"), timeText(info.createdAt)},
        {QStringLiteral("最新编辑"), timeText(info.updatedAt)},
    };
}

QWidget *WriteChapterInfoDialog::createChild()
{
    auto *container = new QWidget;
    container->setFixedHeight(510);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 8, 8, 24);
    column->setSpacing(8);
    column->addWidget(new CloseBtn([this] { dismiss(); }), 0, Qt::AlignRight);

    auto *scroll = new QScrollArea(container);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(28, 0, 20, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    const QList<QPair<QString, QString>> shown = rows(_info);
    for (int i = 0; i < shown.size(); ++i) {
        auto *label = new QLabel(shown.at(i).first, body);
        auto *value = new QLabel(shown.at(i).second, body);
        // Titles are free text; as plain text, a title containing something like "<b>" is shown
        // literally and not rendered as markup.
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(value, i, 1);
        _labels.append(label);
        _values.append(value);
    }
    grid->setColumnStretch(1, 1);
    // The first free grid row. With five rows in 0 to 4, the link takes row 5 and the stretch goes
    // to row 6; without the link, the stretch takes row 5. The stretch keeps the rows together at
    // the top.
    int next = int(shown.size());
    // The link needs both a signed-in account and a chapter with a positive id; otherwise
    // _cannotSync stays null, which applyTheme and cannotSyncLink's callers have to allow for.
    if (_uid > 0 && _info.id > 0) {
        _cannotSync = new QPushButton(QStringLiteral("章节内容无法同步？"), body);
        _cannotSync->setFlat(true);
        _cannotSync->setCursor(Qt::PointingHandCursor);
        QPointer<WriteChapterInfoDialog> self(this);
        connect(_cannotSync, &QPushButton::clicked, this, [self] {
            if (self)
                detachLogged(self->askForceSync(), QStringLiteral("WriteChapterInfoDialog.forceSync"));
        });
        grid->addWidget(_cannotSync, next++, 0, 1, 2, Qt::AlignLeft);
    }
    grid->setRowStretch(next, 1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    return container;
}

QCoro::Task<bool> WriteChapterInfoDialog::askForceSync()
{
    // Copied before the first wait, so that nothing after it reads a member: this dialog may be
    // closed and destroyed while the question is open.
    const std::int64_t chapterId = _info.id;
    // name gives "#rrggbb"; the "#" is cut off because the message below uses that character to
    // delimit its coloured part.
    const QString error = themes::colorError().name(QColor::HexRgb).mid(1);
    StandardDialogOptions options;
    options.btnConfirm = QStringLiteral("强制同步");
    auto *dialog = new ConfirmDialog({QStringLiteral("内容无法同步"),
                                         QStringLiteral("*当遇到章节内容无法云同步上传到其它端的时候，请点击"
                                                        "\"强制同步\"按钮。\n在下次触发云同步上传后，"
                                                        "会将此设备的章节内容#{color:%1}强制覆盖#到其它端。*")
                                             .arg(error),
                                         true},
        options);
    auto asking = dialog->showSafe();
    const bool confirmed = co_await std::move(asking);
    if (!confirmed)
        co_return false;
    auto forcing = syncManager().forceIntactSync(chapterId);
    co_await std::move(forcing);
    co_return true;
}

void WriteChapterInfoDialog::applyTheme()
{
    BaseDialog::applyTheme();
    const QString label = QStringLiteral("color:%1;font-size:14px;").arg(themes::colorTextDisable().name());
    const QString value = QStringLiteral("color:%1;font-size:14px;").arg(themes::colorText().name());
    for (QLabel *shown : _labels)
        shown->setStyleSheet(label);
    for (QLabel *shown : _values)
        shown->setStyleSheet(value);
    if (_cannotSync)
        _cannotSync->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;font-size:13px;}")
                                       .arg(themes::colorPrimary().name()));
}
