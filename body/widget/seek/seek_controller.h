#pragma once

#include <QtGlobal>

// The value of a seek bar: a fraction from 0 (left end) to 1 (right end), seen by callers as a whole
// percentage. A plain holder: setting it does not repaint the bar (callers rebuild their page).
class SeekController
{
public:
    // The whole percentage, rounded to the nearest integer.
    int getProgress() const { return qRound(_progress * 100); }
    // Not limited: every caller passes 0 to 100.
    void setProgress(int percent) { _progress = percent / 100.0; }
    double fraction() const { return _progress; }
    void setFraction(double fraction) { _progress = fraction; }

private:
    double _progress = 0.0;
};
