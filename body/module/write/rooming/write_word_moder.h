#pragma once

#include "module/write/rooming/write_moder.h"

// Progress by words: deletions count down, never below 0.
class WriteWordModer : public WriteModer
{
    Q_OBJECT

public:
    WriteWordModer(WriteRoomInfo info, qint64 stored);

    void changeWrite(qint64 seconds, qint64 words) override;
};
