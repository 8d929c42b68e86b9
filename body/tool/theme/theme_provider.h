#pragma once

#include "tool/theme/theme_record.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// Holds the themes by id and the current one; every screen that uses the theme follows themeChanged.
// It neither loads nor saves a choice. The current record is what the getters of themes.h read.
class ThemeProvider : public QObject
{
    Q_OBJECT

public:
    static ThemeProvider *instance();

    // Merges the records into the map (by id) and rebuilds; with none it only rebuilds.
    void update(const QList<ThemeRecord> &records = {});
    // Makes the id current; an id that is not held falls back to "day".
    void changeTheme(const QString &id);

    QString currentId() const { return _current.id; }
    const ThemeRecord &current() const { return _current; }
    bool hasTheme(const QString &id) const { return _themes.contains(id); }

    // Runs `restyle` now and again after every change of the theme, for as long as `owner` lives. What
    // takes its colours from the getters once (a palette, a style sheet) styles itself through this,
    // so that a switch while the program runs reaches it as a start in that theme does.
    static void follow(QObject *owner, std::function<void()> restyle);

signals:
    // The current theme or the text scale changed: screens restyle.
    void themeChanged();

private:
    explicit ThemeProvider(QObject *parent = nullptr);

    QMap<QString, ThemeRecord> _themes;
    QString _currentId;
    ThemeRecord _current;
};
