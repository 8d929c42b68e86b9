#include "module/book/element_manager.h"

ElementManager &elementManager()
{
    static ElementManager manager;
    return manager;
}
