#pragma once

#include "util/app_exception.h"

// An attribute value refused by its mark; the message is the validator's text.
class ValidateException : public AppException
{
public:
    explicit ValidateException(QString message);

    QString toString() const;
};
