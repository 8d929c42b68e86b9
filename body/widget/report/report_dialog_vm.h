#pragma once

#include "module/resource/resource_manager.h"
#include "page/base_view_model.h"
#include "widget/report/report_data.h"

#include <QStringList>

// The report dialog's logic: uploads the screenshots, submits the report and closes the dialog.
class ReportDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit ReportDialogVm(ReportData data,
        ResourceManager::Services services = ResourceManager::Services::standard(),
        QObject *parent = nullptr);

    const ReportData &data() const { return _data; }

    // Behind the waiting indicator: each screenshot in order is uploaded as a report resource, then
    // the report goes out with their addresses joined by ";" and "举报成功" is shown. A failure is
    // shown once as a failure toast. Either way the dialog then closes without a result.
    QCoro::Task<> commit(QString reason, QString description, QStringList screenshots);

private:
    QCoro::Task<> submit(QString reason, QString description, QStringList screenshots);

    ReportData _data;
    ResourceManager::Services _services;
};
