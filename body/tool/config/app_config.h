#pragma once

#include <QString>

// Deployment settings of this build (hosts, signing constants, links). Each value comes from the
// build configuration. The hosts, ids and links may be overridden by the environment variable of the
// same name, so a test deployment can point the program at loopback servers; the keys and secrets
// (isBuildOnly) come from the build alone. No host name lives in the code.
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
    static QString roomUnlockKey(); // CORVANE_ROOM_UNLOCK_KEY
    static QString makerSiteUrl(); // CORVANE_MAKER_SITE_URL
    static QString roomLinkUrl(); // CORVANE_ROOM_LINK_URL
    static QString userGroupUrl(); // CORVANE_USER_GROUP_URL
    static QString userGroupNumber(); // CORVANE_USER_GROUP_NUMBER
    // The push broker over plain TCP instead of TLS, and the CA file that checks its certificate in
    // place of the system's authorities (empty: the system's).
    static bool pushPlainTcp(); // CORVANE_PUSH_PLAIN_TCP
    static QString pushCaFile(); // CORVANE_PUSH_CA_FILE
    static QString soundPackPassword(); // CORVANE_SOUND_PACK_PASSWORD
    // External sign-in: the program's ids and secrets at QQ, WeChat and Weibo, their hosts, and the
    // download page of the web-view runtime. Never logged or shown.
    static QString qqClientId(); // CORVANE_QQ_CLIENT_ID
    static QString qqClientSecret(); // CORVANE_QQ_CLIENT_SECRET
    static QString wxAppId(); // CORVANE_WX_APP_ID
    static QString wxAppSecret(); // CORVANE_WX_APP_SECRET
    static QString wbClientId(); // CORVANE_WB_CLIENT_ID
    static QString wbClientSecret(); // CORVANE_WB_CLIENT_SECRET
    static QString qqHost(); // CORVANE_QQ_HOST
    static QString wxOpenHost(); // CORVANE_WX_OPEN_HOST
    static QString wxApiHost(); // CORVANE_WX_API_HOST
    static QString wbHost(); // CORVANE_WB_HOST
    static QString webRuntimeUrl(); // CORVANE_WEB_RUNTIME_URL
    static QString webdavTutorialUrl(); // CORVANE_WEBDAV_TUTORIAL_URL
    static QString versionName(); // CORVANE_VERSION_NAME (the project version)
    static QString buildNumber(); // CORVANE_BUILD_NUMBER
    // The id of this build, which the parts built beside the program carry (not overridden by the
    // environment).
    static QString buildId(); // CORVANE_BUILD_ID

    // The value of a setting by its variable name: the environment first, then the build value; a key
    // or secret is always the build's.
    static QString value(const char *name);
    // A switch's value: "1", "ON", "true" or "yes" (any case) is on, anything else off.
    static bool isOn(const QString &value);
    // Whether the setting is a key or secret that the environment never overrides.
    static bool isBuildOnly(const char *name);
};
