#pragma once

#include <QString>

// A valid code typed by the user for the number it was sent to.
struct CheckValidCodeRo
{
    qint64 usage = 0;
    QString receiver;
    QString code;
};
