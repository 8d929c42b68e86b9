/*
 * Turns a sign-in platform into one of two strings: a fixed text that names the enum value, or a
 * label in the user's words.
 */
#include "module/open/open_platform.h"

QString openPlatformText(OpenPlatform platform)
{
    switch (platform) {
    case OpenPlatform::systemLogin:
        return QStringLiteral("OpenPlatform.systemLogin");
    case OpenPlatform::qq:
        return QStringLiteral("OpenPlatform.qq");
    case OpenPlatform::wx:
        return QStringLiteral("OpenPlatform.wx");
    case OpenPlatform::wb:
        return QStringLiteral("OpenPlatform.wb");
    }
    return QString();
}

QString openPlatformLabel(OpenPlatform platform)
{
    switch (platform) {
    case OpenPlatform::qq:
        return QStringLiteral("QQ");
    case OpenPlatform::wx:
        return QStringLiteral("微信");
    case OpenPlatform::wb:
        return QStringLiteral("微博");
    case OpenPlatform::systemLogin:
        break;
    }
    // systemLogin leaves the switch and ends here, as would a value outside the enum, so the label
    // is never empty. openPlatformText answers such an outside value with a null string instead.
    return QStringLiteral("系统");
}
