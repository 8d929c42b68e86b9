/*
 * Maps each declared type to one view model through weak pointers. A later add() of the same type
 * replaces the entry, and looking up a deleted view model gives null.
 */
#include "page/view_model_registry.h"

#include "page/base_view_model.h"
#include "util/global_slate.h"

namespace {

QHash<std::type_index, QPointer<BaseViewModel>> &table()
{
    static QHash<std::type_index, QPointer<BaseViewModel>> entries;
    static const GlobalSlate::Member joined("ViewModelRegistry", [] { entries.clear(); });
    return entries;
}

} // namespace

void ViewModelRegistry::add(std::type_index type, BaseViewModel *vm)
{
    table().insert(type, vm);
}

void ViewModelRegistry::remove(std::type_index type, BaseViewModel *vm)
{
    auto it = table().find(type);
    // An entry whose view model is already destroyed is erased whoever asks.
    if (it != table().end() && (it.value() == vm || it.value().isNull()))
        table().erase(it);
}

BaseViewModel *ViewModelRegistry::get(std::type_index type)
{
    return table().value(type);
}
