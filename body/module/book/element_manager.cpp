/*
 * Hands callers one shared element manager, held in a function-local static.
 */
#include "module/book/element_manager.h"

#include "util/global_slate.h"

ElementManager &elementManager()
{
    static GlobalSlate::Lazy<ElementManager> manager("elementManager()");
    return manager.get();
}
