#pragma once

#include "entity/dto/notice_list_dto.h"
#include "model/account/app_call_model.h"
#include "util/app_enums.h"

#include <QCoroTask>
#include <QList>

#include <optional>

// The user's notices, page by page, without a waiting dialog: a failure is shown as a failure toast
// and answers none. Every page fetched clears the unread-notice count.
class NoticeManageModel : public AppCallModel
{
    Q_OBJECT

public:
    using AppCallModel::AppCallModel;

    // The kinds' wire words joined with ";" in list order; the empty text (every kind) for none.
    static QString kindText(const QList<NoticeType> &kinds);

    QCoro::Task<std::optional<NoticeListDto>> getNoticeList(qint64 page, QList<NoticeType> kinds);
};
