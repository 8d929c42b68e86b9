/*
 * Shows and edits the account's profile from a local copy, _profile. The name, sex and birthday
 * handlers each change a copy of it and pass it to saveChosen, which sends it through
 * modifyProfile; a cropped picture is uploaded first and then takes the same modifyProfile step.
 * The displayed texts are separate fields, changed only after success. _busy is shared by all four
 * handlers, so an edit arriving while another is running is dropped.
 */
#include "user_info_view_vm.h"

#include "module/account/master.h"
#include "module/resource/resource_manager.h"

#include <QPointer>
#include <QStringList>

UserInfoViewVm::UserInfoViewVm(QObject *parent)
    : BaseViewModel(false, parent)
{ }

UserInfoViewVm::~UserInfoViewVm() = default;

QString UserInfoViewVm::sexTextOf(qint64 gender)
{
    if (gender == 1)
        return QStringLiteral("男");
    if (gender == 2)
        return QStringLiteral("女");
    return QStringLiteral("未选择");
}

// Only the number of parts is checked, not their content, so "a.b.c" would be formatted too;
// presetBirthday() does the strict reading.
std::optional<QString> UserInfoViewVm::birthTextOf(const QString &birthday)
{
    const QStringList parts = birthday.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    return parts[0] + QStringLiteral("年") + parts[1] + QStringLiteral("月") + parts[2]
        + QStringLiteral("日");
}

void UserInfoViewVm::initState()
{
    BaseViewModel::initState();
    _profile = Master::profile();
    _sexText = sexTextOf(_profile.gender);
    if (!_profile.birthday.isEmpty()) {
        // A birthday that doesn't split into three parts leaves the default "未选择" in place.
        if (const std::optional<QString> text = birthTextOf(Master::birthday()))
            _birthText = *text;
    }
    _name = Master::name();
    _avatarUrl = Master::account().avatar;
    // Without a stored avatar the source stays at placeholder, whatever _avatarUrl holds.
    if (!_profile.avatar.isEmpty())
        _avatarSource = AvatarSource::network;
}

std::optional<QDate> UserInfoViewVm::presetBirthday() const
{
    if (_profile.birthday.isEmpty())
        return std::nullopt;
    const QStringList parts = Master::birthday().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    bool y = false;
    bool m = false;
    bool d = false;
    const QDate date(parts[0].toInt(&y), parts[1].toInt(&m), parts[2].toInt(&d));
    // Both tests are needed: "1990.x.7" fails as a number, while "1990.2.30" has three numbers but
    // is no calendar date.
    if (!y || !m || !d || !date.isValid())
        return std::nullopt;
    return date;
}

// Turns an exception from the account module into a shown message and false, so callers need no
// handler for it.
QCoro::Task<bool> UserInfoViewVm::modifyProfile(Profile profile)
{
    QPointer<UserInfoViewVm> self(this);
    QString failure;
    try {
        auto modifying = Master::modifyProfile(profile);
        co_await std::move(modifying);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Success is reported even if the page has gone, which is why callers test their own pointer
    // as well as the result.
    if (failure.isEmpty())
        co_return true;
    if (self)
        showFail(failure);
    co_return false;
}

// Exceptions from the upload aren't caught here and reach avatarCropped; a failed profile change
// has already been shown by modifyProfile and comes back as false.
QCoro::Task<bool> UserInfoViewVm::upLoadHeaderImage(QString file)
{
    QPointer<UserInfoViewVm> self(this);
    QString url;
    if (_upload) {
        auto uploading = _upload(file);
        url = co_await std::move(uploading);
    } else {
        // Lives in the coroutine's frame until this block ends, so it outlasts the awaited upload.
        ResourceManager manager;
        auto uploading = manager.upload(ResourceType::avatar, file);
        url = co_await std::move(uploading);
    }
    if (!self)
        co_return false;
    _profile.avatar = url;
    auto modifying = modifyProfile(_profile);
    const bool done = co_await std::move(modifying);
    co_return done;
}

QCoro::Task<bool> UserInfoViewVm::saveChosen(Profile profile)
{
    QPointer<UserInfoViewVm> self(this);
    // Set before the first wait. The callers test _busy themselves; this method doesn't.
    _busy = true;
    _profile = profile;
    auto modifying = modifyProfile(std::move(profile));
    const bool done = co_await std::move(modifying);
    if (!self)
        co_return false;
    _busy = false;
    co_return done;
}

QCoro::Task<> UserInfoViewVm::nameChosen(QString name)
{
    if (name.isEmpty() || _busy)
        co_return;
    QPointer<UserInfoViewVm> self(this);
    Profile next = _profile;
    next.name = name;
    auto saving = saveChosen(std::move(next));
    const bool done = co_await std::move(saving);
    if (!done || !self)
        co_return;
    _name = name;
    emit changed();
}

// Accepts just the two texts that sexTextOf gives for 1 and 2; anything else, "未选择" included, is
// ignored and nothing is sent.
QCoro::Task<> UserInfoViewVm::sexChosen(QString sex)
{
    qint64 gender = 0;
    if (sex == QStringLiteral("男"))
        gender = 1;
    else if (sex == QStringLiteral("女"))
        gender = 2;
    else
        co_return;
    if (_busy)
        co_return;
    QPointer<UserInfoViewVm> self(this);
    Profile next = _profile;
    next.gender = gender;
    auto saving = saveChosen(std::move(next));
    const bool done = co_await std::move(saving);
    if (!done || !self)
        co_return;
    _sexText = sex;
    emit changed();
}

QCoro::Task<> UserInfoViewVm::birthdayChosen(std::optional<QDate> date)
{
    if (!date || !date->isValid() || _busy)
        co_return;
    QPointer<UserInfoViewVm> self(this);
    // Month and day get no leading zeros: 7 March 1990 is stored as "1990.3.7".
    const QString stored = QString::number(date->year()) + QLatin1Char('.') + QString::number(date->month())
        + QLatin1Char('.') + QString::number(date->day());
    Profile next = _profile;
    next.birthday = stored;
    auto saving = saveChosen(std::move(next));
    const bool done = co_await std::move(saving);
    if (!done || !self)
        co_return;
    // The text was built above with exactly two dots, so birthTextOf finds three parts and returns
    // a value.
    _birthText = *birthTextOf(stored);
    emit changed();
}

QCoro::Task<> UserInfoViewVm::avatarCropped(QString file)
{
    if (_busy)
        co_return;
    QPointer<UserInfoViewVm> self(this);
    // Set here because this path doesn't go through saveChosen; it covers the upload and the
    // profile change together.
    _busy = true;
    bool done = false;
    QString failure;
    try {
        auto uploading = upLoadHeaderImage(file);
        done = co_await std::move(uploading);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    _busy = false;
    if (!failure.isEmpty()) {
        showFail(failure);
        co_return;
    }
    // No message is needed at this point: modifyProfile has shown the refusal.
    if (!done)
        co_return;
    // The local file is displayed from now on, so the new picture doesn't have to be downloaded
    // first.
    _localAvatar = file;
    _avatarSource = AvatarSource::localFile;
    emit changed();
}
