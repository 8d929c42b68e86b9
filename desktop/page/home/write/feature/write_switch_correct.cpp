/*
 * Ties the correction panel's permission to show to UserHelper's answer, asked anew on each call.
 */
#include "write_switch_correct.h"

#include "module/helper/user_helper.h"

bool WriteSwitchCorrect::mayShow() const
{
    return UserHelper::userServiceFunction();
}
