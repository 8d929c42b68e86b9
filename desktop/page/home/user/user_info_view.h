/*
 * Declares the profile view as a page state over UserInfoViewVm: createVM supplies a new view
 * model, and the widgets are kept in pointer members that the accessors hand out.
 */
#pragma once

#include "desktop/page/home/user/vm/user_info_view_vm.h"
#include "widget/page/base_state.h"

// Just pointers to these are used here, so code that works with the widgets includes their headers
// itself.
class AppImage;
class OutlineBtn;
class QLabel;
class QVBoxLayout;

// "个人资料": avatar, nickname, sex and birth date, each with "修改".
class UserInfoView : public StateOf<UserInfoViewVm>
{
    Q_OBJECT

public:
    explicit UserInfoView(QWidget *parent = nullptr);
    ~UserInfoView() override;

    // The accessors return the members as they are, so a caller gets null for a widget that has
    // not been built yet.
    QLabel *nameLabel() const { return _name; }
    QLabel *sexLabel() const { return _sex; }
    QLabel *birthLabel() const { return _birth; }
    OutlineBtn *avatarButton() const { return _avatarButton; }
    OutlineBtn *nameButton() const { return _nameButton; }
    OutlineBtn *sexButton() const { return _sexButton; }
    OutlineBtn *birthButton() const { return _birthButton; }
    QWidget *avatarBox() const { return _avatarBox; }

    // The avatar change: picker, crop page, upload.
    QCoro::Task<> pickImage();

protected:
    BaseViewModel *createVM() override { return new UserInfoViewVm; }
    void initState() override;

private:
    void refresh();

    QWidget *_avatarBox = nullptr;
    AppImage *_avatar = nullptr;
    QLabel *_name = nullptr;
    QLabel *_sex = nullptr;
    QLabel *_birth = nullptr;
    OutlineBtn *_avatarButton = nullptr;
    OutlineBtn *_nameButton = nullptr;
    OutlineBtn *_sexButton = nullptr;
    OutlineBtn *_birthButton = nullptr;
};
