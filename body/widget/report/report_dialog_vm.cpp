/*
 * Sends a report in two layers: commit() wraps submit() in waiting() and then leaves the dialog,
 * while submit() does the uploads and the request in sequence.
 */
#include "widget/report/report_dialog_vm.h"

#include "data/api/app_api.h"

#include <QPointer>

ReportDialogVm::ReportDialogVm(ReportData data, ResourceManager::Services services, QObject *parent)
    : BaseViewModel(false, parent)
    , _data(std::move(data))
    , _services(std::move(services))
{ }

QCoro::Task<> ReportDialogVm::commit(QString reason, QString description, QStringList screenshots)
{
    QPointer<ReportDialogVm> self(this);
    auto work
        = [this, reason, description, screenshots]() { return submit(reason, description, screenshots); };
    co_await waiting(work);
    // The view model can be destroyed during the wait, so self is tested before any member is
    // used.
    if (self && self->mounted())
        self->back();
}

QCoro::Task<> ReportDialogVm::submit(QString reason, QString description, QStringList screenshots)
{
    const ResourceManager resources(_services);
    const ReportData data = _data;
    AppApi &app = _services.api();
    QStringList addresses;
    for (const QString &file : screenshots) {
        // Awaited one by one, which keeps the addresses in the order of the screenshots. Without
        // screenshots the joined string is empty.
        const QString address = co_await resources.upload(ResourceType::report, file);
        addresses << address;
    }
    const QString image = addresses.join(QLatin1Char(';'));
    co_await app.submitReport(data.uid, reason, description, image, data.roomNo);
    showInfo(QStringLiteral("举报成功"));
}
