#pragma once

#include <QCoroTask>

class WriterSnapshot;

// At start: a restore of a snapshot that never ended (the program was killed or closed meanwhile) is
// offered to the author, and finished behind the window's waiting indicator ("正在恢复") when taken.
class RestoreOffer
{
public:
    // `snapshot`: the program's service when none.
    static QCoro::Task<> run(WriterSnapshot *snapshot = nullptr);
};
