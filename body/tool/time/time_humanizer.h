#pragma once

#include <QString>

// Whole minutes (truncated) followed by "分钟".
QString countMinutes(qint64 milliseconds);
// Whole hours (truncated) followed by "小时".
QString countHours(qint64 milliseconds);
