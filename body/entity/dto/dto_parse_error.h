#pragma once

#include "util/app_exception.h"

// A server answer whose data part lacks a required key or holds a value of another type.
class DtoParseError : public AppException
{
public:
    using AppException::AppException;
};
