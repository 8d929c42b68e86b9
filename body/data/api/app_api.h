#pragma once

#include "data/api/api_service.h"
#include "entity/dto/answer_question.h"
#include "entity/dto/check_update_info_dto.h"
#include "entity/dto/check_valid_code_dto.h"
#include "entity/dto/check_verify_code_dto.h"
#include "entity/dto/device_info_dto.h"
#include "entity/dto/goods_dto.h"
#include "entity/dto/goods_info_dto.h"
#include "entity/dto/help_issue.h"
#include "entity/dto/ling_change_dto.h"
#include "entity/dto/login_dto.h"
#include "entity/dto/notice_board_dto.h"
#include "entity/dto/notice_list_dto.h"
#include "entity/dto/send_valid_code_dto.h"
#include "entity/dto/send_verify_code_dto.h"
#include "entity/dto/task_dto.h"
#include "entity/dto/upload_token_dto.h"
#include "entity/ro/login_ro.h"

#include <QObject>

#include <optional>
#include <vector>

class BaseApiWrapper;

// The app service: sign-in, codes, passwords and bound accounts, and the user centre (user
// information, notices, tasks, goods, devices, uploads, reports, update check, help). Every call
// completes with its result or fails with ApiError (a data part that cannot be read fails with
// DtoParseError); every call can be cancelled through its token.
class AppApi : public QObject
{
    Q_OBJECT

public:
    AppApi(BaseApiWrapper &root, ApiService &service);

    // The computer's name that the sign-in and registration calls send as `device`.
    QCoro::Task<QString> deviceName() const;

    // Account
    QCoro::Task<LoginDto> loginEasy(LoginRo ro, ApiCancelToken *cancel = nullptr);
    QCoro::Task<LoginDto> login(
        qint64 type, QString identity, QString device, ApiCancelToken *cancel = nullptr);
    QCoro::Task<LoginDto> registerAccount(qint64 type, QString identity, std::optional<QString> credential,
        QString ticket, QString name, QString avatar, qint64 gender, QString device,
        ApiCancelToken *cancel = nullptr);
    QCoro::Task<SendValidCodeDto> sendValidCode(
        qint64 usage, QString receiver, ApiCancelToken *cancel = nullptr);
    QCoro::Task<CheckValidCodeDto> checkValidCode(
        qint64 usage, QString receiver, QString code, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> forgetSetPassword(QString password, QString ticket, ApiCancelToken *cancel = nullptr);
    QCoro::Task<SendVerifyCodeDto> sendVerifyCode(qint64 usage, ApiCancelToken *cancel = nullptr);
    QCoro::Task<CheckVerifyCodeDto> checkVerifyCode(
        qint64 usage, QString unique, QString code, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> changePassword(QString password, QString ticket, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> changeAccount(QString verifyTicket, QString validTicket, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> verifyAccount(QString password, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> bindThirdAccount(
        qint64 type, QString identity, std::optional<QString> hint, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> logout(std::optional<QString> token, ApiCancelToken *cancel = nullptr);
    // Answered inside the client: fetches a new short token unless another call already did.
    QCoro::Task<> refreshSToken(std::optional<QString> sToken, ApiCancelToken *cancel = nullptr);

    // User centre
    QCoro::Task<UserInfoDto> getUserInfo(int section, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> modifyProfile(QStringList targets, Json values, ApiCancelToken *cancel = nullptr);
    // type: the chosen kinds (system, activity, spelling) joined by ";". Emits noticeListLoaded.
    QCoro::Task<NoticeListDto> getNoticeList(qint64 page, QString type, ApiCancelToken *cancel = nullptr);
    QCoro::Task<std::vector<NoticeBoardDto>> getNoticeBoard(ApiCancelToken *cancel = nullptr);
    QCoro::Task<Json> noticeProfile(ApiCancelToken *cancel = nullptr);
    QCoro::Task<TaskDto> getTaskList(ApiCancelToken *cancel = nullptr);
    QCoro::Task<LingChangeDto> submitTask(
        QString id, qint64 seq, qint64 type, ApiCancelToken *cancel = nullptr);
    QCoro::Task<std::vector<GoodsDto>> getGoodsList(ApiCancelToken *cancel = nullptr);
    QCoro::Task<GoodsInfoDto> getGoodsInfo(QString id, ApiCancelToken *cancel = nullptr);
    QCoro::Task<Json> exchangeGoods(QString id, qint64 count, ApiCancelToken *cancel = nullptr);
    QCoro::Task<std::vector<DeviceInfoDto>> getDeviceList(ApiCancelToken *cancel = nullptr);
    QCoro::Task<> deleteDevice(QString id, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> modifyDeviceName(QString id, QString name, ApiCancelToken *cancel = nullptr);
    QCoro::Task<UploadTokenDto> getUploadToken(
        qint64 type, QString filename, ApiCancelToken *cancel = nullptr);
    QCoro::Task<> submitReport(qint64 userId, QString option, QString content, QString image, qint64 roomNo,
        ApiCancelToken *cancel = nullptr);
    // lifecycle: the cached variant (the silent check at start).
    QCoro::Task<CheckUpdateInfoDto> checkUpdate(bool lifecycle, ApiCancelToken *cancel = nullptr);
    QCoro::Task<std::vector<AnswerQuestion>> helpIssues(HelpIssue issue, ApiCancelToken *cancel = nullptr);

signals:
    // A page of notices arrived: the notice centre clears its unread count.
    void noticeListLoaded();

private:
    BaseApiWrapper &_root;
    ApiService &_service;
};
