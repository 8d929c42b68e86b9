#pragma once

#include "util/app_exception.h"

// A patch that cannot be applied, or a block that cannot be compressed or inflated.
class BsdiffException : public AppException
{
public:
    using AppException::AppException;
};
