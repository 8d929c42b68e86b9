#pragma once

#include <QString>

// The external accounts one can sign in with. systemLogin is not offered by any control.
enum class OpenPlatform { systemLogin = 0, qq = 1, wx = 2, wb = 3 };

// "OpenPlatform." followed by the value's name, e.g. "OpenPlatform.qq".
QString openPlatformText(OpenPlatform platform);
// The provider's name as the author knows it: "QQ", "微信", "微博".
QString openPlatformLabel(OpenPlatform platform);
