#pragma once

#include "model/account/app_call_model.h"

#include <QCoroTask>

#include <optional>

// Binding and unbinding the QQ, WeChat and Weibo accounts of the signed-in account, behind the view
// model's waiting dialog; a failure is shown as a failure toast and answers false.
class ThirdAppModel : public AppCallModel
{
    Q_OBJECT

public:
    using AppCallModel::AppCallModel;

    // An empty identity and no hint unbind the type.
    QCoro::Task<bool> bindThirdAccount(qint64 type, QString identity, std::optional<QString> hint);
};
