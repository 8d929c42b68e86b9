#pragma once

#include <QString>

// Whom a report is about, handed to the report dialog by its opener.
struct ReportData
{
    qint64 uid = 0; // the reported user
    QString scene; // where it happened; the word race passes "spelling"
    qint64 roomNo = 0;
};
