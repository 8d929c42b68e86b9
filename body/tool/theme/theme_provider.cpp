/*
 * Keeps a copy of the current record beside the map of themes and emits themeChanged whenever
 * update() or an effective changeTheme() refreshes it.
 */
#include "tool/theme/theme_provider.h"

#include "tool/theme/app_themes.h"
#include "util/global_slate.h"

#include <QCoreApplication>

ThemeProvider *ThemeProvider::instance()
{
    static ThemeProvider *provider = new ThemeProvider(QCoreApplication::instance());
    // A fresh process starts in the day theme.
    static const GlobalSlate::Member joined("ThemeProvider", [] {
        provider->_currentId = QStringLiteral("day");
        // Restores the record without emitting themeChanged.
        provider->_current = provider->_themes.value(provider->_currentId);
    });
    return provider;
}

ThemeProvider::ThemeProvider(QObject *parent)
    : QObject(parent)
{
    _themes.insert(QStringLiteral("day"), AppThemes::day());
    _themes.insert(QStringLiteral("night"), AppThemes::night());
    _currentId = QStringLiteral("day");
    _current = _themes.value(_currentId);
}

void ThemeProvider::update(const QList<ThemeRecord> &records)
{
    for (const auto &record : records)
        _themes.insert(record.id, record);
    // _current is a copy, so it is fetched again after a merge.
    _current = _themes.value(_currentId, _themes.value(QStringLiteral("day")));
    emit themeChanged();
}

void ThemeProvider::changeTheme(const QString &id)
{
    // An unknown id leaves _currentId naming it while _current is "day"; comparing both lets a
    // repeated request look it up again.
    if (id == _currentId && _current.id == id)
        return;
    _currentId = id;
    _current = _themes.value(id, _themes.value(QStringLiteral("day")));
    emit themeChanged();
}

void ThemeProvider::follow(QObject *owner, std::function<void()> restyle)
{
    restyle();
    // With `owner` as context, the connection ends when it is destroyed.
    connect(instance(), &ThemeProvider::themeChanged, owner, std::move(restyle));
}
