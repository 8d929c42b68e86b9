#pragma once

#include "entity/dto/json_fields.h"

#include <QString>

#include <memory>

// The envelope of every REST answer: code (200 is success), desc and data.
class IResponse
{
public:
    virtual ~IResponse() = default;

    bool isSuccess() const { return _code == 200; }
    int code() const { return _code; }
    const QString &desc() const { return _desc; }
    const Json &data() const { return _data; }
    void rewriteDesc(const QString &desc) { _desc = desc; }

    Json toJson() const;
    QString toString() const;

protected:
    // Reads code and desc (200 and "成功" when absent or null) and keeps data; fails on other types.
    void read(const Json &json);

    int _code = 200;
    QString _desc = QStringLiteral("成功");
    Json _data;
};

// An envelope whose data is a JSON object or null.
class ApiResponse : public IResponse
{
public:
    static std::shared_ptr<ApiResponse> fromJson(const Json &json);
};

// An envelope whose data is a JSON array or null.
class ApiResponseList : public IResponse
{
public:
    static std::shared_ptr<ApiResponseList> fromJson(const Json &json);
};
