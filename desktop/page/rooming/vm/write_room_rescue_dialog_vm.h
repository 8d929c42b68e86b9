#pragma once

#include "page/base_view_model.h"

class WriterApi;

// The friend's side of a rescue: the locked-in author's room number goes to the service.
class WriteRoomRescueDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    static constexpr int roomNoLength = 7;

    // The program's service when none is given.
    explicit WriteRoomRescueDialogVm(WriterApi *api = nullptr);

    // "解救": behind the waiting dialog; the dialog stays open.
    QCoro::Task<bool> rescue(QString roomNo);

private:
    WriterApi *_api;
};
