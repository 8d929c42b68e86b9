#pragma once

#include "entity/dto/user_info_dto.h"
#include "page/base_view_model.h"

#include <QDate>

#include <optional>

class ResourceManager;

// "个人资料": its own copy of the account's profile; every edit goes into the copy and is sent, and
// the page shows the new value only once the service took it.
class UserInfoViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    enum class AvatarSource { placeholder, localFile, network };

    explicit UserInfoViewVm(QObject *parent = nullptr);
    ~UserInfoViewVm() override;

    void initState() override;

    QString name() const { return _name; }
    QString sexText() const { return _sexText; }
    QString birthText() const { return _birthText; }
    AvatarSource avatarSource() const { return _avatarSource; }
    QString localAvatar() const { return _localAvatar; }
    QString avatarUrl() const { return _avatarUrl; }
    const Profile &profile() const { return _profile; }
    // The stored birthday as a date, when it reads as three whole numbers y.m.d.
    std::optional<QDate> presetBirthday() const;

    static QString sexTextOf(qint64 gender);
    // "1990.3.7" as "1990年3月7日"; none when the text is not three parts.
    static std::optional<QString> birthTextOf(const QString &birthday);

    QCoro::Task<bool> modifyProfile(Profile profile);
    QCoro::Task<bool> upLoadHeaderImage(QString file);

    // What the dialogs answered.
    QCoro::Task<> nameChosen(QString name);
    QCoro::Task<> sexChosen(QString sex);
    QCoro::Task<> birthdayChosen(std::optional<QDate> date);
    // The cropped picture: uploaded, then shown when the profile change went through.
    QCoro::Task<> avatarCropped(QString file);

    // The uploader (the program's when none is set).
    void setUploader(std::function<QCoro::Task<QString>(QString file)> upload)
    {
        _upload = std::move(upload);
    }

signals:
    void changed();

private:
    // Sends the profile with the author's change (kept as the page's profile), one change at a time;
    // true once the service took it, false when it did not or the page went meanwhile.
    QCoro::Task<bool> saveChosen(Profile profile);

    Profile _profile;
    QString _name;
    QString _sexText = QStringLiteral("未选择");
    QString _birthText = QStringLiteral("未选择");
    AvatarSource _avatarSource = AvatarSource::placeholder;
    QString _localAvatar;
    QString _avatarUrl;
    std::function<QCoro::Task<QString>(QString file)> _upload;
    bool _busy = false;
};
