/*
 * Maps each help section to the fixed text key that names it, for the code that needs the section
 * as a string.
 */
#pragma once

#include <QString>

// The sections of the help questions.
enum class HelpIssue { common, basic, write, member, task, spelling };

// The switch has no default, so a compiler that checks enum switches can point out a new section
// without a case.
inline QString helpIssueName(HelpIssue issue)
{
    switch (issue) {
    case HelpIssue::common:
        return QStringLiteral("common");
    case HelpIssue::basic:
        return QStringLiteral("basic");
    case HelpIssue::write:
        return QStringLiteral("write");
    case HelpIssue::member:
        return QStringLiteral("member");
    case HelpIssue::task:
        return QStringLiteral("task");
    case HelpIssue::spelling:
        return QStringLiteral("spelling");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; it falls back
    // to the common section.
    return QStringLiteral("common");
}
