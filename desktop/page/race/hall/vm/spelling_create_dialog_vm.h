#pragma once

#include "entity/vip_type.h"
#include "module/spelling/spelling_types.h"
#include "page/base_view_model.h"

#include <optional>
#include <variant>

// The create-room dialog's form: race type, target, room size within the membership's limit, name,
// intro, password, automatic start and its repeat; the checks of "创建" and the creation through the
// race home.
class SpellingCreateDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    // What "创建" sends, every check passed.
    struct Request
    {
        SpellingPlay play = SpellingPlay::word;
        qint64 condition = 0;
        qint64 maxPlayer = 0;
        std::optional<QString> intro;
        std::optional<QString> name;
        std::optional<QString> password;
        bool repeat = false;
        std::optional<qint64> timing;
    };

    // The account's membership level when none is given.
    explicit SpellingCreateDialogVm(std::optional<VipType> vip = {}, QObject *parent = nullptr);

    void initState() override;

    static qint64 maxPlayerUpperOf(VipType vip);
    // "您是高级会员，最大人数30人".
    static QString maxPlayerHintOf(VipType vip);
    qint64 maxPlayerUpper() const { return _maxPlayerUpper; }
    const QString &maxPlayerHint() const { return _maxPlayerHint; }
    // "500~20000字" or "30~1440分钟".
    QString conditionHint() const;

    SpellingPlay play() const { return _play; }
    void setPlay(SpellingPlay play);
    bool repeat() const { return _repeat; }
    // "循环": refused with its toast while the automatic start is empty.
    void toggleRepeat();

    // The fields as typed.
    QString conditionEditing;
    QString maxPlayerEditing;
    QString roomNameEditing;
    QString roomIntroEditing;
    QString passwordEditing;
    QString autoStartEditing() const { return _autoStartEditing; }
    // Emptying the automatic start turns the repeat off.
    void setAutoStartEditing(const QString &text);

    // "创建" is enabled with a target and a room size.
    bool checkCreatable() const;
    // The request, or the toast of the first check that fails.
    std::variant<Request, QString> check() const;
    // "创建": the checks, then the creation; closes the dialog when the room is made.
    QCoro::Task<bool> createSpellingRoom();

signals:
    void changed();

private:
    std::optional<VipType> _vip;
    qint64 _maxPlayerUpper = 10;
    QString _maxPlayerHint;
    SpellingPlay _play = SpellingPlay::word;
    bool _repeat = false;
    QString _autoStartEditing;
};
