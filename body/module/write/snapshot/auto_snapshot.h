#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The automatic-snapshot interval, stored by its name.
enum class AutoSnapshot { never, minutes_10, minutes_15, minutes_30, hours_1, hours_3, hours_6 };

namespace auto_snapshot {

QString name(AutoSnapshot value);
// `never` for an unknown name.
AutoSnapshot fromName(const QString &name);
std::int64_t durationMs(AutoSnapshot value);
// "10分钟" … "6小时"; "" for never.
QString label(AutoSnapshot value);
// Every value but never, shortest first.
QList<AutoSnapshot> choices();

} // namespace auto_snapshot
