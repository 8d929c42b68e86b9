#include "entity/sync/log/document_logger.h"

#include "util/app_exception.h"

#include <stdexcept>

void DocumentLogger::registerLogPrinter(std::shared_ptr<LogPrinter> printer)
{
    if (!printer || _printers.contains(printer))
        return;
    _printers.append(std::move(printer));
}

void DocumentLogger::print(int level, const QString &message)
{
    for (const auto &printer : _printers) {
        try {
            printer->log(level, message);
        } catch (const AppException &) {
            // A printer that cannot write loses the line; the others still print it.
        } catch (const std::runtime_error &) {
            // Likewise.
        }
    }
}
