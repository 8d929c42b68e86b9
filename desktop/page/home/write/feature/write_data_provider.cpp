/*
 * Carries WriteData as a child object of a host widget, which lets icons find it by walking up
 * their parents.
 */
#include "write_data_provider.h"

#include <QWidget>

WriteDataProvider::WriteDataProvider(QWidget *host, WriteData data)
    : QObject(host)
    , _data(std::move(data))
{ }

WriteDataProvider *WriteDataProvider::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Only direct children count, so a carrier inside a neighbouring branch is not taken.
        if (auto *provider = w->findChild<WriteDataProvider *>(QString(), Qt::FindDirectChildrenOnly))
            return provider;
    }
    return nullptr;
}

void WriteDataProvider::setData(const WriteData &data)
{
    if (data == _data)
        return;
    _data = data;
    emit dataChanged();
}
