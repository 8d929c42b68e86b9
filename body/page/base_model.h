#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class BaseViewModel;

// Logic shared between screens (server calls, account actions); reaches toasts and the screen through
// the view model that owns it.
class BaseModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    BaseViewModel *vm() const { return _vm; }
    void bindViewModel(BaseViewModel *vm) { _vm = vm; }

    void showFail(const QString &msg);
    void showInfo(const QString &msg);

private:
    BaseViewModel *_vm = nullptr;
};
