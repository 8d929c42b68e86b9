#pragma once

#include "entity/record/sensitive_word.h"
#include "entity/record/write_stat_day.h"
#include "entity/record/write_stat_overview.h"

#include <QByteArray>

#include <variant>

class BoxReader;
class BoxWriter;

// Any record a box can hold.
using BoxRecord = std::variant<WriteStatDay, WriteStatOverview, SensitiveWord>;

// The adapters of the box records by type id: a stored value is the type id byte, the number of
// fields, then each field's number and value. Unknown field numbers are skipped; a missing required
// field or a value of the wrong kind fails the read.
class RecordAdapters
{
public:
    static QByteArray encode(const BoxRecord &record);
    static BoxRecord decode(const QByteArray &bytes);

    static void write(BoxWriter &out, const WriteStatDay &day);
    static void write(BoxWriter &out, const WriteStatOverview &overview);
    static void write(BoxWriter &out, const SensitiveWord &word);
    static WriteStatDay readDay(BoxReader &in);
    static WriteStatOverview readOverview(BoxReader &in);
    static SensitiveWord readSensitiveWord(BoxReader &in);
};
