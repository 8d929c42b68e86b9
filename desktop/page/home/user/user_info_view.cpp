/*
 * The profile page: rows for avatar, nickname, sex and birthday, each with a button that starts a
 * coroutine. The coroutine asks the user and hands the answer to the view model; it does not touch
 * the labels itself. They follow when the model emits changed and refresh() reads everything from
 * it again. The page may be closed while a dialog is open, so the coroutines hold a QPointer and
 * test it after waiting for the user.
 */
#include "user_info_view.h"

#include "desktop/page/home/bookshelf/image_crop_page.h"
#include "module/account/master.h"
#include "profile_dialogs.h"
#include "tool/log/common_log.h"
#include "tool/route/routes.h"
#include "tool/storage/file_dialogs.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "user_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/display/app_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UserInfoView::UserInfoView(QWidget *parent)
    : StateOf<UserInfoViewVm>(parent)
{ }

UserInfoView::~UserInfoView()
{
    disposeState();
}

void UserInfoView::initState()
{
    using namespace UserPageParts;
    QVBoxLayout *column = titledColumn(this, QStringLiteral("个人资料"));
    QPointer<UserInfoView> self(this);
    _avatarBox = new QWidget;
    _avatarBox->setFixedSize(72, 72);
    auto *avatarRow = new QWidget;
    auto *avatarLayout = new QHBoxLayout(avatarRow);
    avatarLayout->setContentsMargins(0, 8, 0, 8);
    avatarLayout->addWidget(_avatarBox);
    avatarLayout->addStretch();
    _avatarButton = rowButton(QStringLiteral("修改"), [self] {
        if (self)
            detachLogged(self->pickImage(), QStringLiteral("UserInfoViewState._pickImage"));
    });
    column->addWidget(settingRow(QStringLiteral("头像"), avatarRow, _avatarButton));

    // The three text rows need only the model, so their buttons watch it and not the page.
    QPointer<UserInfoViewVm> model(vm());
    _name = text(QString(), 13, [] { return themes::colorTextDisable(); });
    _nameButton = rowButton(QStringLiteral("修改"), [model] {
        // The model is a parameter and not a capture: parameters are copied into the coroutine's
        // frame, whereas captures stay in the lambda object, which is gone once the click handler
        // returns. With a capture, the code after the first wait would read a dead object.
        auto asking = [](QPointer<UserInfoViewVm> model) -> QCoro::Task<> {
            auto *dialog = new ModifyNameDialog(Master::name());
            auto showing = dialog->showName();
            const QString name = co_await std::move(showing);
            if (!model)
                co_return;
            // A dialog closed without a name gives "", and this is passed on as well, so
            // nameChosen() has to cope with it.
            auto applying = model->nameChosen(name);
            co_await std::move(applying);
        };
        detachLogged(asking(model), QStringLiteral("ModifyNameDialog.show"));
    });
    column->addWidget(settingRow(QStringLiteral("昵称"), _name, _nameButton));
    _sex = text(QString(), 13, [] { return themes::colorTextDisable(); });
    _sexButton = rowButton(QStringLiteral("修改"), [model] {
        auto asking = [](QPointer<UserInfoViewVm> model) -> QCoro::Task<> {
            if (!model)
                co_return;
            // The current text is also what the dialog returns when closed without a choice, so
            // sexChosen() may get an unchanged value.
            auto *dialog = new PickSexDialog(model->sexText());
            auto showing = dialog->showSafe();
            const QString sex = co_await std::move(showing);
            if (!model)
                co_return;
            auto applying = model->sexChosen(sex);
            co_await std::move(applying);
        };
        detachLogged(asking(model), QStringLiteral("PickSexDialog.showSafe"));
    });
    column->addWidget(settingRow(QStringLiteral("性别"), _sex, _sexButton));
    _birth = text(QString(), 13, [] { return themes::colorTextDisable(); });
    _birthButton = rowButton(QStringLiteral("修改"), [model] {
        auto asking = [](QPointer<UserInfoViewVm> model) -> QCoro::Task<> {
            if (!model)
                co_return;
            auto *dialog = new PickBirthDateDialog(model->presetBirthday());
            auto showing = dialog->showDate();
            const std::optional<QDate> date = co_await std::move(showing);
            if (!model)
                co_return;
            // The date may be nullopt, when the dialog was closed; it is handed on without a test
            // here.
            auto applying = model->birthdayChosen(date);
            co_await std::move(applying);
        };
        detachLogged(asking(model), QStringLiteral("PickBirthDateDialog.show"));
    });
    column->addWidget(settingRow(QStringLiteral("生日"), _birth, _birthButton));
    column->addStretch();
    connect(vm(), &UserInfoViewVm::changed, this, &UserInfoView::refresh);
    // Fills the rows once with what the model already holds; later updates come through the
    // signal.
    refresh();
}

// Sets the texts and replaces the picture widget with a new one, whose kind depends on where the
// avatar comes from.
void UserInfoView::refresh()
{
    _name->setText(vm()->name());
    _sex->setText(vm()->sexText());
    _birth->setText(vm()->birthText());
    // Deleted at once, which also takes it out of _avatarBox, so the old and the new picture are
    // never stacked. Deleting a null pointer does nothing.
    delete _avatar;
    const AppImage::Box box {72.0, 72.0, 8};
    // Every case has to set _avatar, because the pointer left from before refers to the deleted
    // widget and is used right after the switch.
    switch (vm()->avatarSource()) {
    case UserInfoViewVm::AvatarSource::placeholder:
        _avatar = AppImage::asset(QStringLiteral("assets/images/pic_avatar.jpg"), box, _avatarBox);
        break;
    case UserInfoViewVm::AvatarSource::localFile:
        _avatar = AppImage::file(vm()->localAvatar(), box, {}, _avatarBox);
        break;
    case UserInfoViewVm::AvatarSource::network:
        _avatar = AppImage::network(vm()->avatarUrl(), box, _avatarBox);
        break;
    }
    _avatar->setGeometry(0, 0, 72, 72);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    _avatar->show();
}

// Three steps, each waiting for the one before: pick a file, crop it, hand the cropped result to
// the model. Leaving any step early ends the whole run without an upload.
QCoro::Task<> UserInfoView::pickImage()
{
    FileDialogs *dialogs = FileDialogs::installed();
    if (!dialogs) {
        CommonLog::logError(QStringLiteral("pick image failed"));
        co_return;
    }
    QPointer<UserInfoView> self(this);
    const QStringList images {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("bmp"), QStringLiteral("webp")};
    std::optional<QStringList> picked;
    // The error text is kept until the page is known to exist, because showing it needs the page's
    // view model.
    QString failure;
    try {
        auto picking = dialogs->openFiles(images, false);
        picked = co_await std::move(picking);
    } catch (...) {
        failure = BaseViewModel::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        vm()->showFail(failure);
        co_return;
    }
    // No value ends quietly, whereas an empty list is logged as a failure. first() below needs at
    // least one entry.
    if (!picked)
        co_return;
    if (picked->isEmpty()) {
        CommonLog::logError(QStringLiteral("pick image failed"));
        co_return;
    }
    auto cropping = ImageCropPage::goTo(ImageCropPageData::make(picked->first(), QSize(1, 1), true));
    const std::optional<QString> cropped = co_await std::move(cropping);
    // The page may have gone while the crop page was open, so it is tested a second time before
    // vm() is used. No value from the crop page means there is nothing to upload.
    if (!self || !cropped)
        co_return;
    auto uploading = vm()->avatarCropped(*cropped);
    co_await std::move(uploading);
}
