/*
 * Moves the counter by words and clamps it: from 3, a deletion of 5 leaves 0.
 */
#include "module/write/rooming/write_word_moder.h"

WriteWordModer::WriteWordModer(WriteRoomInfo info, qint64 stored)
    : WriteModer(info, stored, info.lockTarget)
{ }

void WriteWordModer::changeWrite(qint64 /*seconds*/, qint64 words)
{
    _counter = std::max<qint64>(0, _counter + words);
    advance();
    saveValue();
}
