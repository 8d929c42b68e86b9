#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The picture of the home page kept for the next start: a 64-byte header (little-endian) followed by
// the pixels, rows top to bottom without padding, each pixel 32 bits as the X server takes them for a
// 24-bit TrueColor screen (bytes B, G, R, unused). Read before Qt exists, so plain C++.
class FirstFrameFile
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
        double devicePixelRatio = 1;
        int32_t x = 0; // where the window's client area stands on the root window
        int32_t y = 0;
        bool maximized = false;
        uint32_t rootWidth = 0; // the root window it was taken on
        uint32_t rootHeight = 0;

        bool operator==(const Header &) const = default;
    };

    // A header and the pixels it describes, read from `bytes` without copying them.
    struct View
    {
        Header header;
        const uint8_t *pixels = nullptr;
    };

    // The header and `pixels` (width × height × 4 bytes) as the file's bytes.
    static std::vector<uint8_t> encode(const Header &header, const uint8_t *pixels);
    // The header's bytes alone, which the pixels follow.
    static std::array<uint8_t, headerSize> encodeHeader(const Header &header);
    // The picture in `bytes`, or nothing when they are short, of another kind or version, or when the
    // sizes the header declares do not match the bytes that follow it.
    static std::optional<View> parse(const uint8_t *bytes, size_t size);
    // The header in the first `headerSize` bytes of a file of `fileSize` bytes, checked as parse() does.
    static std::optional<Header> parseHeader(const uint8_t *header, size_t fileSize);

    // $XDG_CACHE_HOME/Zerapond/first_frame.bin, or ~/.cache/… (the program's cache folder); empty when
    // neither is known.
    static std::string path();
};
