#pragma once

#include "util/app_exception.h"

// A start-up failure the program cannot go on from (the worker thread never answered, or could not
// get ready): the splash page shows the failure screen instead of a toast.
class StartupFatalError : public AppException
{
public:
    using AppException::AppException;
};
