/*
 * Turns a decoded JSON answer into a typed envelope. The two fromJson() factories share read() for
 * the common fields and then check the shape of data themselves, so an object envelope never holds
 * a list or the reverse. A wrong shape ends in DtoParseError, and no envelope is returned.
 */
#include "data/api/api_response.h"

using namespace JsonFields;

void IResponse::read(const Json &json)
{
    requireObject(json, "响应");
    auto code = json.find("code");
    if (code != json.end() && !code->is_null()) {
        if (!code->is_number_integer())
            throw DtoParseError(QStringLiteral("数据格式错误：code 应为整数"));
        _code = code->get<int>();
    }
    auto desc = json.find("desc");
    if (desc != json.end() && !desc->is_null()) {
        if (!desc->is_string())
            throw DtoParseError(QStringLiteral("数据格式错误：desc 应为文本"));
        _desc = toQString(desc->get_ref<const std::string &>());
    }
    auto data = json.find("data");
    // A missing data becomes null, which both factories accept: {"code":200} alone reads as a
    // success without data.
    _data = data == json.end() ? Json() : *data;
}

Json IResponse::toJson() const
{
    return {{"code", _code}, {"desc", toStd(_desc)}, {"data", _data}};
}

QString IResponse::toString() const
{
    // Both texts go into one arg() call, so a "%3" inside desc stays as it is instead of being
    // replaced by the data.
    return QStringLiteral("ApiResponse{code: %1, desc: %2, data: %3}")
        .arg(_code)
        .arg(_desc, toQString(_data.dump()));
}

std::shared_ptr<ApiResponse> ApiResponse::fromJson(const Json &json)
{
    auto response = std::make_shared<ApiResponse>();
    response->read(json);
    if (!response->_data.is_null() && !response->_data.is_object())
        throw DtoParseError(QStringLiteral("数据格式错误：data 应为对象"));
    return response;
}

std::shared_ptr<ApiResponseList> ApiResponseList::fromJson(const Json &json)
{
    auto response = std::make_shared<ApiResponseList>();
    response->read(json);
    if (!response->_data.is_null() && !response->_data.is_array())
        throw DtoParseError(QStringLiteral("数据格式错误：data 应为列表"));
    return response;
}
