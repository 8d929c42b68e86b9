# Deployment settings: configured once per build, never part of the user's settings. Hosts are empty
# by default; each value can also be overridden at run time by the environment variable of the same
# name (CORVANE_APP_HOST and so on), which is how tests point the program at loopback servers.
set(CORVANE_APP_HOST "" CACHE STRING "Base address of the app service (https://host)")
set(CORVANE_SYNC_HOST "" CACHE STRING "Base address of the sync service (https://host)")
set(CORVANE_SIGN_RC "" CACHE STRING "Signing constant of the write-room finish and rescue calls")
set(CORVANE_SIGN_SR "" CACHE STRING "Signing constant of the statistics report")
set(CORVANE_SIGN_CC "" CACHE STRING "Signing constant of the proof-reading commit")
set(CORVANE_SIGN_SC "" CACHE STRING "Signing constant of the sync commit")
set(CORVANE_SIGN_WINDOW "60000" CACHE STRING "Default signing window in milliseconds")
set(CORVANE_MEMBER_SECRET "" CACHE STRING "Secret of the membership-block digest shared with the server")
set(CORVANE_TASK_SECRET "" CACHE STRING "Secret of the task-submission id digest shared with the server")
set(CORVANE_MAKER_SITE_URL "" CACHE STRING "The maker's web site")
set(CORVANE_USER_GROUP_URL "" CACHE STRING "Invitation link of the user group")
set(CORVANE_USER_GROUP_NUMBER "" CACHE STRING "Number of the user group")
set(CORVANE_SOUND_PACK_PASSWORD "rundleko3962,%?+" CACHE STRING "Password of the typing-sound packs")
