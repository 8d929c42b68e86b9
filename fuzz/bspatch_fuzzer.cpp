// The first byte chooses how many of the following bytes are the old data; the rest is the patch.
#include "util/app_exception.h"
#include "util/bsdiff/bsdiff.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t oldSize = std::min<std::size_t>(data[0], size - 1);
    const QByteArray oldData(reinterpret_cast<const char *>(data + 1), qsizetype(oldSize));
    const QByteArray patch(reinterpret_cast<const char *>(data + 1 + oldSize), qsizetype(size - 1 - oldSize));
    try {
        bspatch(oldData, patch);
    } catch (const AppException &) {
        // A refused patch is a right answer; only a crash or a leak is a finding.
    }
    return 0;
}
