#include "tool/app/app_services.h"

AppServices &AppServices::instance()
{
    static AppServices services;
    return services;
}
