#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The picture of the home page kept for the next start: a 64-byte header (little-endian) followed by
// the pixels, rows top to bottom without padding, each pixel 32 bits as the X server takes them for a
// 24-bit TrueColor screen (bytes B, G, R, unused). Read before Qt exists, so plain C++.
class HomePictureFile
{
public:
    static constexpr uint32_t version = 1;
    static constexpr size_t headerSize = 64;
    // Larger sides are refused: no screen has them, and the X protocol's sizes are 16 bits.
    static constexpr uint32_t maxSide = 16384;

    struct Header
    {
        uint32_t width = 0; // device pixels
        uint32_t height = 0;
        int32_t x = 0; // where the window's client area stands on the root window
        int32_t y = 0;
        bool maximized = false;
        uint32_t rootWidth = 0; // the root window it was taken on
        uint32_t rootHeight = 0;

        bool operator==(const Header &) const = default;
    };

    // The header's bytes, which the pixels follow.
    static std::array<uint8_t, headerSize> encodeHeader(const Header &header);
    // The header in the first `headerSize` bytes of a file of `fileSize` bytes, or nothing when they are
    // short, of another kind or version, or when the sizes they declare do not match the file's.
    static std::optional<Header> parseHeader(const uint8_t *header, size_t fileSize);

    // $XDG_CACHE_HOME/Zerapond/first_frame.bin (the name the file has always had), or ~/.cache/… when
    // that is unset or relative: the program's cache folder (LocalFileStorage). Empty when neither is
    // known.
    static std::string path();
};
