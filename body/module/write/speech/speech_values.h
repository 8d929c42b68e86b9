#pragma once

// Our voice values on the ranges of Qt's speech engine.
struct QtVoiceValues
{
    double volume = 1;
    double rate = 0;
    double pitch = 0;
};

class SpeechValues
{
public:
    // Volume stays on 0…1. Rate 0…1 (0.5 normal) becomes -1…1 linearly; pitch 0.5…2 (1 normal)
    // becomes -1…1 on a log scale, so halving and doubling are symmetric. Values outside the ranges
    // are clamped; a value that is not a number becomes the normal one.
    static QtVoiceValues toQt(double volume, double rate, double pitch);
};
