/*
 * Adds writing seconds to the counter, against a target turned from minutes to seconds: 25 becomes
 * 1500.
 */
#include "module/write/rooming/write_time_moder.h"

WriteTimeModer::WriteTimeModer(WriteRoomInfo info, qint64 stored)
    : WriteModer(info, stored, info.lockTarget * 60)
{ }

void WriteTimeModer::changeWrite(qint64 seconds, qint64 words)
{
    _typedWords += words;
    _counter += seconds;
    advance();
    saveValue();
}
