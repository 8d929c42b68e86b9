/*
 * Turns a header into its fixed 64 bytes and back, and names the file that holds them. Writer and
 * reader share one table of offsets and one pair of little-endian helpers, so a field moved for
 * one moves for the other. Parsing yields a header whose fields have all passed their checks, or
 * nothing.
 */
#include "desktop/platform/home_picture/home_picture_file.h"

#include "util/user_folder/user_folder_root.h"

#include <cstring>

namespace {

constexpr char kMagic[8] = {'C', 'V', 'N', 'F', 'R', 'A', 'M', 'E'};

void put32(uint8_t *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t get32(const uint8_t *at)
{
    // Each byte is widened before its shift: left as a promoted signed int, a top byte of 0x80 or
    // more would reach the sign bit.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Field offsets in the header.
enum : size_t {
    kVersion = 8,
    kWidth = 12,
    kHeight = 16,
    // Unused: earlier pictures kept the device pixel ratio here, in thousandths, and their readers
    // refuse 0; it is written as 1000 for them and not read.
    kUnused = 20,
    kX = 24,
    kY = 28,
    kMaximized = 32,
    kRootWidth = 36,
    kRootHeight = 40,
};

} // namespace

std::array<uint8_t, HomePictureFile::headerSize> HomePictureFile::encodeHeader(const Header &header)
{
    // Zero-filled, so bytes 44 to 63, which no field covers, are written as 0.
    std::array<uint8_t, headerSize> bytes {};
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    put32(&bytes[kVersion], version);
    put32(&bytes[kWidth], header.width);
    put32(&bytes[kHeight], header.height);
    put32(&bytes[kUnused], 1000);
    // A negative position keeps its two's complement bits: -1 is stored as four 0xff bytes, and
    // the cast in parseHeader() gives -1 again.
    put32(&bytes[kX], uint32_t(header.x));
    put32(&bytes[kY], uint32_t(header.y));
    put32(&bytes[kMaximized], header.maximized ? 1 : 0);
    put32(&bytes[kRootWidth], header.rootWidth);
    put32(&bytes[kRootHeight], header.rootHeight);
    return bytes;
}

std::optional<HomePictureFile::Header> HomePictureFile::parseHeader(const uint8_t *bytes, size_t size)
{
    if (!bytes || size < headerSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0
        || get32(bytes + kVersion) != version)
        return std::nullopt;
    Header header;
    header.width = get32(bytes + kWidth);
    header.height = get32(bytes + kHeight);
    header.x = int32_t(get32(bytes + kX));
    header.y = int32_t(get32(bytes + kY));
    // Kept as a number first, so that a value other than 0 or 1 is refused below.
    const uint32_t maximized = get32(bytes + kMaximized);
    header.maximized = maximized == 1;
    header.rootWidth = get32(bytes + kRootWidth);
    header.rootHeight = get32(bytes + kRootHeight);
    // Every size is checked before it is multiplied or used as a coordinate.
    if (header.width == 0 || header.height == 0 || header.width > maxSide || header.height > maxSide
        || header.rootWidth == 0 || header.rootHeight == 0 || header.rootWidth > maxSide
        || header.rootHeight > maxSide || maximized > 1)
        return std::nullopt;
    if (header.x <= -int32_t(maxSide) || header.y <= -int32_t(maxSide) || header.x >= int32_t(maxSide)
        || header.y >= int32_t(maxSide))
        return std::nullopt;
    // The subtraction cannot wrap, as a shorter size was refused above. A picture of 800 by 600
    // needs 1,920,000 bytes of pixels, so a file of exactly 1,920,064.
    if (size - headerSize != size_t(header.width) * header.height * 4)
        return std::nullopt;
    return header;
}

std::string HomePictureFile::path()
{
    const std::string cache = userCacheRoot();
    if (cache.empty())
        return {};
    return inFolder(cache, std::string(programCacheFolder) + "/first_frame.bin");
}
