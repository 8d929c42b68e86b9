#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

namespace testkit {

// A test name from a case's description: words joined in camel case, letters and digits only
// ("enter keeps two lines" -> "EnterKeepsTwoLines"); a name that is already one word stays as it is.
inline std::string identifier(std::string_view text)
{
    std::string out;
    bool upper = false;
    const bool plain
        = text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
        == std::string_view::npos;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || (plain && c == '_')) {
            out += upper ? char(std::toupper(u)) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    if (!out.empty())
        out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

template<typename P> std::string caseNameOf(const P &param)
{
    return identifier(param.name);
}

template<typename... P> std::string caseNameOf(const std::tuple<P...> &params)
{
    std::string out;
    std::apply(
        [&out](const auto &...part) { ((out += (out.empty() ? "" : "_") + caseNameOf(part)), ...); }, params);
    return out;
}

// The name generator of every table of cases: reads the case's `name` field (of each part of a
// combined case), so that CTest and a failure name the case.
struct CaseName
{
    template<typename P> std::string operator()(const ::testing::TestParamInfo<P> &info) const
    {
        return caseNameOf(info.param);
    }
};

} // namespace testkit
