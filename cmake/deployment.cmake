# Deployment settings: configured once per build, never part of the user's settings. Hosts are empty
# by default; a host, id or link can also be overridden at run time by the environment variable of the
# same name (CORVANE_APP_HOST and so on), which is how tests point the program at loopback servers. The
# keys and secrets (signing constants, digest secrets, the unlock key, the sound-pack password, the
# sign-in secrets) come from the build alone (AppConfig::isBuildOnly).
set(CORVANE_APP_HOST "" CACHE STRING "Base address of the app service (https://host)")
set(CORVANE_SYNC_HOST "" CACHE STRING "Base address of the sync service (https://host)")
set(CORVANE_SIGN_RC "" CACHE STRING "Signing constant of the write-room finish and rescue calls")
set(CORVANE_SIGN_SR "" CACHE STRING "Signing constant of the statistics report")
set(CORVANE_SIGN_CC "" CACHE STRING "Signing constant of the proof-reading commit")
set(CORVANE_SIGN_SC "" CACHE STRING "Signing constant of the sync commit")
set(CORVANE_SIGN_WINDOW "60000" CACHE STRING "Default signing window in milliseconds")
set(CORVANE_MEMBER_SECRET "" CACHE STRING "Secret of the membership-block digest shared with the server")
set(CORVANE_TASK_SECRET "" CACHE STRING "Secret of the task-submission id digest shared with the server")
set(CORVANE_ROOM_UNLOCK_KEY "" CACHE STRING "Key of the write room's official unlock codes, shared with support (empty: no official unlock)")
set(CORVANE_MAKER_SITE_URL "" CACHE STRING "The maker's web site")
set(CORVANE_ROOM_LINK_URL "" CACHE STRING "The web address of word-race room links (followed by /s/<room number>)")
set(CORVANE_USER_GROUP_URL "" CACHE STRING "Invitation link of the user group")
set(CORVANE_USER_GROUP_NUMBER "" CACHE STRING "Number of the user group")
set(CORVANE_WEBDAV_TUTORIAL_URL "" CACHE STRING "The web page that shows how to set up a WebDAV share for the snapshots")
# The push broker's address comes with the account ("host:port"). It is reached over TLS, its
# certificate checked against the system's authorities, unless plain TCP is allowed here (a broker
# that speaks plain MQTT on its port); an address that says "mqtts://" always uses TLS. A CA file
# replaces the system's authorities (a broker with a certificate of its own authority).
set(CORVANE_PUSH_PLAIN_TCP OFF CACHE BOOL "Reach the push broker over plain TCP (ON, 1 or true) instead of TLS")
set(CORVANE_PUSH_CA_FILE "" CACHE STRING "CA file (PEM) that checks the push broker's certificate (empty: the system's)")
set(CORVANE_SOUND_PACK_PASSWORD "rundleko3962,%?+" CACHE STRING "Password of the typing-sound packs")
# External sign-in (QQ, WeChat, Weibo): the client ids and secrets of the program at each provider,
# empty by default (the sign-in page then says the provider is not configured), and the providers'
# hosts. The callback addresses are the app service's host with /cb/qq, /cb/wx and /cb/wb.
set(CORVANE_QQ_CLIENT_ID "" CACHE STRING "QQ client id (9 digits)")
set(CORVANE_QQ_CLIENT_SECRET "" CACHE STRING "QQ client secret")
set(CORVANE_WX_APP_ID "" CACHE STRING "WeChat app id (wx and 16 hexadecimal digits)")
set(CORVANE_WX_APP_SECRET "" CACHE STRING "WeChat app secret")
set(CORVANE_WB_CLIENT_ID "" CACHE STRING "Weibo client id (10 digits)")
set(CORVANE_WB_CLIENT_SECRET "" CACHE STRING "Weibo client secret")
set(CORVANE_QQ_HOST "https://graph.qq.com" CACHE STRING "QQ open-platform host (authorisation and API)")
set(CORVANE_WX_OPEN_HOST "https://open.weixin.qq.com" CACHE STRING "WeChat open-platform host (authorisation page)")
set(CORVANE_WX_API_HOST "https://api.weixin.qq.com" CACHE STRING "WeChat API host (token and user information)")
set(CORVANE_WB_HOST "https://api.weibo.com" CACHE STRING "Weibo API host (authorisation and API)")
set(CORVANE_WEB_RUNTIME_URL "" CACHE STRING "Download page of the web-view runtime of the external sign-in")
