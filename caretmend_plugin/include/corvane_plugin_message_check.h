/*
 * Checks a call or an answer of the plug-in channels (the CBOR layout of corvane_plugin_host.h)
 * before it is decoded, so that a decoder never meets more nesting, more bytes or other values than
 * the interface allows. Both sides use it: the plug-in on every call, the host on every answer that
 * is not the not-implemented one. Plain C, header only, with no allocation and no recursion.
 */
#ifndef CORVANE_PLUGIN_MESSAGE_CHECK_H
#define CORVANE_PLUGIN_MESSAGE_CHECK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The largest message either side decodes. */
#define CORVANE_PLUGIN_MESSAGE_MAX_SIZE ((size_t)1 << 20)

/* The deepest nesting of arrays and maps either side decodes (the call's own array counts). */
#define CORVANE_PLUGIN_MESSAGE_MAX_DEPTH 32

typedef enum CorvanePluginMessageCheck {
    CORVANE_PLUGIN_MESSAGE_OK = 0,
    CORVANE_PLUGIN_MESSAGE_TOO_LARGE,
    CORVANE_PLUGIN_MESSAGE_TOO_DEEP,
    /* A negative integer below -2^63, which no 64-bit integer holds. */
    CORVANE_PLUGIN_MESSAGE_OUT_OF_RANGE,
    /* A text string (a method name, a key, a value) that is not UTF-8. */
    CORVANE_PLUGIN_MESSAGE_BAD_TEXT,
    /* Not exactly one well-formed value of the kinds the interface uses. */
    CORVANE_PLUGIN_MESSAGE_MALFORMED
} CorvanePluginMessageCheck;

static inline const char *corvane_plugin_message_problem(CorvanePluginMessageCheck check)
{
    switch (check) {
    case CORVANE_PLUGIN_MESSAGE_OK:
        return "";
    case CORVANE_PLUGIN_MESSAGE_TOO_LARGE:
        return "message too large";
    case CORVANE_PLUGIN_MESSAGE_TOO_DEEP:
        return "message nested too deeply";
    case CORVANE_PLUGIN_MESSAGE_OUT_OF_RANGE:
        return "integer out of the 64-bit range";
    case CORVANE_PLUGIN_MESSAGE_BAD_TEXT:
        return "text is not UTF-8";
    default:
        return "malformed message";
    }
}

/* Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. */
static inline int corvane_plugin_utf8_valid_(const uint8_t *text, size_t size)
{
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = text[i];
        size_t more = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        size_t k;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead == 0xE0) {
            more = 2;
            low = 0xA0;
        } else if (lead == 0xED) {
            more = 2;
            high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            more = 2;
        } else if (lead == 0xF0) {
            more = 3;
            low = 0x90;
        } else if (lead == 0xF4) {
            more = 3;
            high = 0x8F;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            more = 3;
        } else {
            return 0;
        }
        if (size - i <= more || text[i + 1] < low || text[i + 1] > high)
            return 0;
        for (k = 2; k <= more; ++k) {
            if (text[i + k] < 0x80 || text[i + k] > 0xBF)
                return 0;
        }
        i += more + 1;
    }
    return 1;
}

/* Reads the head of the data item at *pos: major type, additional information and argument. */
static inline int corvane_plugin_read_head_(
    const uint8_t *data, size_t size, size_t *pos, unsigned *major, unsigned *info, uint64_t *argument)
{
    size_t width = 0;
    size_t k;
    uint64_t value = 0;
    if (*pos >= size)
        return 0;
    *major = (unsigned)(data[*pos] >> 5);
    *info = (unsigned)(data[*pos] & 31u);
    ++*pos;
    if (*info < 24 || *info == 31) {
        *argument = *info < 24 ? *info : 0;
        return 1;
    }
    if (*info > 27)
        return 0;
    width = (size_t)1 << (*info - 24);
    if (size - *pos < width)
        return 0;
    for (k = 0; k < width; ++k)
        value = (value << 8) | data[*pos + k];
    *pos += width;
    *argument = value;
    return 1;
}

/* Reads the payload of a text string whose head was just read. */
static inline CorvanePluginMessageCheck corvane_plugin_check_text_(
    const uint8_t *data, size_t size, size_t *pos, unsigned info, uint64_t length)
{
    unsigned major = 0;
    if (info == 31) {
        /* Chunks of definite texts up to a break. */
        for (;;) {
            if (!corvane_plugin_read_head_(data, size, pos, &major, &info, &length))
                return CORVANE_PLUGIN_MESSAGE_MALFORMED;
            if (major == 7 && info == 31)
                return CORVANE_PLUGIN_MESSAGE_OK;
            if (major != 3 || info == 31)
                return CORVANE_PLUGIN_MESSAGE_MALFORMED;
            if (length > size - *pos)
                return CORVANE_PLUGIN_MESSAGE_MALFORMED;
            if (!corvane_plugin_utf8_valid_(data + *pos, (size_t)length))
                return CORVANE_PLUGIN_MESSAGE_BAD_TEXT;
            *pos += (size_t)length;
        }
    }
    if (length > size - *pos)
        return CORVANE_PLUGIN_MESSAGE_MALFORMED;
    if (!corvane_plugin_utf8_valid_(data + *pos, (size_t)length))
        return CORVANE_PLUGIN_MESSAGE_BAD_TEXT;
    *pos += (size_t)length;
    return CORVANE_PLUGIN_MESSAGE_OK;
}

/*
 * Checks that `data` holds exactly one value: null, booleans, integers from -2^63 to 2^64 - 1,
 * floating-point numbers, UTF-8 texts, arrays, and maps with text keys, of definite or indefinite
 * length, nested at most CORVANE_PLUGIN_MESSAGE_MAX_DEPTH deep, in at most
 * CORVANE_PLUGIN_MESSAGE_MAX_SIZE bytes.
 */
static inline CorvanePluginMessageCheck corvane_plugin_check_message(const uint8_t *data, size_t size)
{
    struct Frame
    {
        uint64_t left; /* items still to come in a definite container */
        uint64_t seen;
        int indefinite;
        int map;
    } frames[CORVANE_PLUGIN_MESSAGE_MAX_DEPTH + 1];
    int top = 0;
    size_t pos = 0;
    if (size > CORVANE_PLUGIN_MESSAGE_MAX_SIZE)
        return CORVANE_PLUGIN_MESSAGE_TOO_LARGE;
    if (data == NULL || size == 0)
        return CORVANE_PLUGIN_MESSAGE_MALFORMED;
    /* The message itself: a container of one item. */
    frames[0].left = 1;
    frames[0].seen = 0;
    frames[0].indefinite = 0;
    frames[0].map = 0;
    for (;;) {
        struct Frame *frame = &frames[top];
        unsigned major = 0;
        unsigned info = 0;
        uint64_t argument = 0;
        CorvanePluginMessageCheck text;
        if (!frame->indefinite && frame->left == 0) {
            if (top == 0)
                break;
            --top;
            continue;
        }
        if (!corvane_plugin_read_head_(data, size, &pos, &major, &info, &argument))
            return CORVANE_PLUGIN_MESSAGE_MALFORMED;
        if (major == 7 && info == 31) {
            /* A break ends an indefinite container, never in the middle of a map entry. */
            if (!frame->indefinite || (frame->map && (frame->seen & 1u)))
                return CORVANE_PLUGIN_MESSAGE_MALFORMED;
            --top;
            continue;
        }
        if (info == 31 && major != 3 && major != 4 && major != 5)
            return CORVANE_PLUGIN_MESSAGE_MALFORMED;
        if (frame->map && (frame->seen & 1u) == 0 && major != 3)
            return CORVANE_PLUGIN_MESSAGE_MALFORMED;
        ++frame->seen;
        if (!frame->indefinite)
            --frame->left;
        switch (major) {
        case 0:
            break;
        case 1:
            /* The value is -1 - argument. */
            if (argument > (uint64_t)INT64_MAX)
                return CORVANE_PLUGIN_MESSAGE_OUT_OF_RANGE;
            break;
        case 3:
            text = corvane_plugin_check_text_(data, size, &pos, info, argument);
            if (text != CORVANE_PLUGIN_MESSAGE_OK)
                return text;
            break;
        case 4:
        case 5:
            if (top == CORVANE_PLUGIN_MESSAGE_MAX_DEPTH)
                return CORVANE_PLUGIN_MESSAGE_TOO_DEEP;
            /* Every item takes a byte at least. */
            if (info != 31 && argument > size - pos)
                return CORVANE_PLUGIN_MESSAGE_MALFORMED;
            ++top;
            frames[top].left = major == 5 ? argument * 2 : argument;
            frames[top].seen = 0;
            frames[top].indefinite = info == 31;
            frames[top].map = major == 5;
            break;
        case 7:
            /* false, true, null and the three float widths; undefined and other simple values are not used.
             */
            if (info == 20 || info == 21 || info == 22 || (info >= 25 && info <= 27))
                break;
            return CORVANE_PLUGIN_MESSAGE_MALFORMED;
        default:
            /* Byte strings and tags are not used. */
            return CORVANE_PLUGIN_MESSAGE_MALFORMED;
        }
    }
    return pos == size ? CORVANE_PLUGIN_MESSAGE_OK : CORVANE_PLUGIN_MESSAGE_MALFORMED;
}

#ifdef __cplusplus
}
#endif

#endif
