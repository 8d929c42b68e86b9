/*
 * Exports an unmangled entry function that hands out one static object answering 42.
 */
#include "stale_test_part.h"

#include <QtGlobal>

namespace {

class StalePart final : public StaleTestPart
{
public:
    int answer() const override { return 42; }
};

} // namespace

extern "C" Q_DECL_EXPORT void *corvane_part_entry()
{
    static StalePart part;
    return &part;
}
