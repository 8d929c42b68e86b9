/*
 * Supplies one shared system clock, built on the first call and kept until the program ends, so
 * callers must not delete it.
 */
#include "tool/time/app_clock.h"

const AppClock *AppClock::system()
{
    static const AppClock clock;
    return &clock;
}
