/*
 * Tests for NaN before clamping, as a clamp would let it through. Rate 0.75 gives 0.5, pitch 1.5
 * about 0.58; a pitch without a logarithm gets the lowest value.
 */
#include "speech_values.h"

#include <algorithm>
#include <cmath>

QtVoiceValues SpeechValues::toQt(double volume, double rate, double pitch)
{
    QtVoiceValues qt;
    qt.volume = std::isnan(volume) ? 1.0 : std::clamp(volume, 0.0, 1.0);
    qt.rate = std::isnan(rate) ? 0.0 : std::clamp((rate - 0.5) * 2, -1.0, 1.0);
    if (std::isnan(pitch))
        qt.pitch = 0;
    else if (pitch <= 0)
        qt.pitch = -1;
    else
        qt.pitch = std::clamp(std::log2(pitch), -1.0, 1.0);
    return qt;
}
