/*
 * Checks with a table how a session's volume, rate and pitch are turned into the ranges Qt's
 * speech engine takes, including input out of range and input that is not a number.
 */
#include "module/write/speech/speech_values.h"
#include "testkit/case_name.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

struct ValuesCase
{
    const char *name;
    double volume, rate, pitch;
    double qtVolume, qtRate, qtPitch;
};

class SpeechValuesTest : public testing::TestWithParam<ValuesCase>
{
};

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST_P(SpeechValuesTest, MapsOntoQtRanges)
{
    const ValuesCase &c = GetParam();
    const QtVoiceValues qt = SpeechValues::toQt(c.volume, c.rate, c.pitch);
    // The tolerance is needed because pitch goes through a logarithm: 1.189207115 is a rounded
    // fourth root of two.
    EXPECT_NEAR(qt.volume, c.qtVolume, 1e-9);
    EXPECT_NEAR(qt.rate, c.qtRate, 1e-9);
    EXPECT_NEAR(qt.pitch, c.qtPitch, 1e-9);
}

// Rate 0..1 is stretched to -1..1, so 0.6 gives 2 * 0.6 - 1 = 0.2. Pitch is a factor mapped by its
// base-two logarithm: 0.5 gives -1 and 2.0 gives 1. Results are held at the ends of the range, so
// pitch 8.0 gives 1 rather than 3, and zero or negative pitch, which has no logarithm, gives -1.
INSTANTIATE_TEST_SUITE_P(Table, SpeechValuesTest,
    testing::Values(ValuesCase {"session defaults", 1.0, 0.6, 1.0, 1.0, 0.2, 0.0},
        ValuesCase {"normal speed", 1.0, 0.5, 1.0, 1.0, 0.0, 0.0},
        ValuesCase {"slowest", 1.0, 0.0, 1.0, 1.0, -1.0, 0.0},
        ValuesCase {"fastest", 1.0, 1.0, 1.0, 1.0, 1.0, 0.0},
        ValuesCase {"rate above range", 1.0, 1.7, 1.0, 1.0, 1.0, 0.0},
        ValuesCase {"rate below range", 1.0, -0.3, 1.0, 1.0, -1.0, 0.0},
        ValuesCase {"half pitch", 1.0, 0.5, 0.5, 1.0, 0.0, -1.0},
        ValuesCase {"double pitch", 1.0, 0.5, 2.0, 1.0, 0.0, 1.0},
        ValuesCase {"pitch a little high", 1.0, 0.5, 1.189207115, 1.0, 0.0, 0.25},
        ValuesCase {"pitch beyond double", 1.0, 0.5, 8.0, 1.0, 0.0, 1.0},
        ValuesCase {"pitch zero", 1.0, 0.5, 0.0, 1.0, 0.0, -1.0},
        ValuesCase {"negative pitch", 1.0, 0.5, -2.0, 1.0, 0.0, -1.0},
        ValuesCase {"half volume", 0.5, 0.5, 1.0, 0.5, 0.0, 0.0},
        ValuesCase {"volume above one", 3.0, 0.5, 1.0, 1.0, 0.0, 0.0},
        ValuesCase {"negative volume", -1.0, 0.5, 1.0, 0.0, 0.0, 0.0},
        ValuesCase {"not a number is normal", notANumber, notANumber, notANumber, 1.0, 0.0, 0.0}),
    testkit::CaseName());
