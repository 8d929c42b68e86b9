#pragma once

#include "tool/country/country_vo.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// The dialling codes offered by the phone-number inputs: four fixed entries (中国, 中国香港, 中国澳门,
// 中国台湾) followed by the rows of the asset "assets/csv/country_code.csv" (a header row, then
// "unused","name",code,"unused" per row).
class CountryCodeUtils
{
public:
    static inline const QString assetPath = QStringLiteral(":/assets/csv/country_code.csv");

    // Builds the list and hands it to the callback; a malformed row fails the whole load and the
    // callback is not called.
    static QCoro::Task<void> loadCountryData(
        std::function<void(const QList<CountryVo> &)> callback, QString path = assetPath);
    static QCoro::Task<QList<CountryVo>> load(QString path = assetPath);

    // The list made from the text of the asset.
    static QList<CountryVo> parse(QString text);
};
