/*
 * Names the sync error codes and declares their translation to text. The numeric range matters as
 * well as the value, since DocSyncException::handlerError picks the exception class from it.
 */
#pragma once

#include <QString>

// The error numbering shared with the sync service.
class SyncErrorCode
{
public:
    // The one code for which handlerError returns instead of throwing.
    static constexpr int success = 0;
    static constexpr int serverError = 500;
    static constexpr int operateError = 1001;
    static constexpr int documentNotExist = 1101;
    static constexpr int documentNotRegister = 1102;
    static constexpr int documentAttrMissing = 1103;
    // From here the codes fall in the 2000 range, raised as ServerDocSyncException.
    static constexpr int syncError = 2200;
    static constexpr int syncMaintain = 2201;
    static constexpr int multiDeviceSync = 2211;
    static constexpr int syncLimited = 2221;
    static constexpr int spaceNotEnough = 2301;
    // Codes from 3000 up are raised as ClientDocSyncException.
    static constexpr int clientForbidden = 3000;
    static constexpr int invalidUpload = 3001;
    static constexpr int sequenceMismatch = 3002;
    static constexpr int mergeFailed = 3003;
    static constexpr int queryCountMismatch = 3101;
    static constexpr int documentDeleted = 3102;
    static constexpr int conflictNotEnabled = 3202;

    // The code's message, or "同步错误(<code>)" for a code outside the table.
    static QString translate(int code);
};
