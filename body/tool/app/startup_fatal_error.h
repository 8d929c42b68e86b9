#pragma once

#include "util/app_exception.h"

// A start-up failure the program cannot go on from: the worker thread never answered, could not get
// ready, or ended during the handshake. Like every start-up failure it ends on the failure screen.
class StartupFatalError : public AppException
{
public:
    using AppException::AppException;
};
