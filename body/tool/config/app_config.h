#pragma once

#include <QString>

// Deployment settings of this build (hosts, signing constants, links). Each value comes from the
// build configuration and may be overridden by the environment variable of the same name, so a test
// deployment can point the program at loopback servers. No host name lives in the code.
class AppConfig
{
public:
    static QString appHost(); // CORVANE_APP_HOST
    static QString syncHost(); // CORVANE_SYNC_HOST
    static QString signRc(); // CORVANE_SIGN_RC
    static QString signSr(); // CORVANE_SIGN_SR
    static QString signCc(); // CORVANE_SIGN_CC
    static QString signSc(); // CORVANE_SIGN_SC
    static qint64 signWindow(); // CORVANE_SIGN_WINDOW
    static QString memberSecret(); // CORVANE_MEMBER_SECRET
    static QString taskSecret(); // CORVANE_TASK_SECRET
    static QString makerSiteUrl(); // CORVANE_MAKER_SITE_URL
    static QString userGroupUrl(); // CORVANE_USER_GROUP_URL
    static QString userGroupNumber(); // CORVANE_USER_GROUP_NUMBER
    static QString soundPackPassword(); // CORVANE_SOUND_PACK_PASSWORD
    static QString versionName(); // CORVANE_VERSION_NAME (the project version)
    static QString buildNumber(); // CORVANE_BUILD_NUMBER

    // The value of a setting by its variable name: the environment first, then the build value.
    static QString value(const char *name);
};
