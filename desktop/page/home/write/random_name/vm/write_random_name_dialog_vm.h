#pragma once

#include "page/base_view_model.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>

// The random-name dialog's options per tab and the names last drawn. Every option change that asks
// for it draws again; the draws read the name table off the UI thread, and a draw that a newer one
// has superseded leaves the grid alone.
class WriteRandomNameDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    enum Tab { human = 0, place, gongFa, power, level, zaXiang };
    static constexpr int tabCount = 6;

    explicit WriteRandomNameDialogVm(QObject *parent = nullptr);

    void initState() override;

    // 人名, 地名, 功法, 势力, 等级, 杂项.
    static QStringList tabNames();
    // The longest own surname the field takes for the country: 2 for 中国, else 10.
    static int maxSurnameLength(int country);
    static constexpr int maxSuffixLength = 5;

    int tab() const { return _tab; }
    int country() const { return _country; }
    int gender() const { return _gender; }
    int surnameMode() const { return _surnameMode; }
    bool ownSurname() const { return _ownSurname; }
    QString surname() const { return _surname; }
    int region() const { return _region; }
    bool ownPlaceSuffix() const { return _ownPlaceSuffix; }
    QString placeSuffix() const { return _placeSuffix; }
    int gongFaType() const { return _gongFaType; }
    bool ownPowerSuffix() const { return _ownPowerSuffix; }
    QString powerSuffix() const { return _powerSuffix; }
    int zaXiangKind() const { return _zaXiangKind; }
    const QStringList &names() const { return _names; }

    // Each draws again, except the typed fields.
    void setTab(int tab);
    void setCountry(int country);
    void setGender(int gender);
    // "单姓" (1) or "复姓" (2): empties the surname field.
    void setSurnameLength(int mode);
    void setSurname(const QString &text);
    void setRegion(int region);
    void setPlaceSuffix(const QString &text);
    void randomPlaceSuffix();
    void setGongFaType(int type);
    void setPowerSuffix(const QString &text);
    void randomPowerSuffix();
    void setZaXiangKind(int kind);

    // Draws names for the selected tab with its options; completes once the grid holds them (or the
    // draw failed or was superseded: then the grid stays as it was).
    QCoro::Task<> loadRandomName();
    // loadRandomName without waiting ("随机生成" and every option that draws again).
    void reload();

signals:
    void optionsChanged();
    void namesChanged();

private:
    QCoro::Task<QStringList> draw() const;

    int _tab = human;
    int _country = 1;
    int _gender = 1;
    int _surnameMode = 1;
    bool _ownSurname = false;
    QString _surname;
    int _region = 1;
    bool _ownPlaceSuffix = false;
    QString _placeSuffix;
    int _gongFaType = 1;
    bool _ownPowerSuffix = false;
    QString _powerSuffix;
    int _zaXiangKind = 1;
    QStringList _names;
    std::uint64_t _drawId = 0;
};
