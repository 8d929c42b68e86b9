#pragma once

#include <QString>

// A verify code typed by the user for the sending named by unique.
struct CheckVerifyCodeRo
{
    qint64 usage = 0;
    QString unique;
    QString code;
};
