/*
 * Converts exceptions to plain values and back, so that a failure can be carried from one thread
 * to the other. capture() sorts an exception into a kind with its fields, and raise() throws the
 * matching class from them. A class without a kind of its own travels as "other" with its class
 * name and comes back as RemoteTaskError, which capture() unwraps again. A new kind needs a branch
 * in capture(), raise(), toString() and kindName().
 */
#include "module/processor/task_error.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/validate_exception.h"
#include "util/argument_error.h"
#include "util/service_error.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString className(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

// Kinds without a code of their own pass 0.
TaskError object(TaskError::Kind kind, int code, QString message, QString name = {}, QString value = {})
{
    TaskError error;
    error.kind = kind;
    error.code = code;
    error.message = std::move(message);
    error.name = std::move(name);
    error.value = std::move(value);
    return error;
}

const char *kindName(TaskError::Kind kind)
{
    switch (kind) {
    case TaskError::Kind::text:
        return "text";
    case TaskError::Kind::docSync:
        return "DocSyncException";
    case TaskError::Kind::serverDocSync:
        return "ServerDocSyncException";
    case TaskError::Kind::clientDocSync:
        return "ClientDocSyncException";
    case TaskError::Kind::validate:
        return "ValidateException";
    case TaskError::Kind::api:
        return "ServiceError";
    case TaskError::Kind::argument:
        return "ArgumentError";
    case TaskError::Kind::other:
        return "other";
    }
    return "other";
}

} // namespace

TaskError TaskError::text(QString message)
{
    return object(Kind::text, 0, std::move(message));
}

// `error` must hold an exception, as rethrowing a null pointer is undefined. The first matching
// handler wins, so derived classes have to stand before their bases: RemoteTaskError is an
// AppException and would otherwise be captured as "other", losing the class name it carries.
TaskError TaskError::capture(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RemoteTaskError &e) {
        // Returns the carried error unchanged, so a failure that crosses twice keeps its first
        // name and message.
        return e.error();
    } catch (const ServerDocSyncException &e) {
        return object(Kind::serverDocSync, e.error(), e.message());
    } catch (const ClientDocSyncException &e) {
        return object(Kind::clientDocSync, e.error(), e.message());
    } catch (const DocSyncException &e) {
        return object(Kind::docSync, e.error(), e.message());
    } catch (const ValidateException &e) {
        return object(Kind::validate, 0, e.message());
    } catch (const ServiceError &e) {
        return object(Kind::api, e.code(), e.message());
    } catch (const ArgumentError &e) {
        return object(Kind::argument, 0, e.message(), e.name(), e.value());
    } catch (const AppException &e) {
        // A plain message text passes as it is; a subclass is an error object of its own class.
        if (typeid(e) == typeid(AppException))
            return text(e.message());
        // typeid on the reference gives the object's real class, not AppException.
        return object(Kind::other, 0, e.message(), className(typeid(e)));
    } catch (const std::exception &e) {
        return object(Kind::other, 0, QString::fromUtf8(e.what()), className(typeid(e)));
    } catch (...) {
        return object(Kind::other, 0, QStringLiteral("未知错误"), QStringLiteral("unknown"));
    }
}

// The reverse of capture(): a ServiceError with code 404 is captured as kind api, code 404, and
// leaves here as a ServiceError with the same code and message.
void TaskError::raise() const
{
    switch (kind) {
    case Kind::text:
        throw AppException(message);
    case Kind::docSync:
        throw DocSyncException(code, message);
    case Kind::serverDocSync:
        throw ServerDocSyncException(code, message);
    case Kind::clientDocSync:
        throw ClientDocSyncException(code, message);
    case Kind::validate:
        throw ValidateException(message);
    case Kind::api:
        throw ServiceError(code, message);
    case Kind::argument:
        throw ArgumentError(name, message, value);
    case Kind::other:
        break;
    }
    // Reached by kind other, and by a value outside the enum, so the function never returns.
    throw RemoteTaskError(*this);
}

QString TaskError::toString() const
{
    switch (kind) {
    case Kind::text:
        return message;
    case Kind::docSync:
    case Kind::serverDocSync:
    case Kind::clientDocSync:
    case Kind::api:
        // For kind api, code 404 and message "gone" this gives "ServiceError{code: 404, message:
        // gone}". The message is filled in last, so a "%2" inside it is not taken for a
        // placeholder.
        return QStringLiteral("%1{code: %2, message: %3}")
            .arg(QLatin1String(kindName(kind)))
            .arg(code)
            .arg(message);
    case Kind::argument:
        // The temporary is built for its formatting and is not thrown.
        return ArgumentError(name, message, value).toString();
    case Kind::validate:
        return QStringLiteral("ValidateException: ") + message;
    case Kind::other:
        break;
    }
    return name + QStringLiteral(": ") + message;
}

nlohmann::ordered_json TaskError::toJson() const
{
    // A text becomes a bare JSON string, the other kinds an object, so a reader has to accept both
    // forms.
    if (isText())
        return message.toStdString();
    nlohmann::ordered_json json
        = {{"kind", kindName(kind)}, {"code", code}, {"message", message.toStdString()}};
    // An empty name or value is left out, not written as an empty string.
    if (!name.isEmpty())
        json["name"] = name.toStdString();
    if (!value.isEmpty())
        json["value"] = value.toStdString();
    return json;
}

// The base is built before _error, so the message is read before `error` is moved from.
RemoteTaskError::RemoteTaskError(TaskError error)
    : AppException(error.message)
    , _error(std::move(error))
{ }
