#pragma once

#include <QList>
#include <QString>

#include <optional>

// One typing-sound pack: its name (also the name of its asset), the name shown, and whether every
// author may use it.
struct SoundProduct
{
    QString name;
    QString displayName;
    bool free = false;

    bool operator==(const SoundProduct &) const = default;

    // The packs, in the order the settings offer them.
    static const QList<SoundProduct> &products();
    static std::optional<SoundProduct> byName(const QString &name);
};
