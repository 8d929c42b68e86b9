#pragma once

#include "util/hetu/script_error.h"

#include <QString>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

// Failures show texts, not bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace hetu::testing {

// The message of the ScriptError that run throws, or "<no error>".
inline QString failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const ScriptError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace hetu::testing
