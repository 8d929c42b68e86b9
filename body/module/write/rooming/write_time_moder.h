#pragma once

#include "module/write/rooming/write_moder.h"

// Progress by seconds of active writing against a target in minutes.
class WriteTimeModer : public WriteModer
{
    Q_OBJECT

public:
    WriteTimeModer(WriteRoomInfo info, qint64 stored);

    void changeWrite(qint64 seconds, qint64 words) override;

protected:
    qint64 scale() const override { return 60; }
};
