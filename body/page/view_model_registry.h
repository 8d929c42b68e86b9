#pragma once

#include "util/app_exception.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <typeindex>

class BaseViewModel;

// View models registered by their exact declared type while their screen lives.
class ViewModelRegistry
{
public:
    static void add(std::type_index type, BaseViewModel *vm);
    // Removes the entry only when it still belongs to `vm` (a newer screen of the type keeps its own).
    static void remove(std::type_index type, BaseViewModel *vm);
    static BaseViewModel *get(std::type_index type);
};

// The registered view model of type T; throws "未找到 "T"" when none is.
template<typename T> T *findVM()
{
    if (auto *vm = ViewModelRegistry::get(std::type_index(typeid(T))))
        return static_cast<T *>(vm);
    throw AppException(QStringLiteral("未找到 \"") + QString::fromLatin1(T::staticMetaObject.className())
        + QLatin1Char('"'));
}

template<typename T> T *findVMOpt()
{
    return static_cast<T *>(ViewModelRegistry::get(std::type_index(typeid(T))));
}
