#pragma once

#include <QStringList>

// The defaults of the create-room dialog: the last created room's name and intro, or one of the
// built-in intros.
class SpellingConfig
{
public:
    static const QStringList &roomIntroTemplates();
    // "cacheDefaultName", or "".
    static QString getDefaultName();
    // "cacheDefaultIntro", else a template picked at random.
    static QString getDefaultIntro();
};
