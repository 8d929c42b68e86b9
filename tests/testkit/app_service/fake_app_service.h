#pragma once

#include "entity/dto/json_fields.h"
#include "testkit/app_service/loopback_server.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The app service on 127.0.0.1 for the tests of the pages that talk to it. Every path answers what
// the test scripted for it: an envelope ({"code", "desc", "data"}) of success or of a service error,
// an HTML page, a late answer or none at all; an unscripted path answers 404. Every request is kept
// with its headers and its JSON body, so a test can check what was sent (and what was not).
class FakeAppService
{
public:
    using Script = LoopbackServer::Script;
    using Received = LoopbackServer::Received;

    QString base() const { return _server.base(); }
    LoopbackServer &server() { return _server; }

    // Forgets every script and every request received.
    void reset() { _server.reset(); }

    // Success: code 200 with `data` (null for calls without a result).
    void ok(const std::string &path, const Json &data = nullptr, int delayMs = 0)
    {
        _server.answer(path, envelopeScript(200, "成功", data, delayMs));
    }
    // A refusal of the service: its code and its text.
    void fail(const std::string &path, int code, const std::string &desc, int delayMs = 0)
    {
        _server.answer(path, envelopeScript(code, desc, nullptr, delayMs));
    }
    // An HTML page in place of an envelope (a captive portal, a proxy's error page).
    void html(const std::string &path, int status = 200)
    {
        Script script;
        script.status = status;
        script.contentType = "text/html; charset=utf-8";
        script.body = "<!DOCTYPE html><html><head><title>登录</title></head><body>请先认证</body></html>";
        _server.answer(path, std::move(script));
    }
    // The request is taken and never answered.
    void never(const std::string &path)
    {
        Script script;
        script.never = true;
        _server.answer(path, std::move(script));
    }
    // Anything else (a status, headers, an answer computed from the request).
    void answer(const std::string &path, Script script) { _server.answer(path, std::move(script)); }
    // A list asked for page by page (the body's "page", from 1): `pages` pages of `perPage` items made by
    // `item` (page, index in the page), {"next", "data"} with next true before the last page; a page
    // in `failing` answers the service error 500 "服务繁忙"; a page past the last is empty.
    void paged(const std::string &path, int pages, int perPage, std::function<Json(int page, int index)> item,
        std::vector<int> failing = {})
    {
        Script script;
        script.dynamic = [pages, perPage, item = std::move(item), failing = std::move(failing)](
                             const Received &request) {
            const Json body = Json::parse(request.body, nullptr, false);
            const int page = body.is_object() && body.contains("page") ? body["page"].get<int>() : 1;
            if (std::find(failing.begin(), failing.end(), page) != failing.end())
                return envelopeScript(500, "服务繁忙", nullptr);
            Json data = Json::array();
            for (int i = 0; page <= pages && i < perPage; ++i)
                data.push_back(item(page, i));
            return envelopeScript(200, "成功", Json {{"next", page < pages}, {"data", data}});
        };
        _server.answer(path, std::move(script));
    }

    std::vector<Received> requests(const std::string &path) const { return _server.receivedAt(path); }
    std::vector<Received> requests() const { return _server.received(); }
    size_t count(const std::string &path) const { return _server.count(path); }
    // The JSON body of the request at `index` to the path (-1: the last one); null when there is none.
    Json body(const std::string &path, int index = -1) const
    {
        const auto list = requests(path);
        if (list.empty())
            return nullptr;
        const size_t at = index < 0 ? list.size() - 1 : size_t(index);
        if (at >= list.size() || list[at].body.empty())
            return nullptr;
        return Json::parse(list[at].body, nullptr, false);
    }
    // Every byte the service received (paths, headers and bodies), for scans of what left the program.
    std::string everything() const
    {
        std::string all;
        for (const auto &item : requests()) {
            all += item.path + '\n';
            for (const auto &[name, value] : item.headers)
                all += name + ": " + value + '\n';
            all += item.body + '\n';
        }
        return all;
    }

    static Script envelopeScript(int code, const std::string &desc, const Json &data, int delayMs = 0)
    {
        Script script;
        script.status = 200;
        script.body = Json {{"code", code}, {"desc", desc}, {"data", data}}.dump();
        script.delayMs = delayMs;
        return script;
    }

    // The data of a sign-in answer: the uid, the long token and the profile (name, avatar, gender),
    // the bound phone and the 灵石 balance.
    static Json loginData(qint64 uid, const std::string &token, const std::string &name,
        const std::string &phone = {}, qint64 ling = 0)
    {
        return Json {{"uid", uid}, {"token", token},
            {"info",
                {{"profile", {{"name", name}, {"avatar", ""}, {"gender", 0}, {"birthday", ""}}},
                    {"account", {{"phone", phone}}}, {"wallet", {{"ling", ling}}}}}};
    }

private:
    LoopbackServer _server;
};
