#pragma once

#include "module/write/write_data.h"

#include <QObject>

class QWidget;

// Hands the writing page's current WriteData down to the toolbar icons below the widget it is
// attached to; it tells them only when the data really changed.
class WriteDataProvider : public QObject
{
    Q_OBJECT

public:
    // Attached to `host`: the icons inside it find this carrier.
    explicit WriteDataProvider(QWidget *host, WriteData data = {});

    // The nearest carrier above the widget (on the widget itself or an ancestor), or none.
    static WriteDataProvider *of(const QWidget *widget);

    const WriteData &data() const { return _data; }
    void setData(const WriteData &data);

signals:
    void dataChanged();

private:
    WriteData _data;
};
