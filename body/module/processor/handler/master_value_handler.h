#pragma once

#include "module/processor/handler.h"

// "Master" (AccountCalls): the current account's values, for the worker.
class MasterValueHandler : public Handler
{
public:
    MasterValueHandler();
};
