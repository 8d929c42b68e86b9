#include "data/database/index/index_change_hub.h"

IndexChangeHub &IndexChangeHub::instance()
{
    // Never destroyed: handles on any thread may still disconnect from it at exit.
    static IndexChangeHub *hub = new IndexChangeHub();
    return *hub;
}
