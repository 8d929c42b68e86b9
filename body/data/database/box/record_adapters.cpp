/*
 * Converts the three record types to and from the stored byte form, using BoxWriter and BoxReader
 * for the single values. encode writes the type id and picks the write overload for the record
 * held in the variant; decode reads that id back and chooses the matching read method. The read
 * methods share readFields, which walks the numbered fields and lets a callback store those it
 * knows. Field numbers are therefore the lasting contract: a number in write must keep its meaning
 * and value kind in the matching read.
 */
#include "data/database/box/record_adapters.h"

#include "data/database/box/box_codec.h"
#include "util/app_exception.h"

#include <bitset>

namespace {

// Reads the field table and checks the required fields.
template<typename F> void readFields(BoxReader &in, std::initializer_list<int> required, F &&onField)
{
    // Fields may come in any order. The callback must either consume exactly one value and return
    // true, or read nothing and return false; anything else shifts the position and breaks the
    // fields after it.
    const int count = in.byte();
    // A field number is one byte, so 256 bits cover each possible value. A repeated number
    // overwrites the earlier value.
    std::bitset<256> seen;
    for (int i = 0; i < count; ++i) {
        const int field = in.byte();
        seen.set(field);
        if (!onField(field))
            in.skip();
    }
    // Checked after the loop because the order of fields is free. Fields absent but not required
    // keep the record's default values.
    for (int field : required) {
        if (!seen.test(field))
            BoxReader::corrupt();
    }
}

} // namespace

QByteArray RecordAdapters::encode(const BoxRecord &record)
{
    BoxWriter out;
    std::visit(
        [&out](const auto &r) {
            // The id comes from the static type of the visited alternative, so it cannot disagree
            // with the write overload called next.
            out.byte(quint8(std::decay_t<decltype(r)>::typeId));
            write(out, r);
        },
        record);
    return out.bytes();
}

BoxRecord RecordAdapters::decode(const QByteArray &bytes)
{
    BoxReader in(bytes);
    // The case labels are compile-time constants and must differ from each other. A new record
    // type needs an id, a case here, a write overload and a place in BoxRecord.
    switch (in.byte()) {
    case WriteStatDay::typeId:
        return readDay(in);
    case WriteStatOverview::typeId:
        return readOverview(in);
    case SensitiveWord::typeId:
        return readSensitiveWord(in);
    default:
        throw AppException(QStringLiteral("未注册的记录类型"));
    }
}

void RecordAdapters::write(BoxWriter &out, const WriteStatDay &d)
{
    // The number of fields, which must equal the number and value pairs below. An eleventh field
    // would need 11 here and a case 10 in readDay; with the count left at 10, the reader would
    // stop before it.
    out.byte(10);
    out.byte(0);
    out.dateTime(d.day);
    out.byte(1);
    out.integer(d.word);
    out.byte(2);
    out.integer(d.time);
    out.byte(3);
    out.integer(d.lazy);
    out.byte(4);
    out.integer(d.lazyDuration);
    out.byte(5);
    out.intMap(d.frequents);
    out.byte(6);
    // An unset time is still written, as its field number and a None byte, so the count stays the
    // same for each record.
    out.dateTime(d.enterTime);
    out.byte(7);
    out.dateTime(d.beginTime);
    out.byte(8);
    out.dateTime(d.finishTime);
    out.byte(9);
    out.dateTime(d.leaveTime);
}

void RecordAdapters::write(BoxWriter &out, const WriteStatOverview &o)
{
    out.byte(10);
    out.byte(0);
    out.integer(o.maxWord);
    out.byte(1);
    out.integer(o.maxTime);
    out.byte(2);
    out.integer(o.totalWord);
    out.byte(3);
    out.integer(o.totalTime);
    out.byte(4);
    out.integer(o.totalLazy);
    out.byte(5);
    out.integer(o.totalLazyTime);
    out.byte(6);
    out.dateTime(o.beginTime);
    out.byte(7);
    out.dateTime(o.finishTime);
    out.byte(8);
    out.intMap(o.frequents);
    out.byte(9);
    out.integer(o.dayCount);
}

void RecordAdapters::write(BoxWriter &out, const SensitiveWord &w)
{
    // For the word "ab" the bytes after the type id are 1 (count), 0 (field), 2 (text kind), the
    // length 2 in four bytes, then the two letters.
    out.byte(1);
    out.byte(0);
    out.text(w.word);
}

WriteStatDay RecordAdapters::readDay(BoxReader &in)
{
    WriteStatDay d;
    // Day, words and time must be present; data holding just these three still reads. The day uses
    // dateTime(), which refuses None, while the four later times accept it.
    readFields(in, {0, 1, 2}, [&](int field) {
        switch (field) {
        case 0:
            d.day = in.dateTime();
            return true;
        case 1:
            d.word = in.integer();
            return true;
        case 2:
            d.time = in.integer();
            return true;
        case 3:
            d.lazy = in.integer();
            return true;
        case 4:
            d.lazyDuration = in.integer();
            return true;
        case 5:
            d.frequents = in.intMap();
            return true;
        case 6:
            d.enterTime = in.optionalDateTime();
            return true;
        case 7:
            d.beginTime = in.optionalDateTime();
            return true;
        case 8:
            d.finishTime = in.optionalDateTime();
            return true;
        case 9:
            d.leaveTime = in.optionalDateTime();
            return true;
        default:
            // Returning false makes readFields skip the value, so data with extra fields stays
            // readable.
            return false;
        }
    });
    return d;
}

WriteStatOverview RecordAdapters::readOverview(BoxReader &in)
{
    WriteStatOverview o;
    // The two maxima and the first two totals are required here; lazy totals, times, frequents and
    // the day count may be missing.
    readFields(in, {0, 1, 2, 3}, [&](int field) {
        switch (field) {
        case 0:
            o.maxWord = in.integer();
            return true;
        case 1:
            o.maxTime = in.integer();
            return true;
        case 2:
            o.totalWord = in.integer();
            return true;
        case 3:
            o.totalTime = in.integer();
            return true;
        case 4:
            o.totalLazy = in.integer();
            return true;
        case 5:
            o.totalLazyTime = in.integer();
            return true;
        case 6:
            o.beginTime = in.optionalDateTime();
            return true;
        case 7:
            o.finishTime = in.optionalDateTime();
            return true;
        case 8:
            o.frequents = in.intMap();
            return true;
        case 9:
            o.dayCount = in.integer();
            return true;
        default:
            return false;
        }
    });
    return o;
}

SensitiveWord RecordAdapters::readSensitiveWord(BoxReader &in)
{
    SensitiveWord w;
    // The word is the only field and is required, so a record with a count of 0 fails.
    readFields(in, {0}, [&](int field) {
        if (field != 0)
            return false;
        w.word = in.text();
        return true;
    });
    return w;
}
