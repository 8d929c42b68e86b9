/*
 * Names the causes of a content change, groups user and history as edits, and gives each cause a
 * text form.
 */
#pragma once

#include <QString>

// Why the content of a field changed.
enum class ContentChangeCause { user, history, tabChange, systemUpdate };

inline bool isEditCause(ContentChangeCause cause)
{
    return cause == ContentChangeCause::user || cause == ContentChangeCause::history;
}

inline QString toString(ContentChangeCause cause)
{
    switch (cause) {
    case ContentChangeCause::user:
        return QStringLiteral("ContentChangeCause.user");
    case ContentChangeCause::history:
        return QStringLiteral("ContentChangeCause.history");
    case ContentChangeCause::tabChange:
        return QStringLiteral("ContentChangeCause.tabChange");
    case ContentChangeCause::systemUpdate:
        return QStringLiteral("ContentChangeCause.systemUpdate");
    }
    // Reached only by a value outside the four enumerators, such as a cast integer; the result is
    // then a null string.
    return {};
}
