#pragma once

#include <QByteArray>
#include <QFile>

// How far this process's resident memory rose above where it stood when this was made: the kernel's
// high-water mark is reset then (/proc/self/clear_refs) and read by growth(). A measure of bytes, not
// of time, so a busy machine does not change it. Not active under AddressSanitizer, whose quarantine
// keeps freed memory resident on purpose.
class PeakMemory
{
public:
    PeakMemory()
    {
#if !defined(__SANITIZE_ADDRESS__)
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
            return;
        reset.close();
        _start = field("VmRSS:");
        _active = _start > 0 && field("VmHWM:") > 0;
#endif
    }

    bool active() const
    {
        return _active;
    }
    // Bytes of the peak above the start.
    qint64 growth() const
    {
        return field("VmHWM:") - _start;
    }

private:
    // A "<name> <n> kB" line of /proc/self/status, in bytes; 0 when missing.
    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

    qint64 _start = 0;
    bool _active = false;
};
