/*
 * Builds the UI thread's handlers from one bag of services and hands them to the process object,
 * then registers the status receiver. The service pointers must be set beforehand and their
 * objects must outlive the handlers, which keep using them.
 */
#include "module/processor/handler/ui_config.h"

#include "module/processor/handler/master_value_handler.h"
#include "module/processor/handler/tool_handler.h"
#include "module/processor/handler/writer_document_basic_dao_handler.h"
#include "module/processor/handler/writer_document_type_dao_handler.h"
#include "module/processor/process_event.h"
#include "module/processor/process_ui.h"
#include "tool/device/devices_handler.h"
#include "tool/storage/key_value_handler.h"

void uiConfig(ProcessUi &process, const UiHandlerServices &services)
{
    // BizHandler has a hook bag of its own, so its services are copied across one by one; a hook
    // added there needs a line here too.
    BizHandler::Services biz;
    biz.network = services.network;
    biz.store = services.store;
    biz.syncApi = services.syncApi;
    biz.isSyncConnected = services.isSyncConnected;
    process.registerHandler(std::make_shared<BizHandler>(std::move(biz)));
    // The debug hook itself is passed, not its present value.
    process.registerHandler(std::make_shared<ToolHandler>(
        services.debug.function(), *services.files, *services.devices, *services.store));
    process.registerHandler(std::make_shared<PusherHandler>(services.pusher));

    auto keyValue = std::make_shared<Handler>(KeyValueHandler::handlerName, KeyValueHandler::namesKind);
    // The table is filled before the pointer is moved away on the next line.
    KeyValueHandler::registerOn(keyValue->calls(), *services.store);
    process.registerHandler(std::move(keyValue));
    process.registerHandler(std::make_shared<MasterValueHandler>());
    auto devices = std::make_shared<Handler>(DevicesHandler::handlerName);
    DevicesHandler::registerOn(devices->calls(), *services.devices);
    process.registerHandler(std::move(devices));

    process.registerHandler(std::make_shared<WriterDocumentBasicDaoHandler>());
    // This is the shared instance that receiveDocStatusEvent() also uses.
    process.registerHandler(writerDocumentTypeDaoHandler());

    // The engine's status notices: the table handler applies deleted groups; watches registered
    // later ("status:<n>") hear the same event after it.
    process.registerEvent(Event::docStatus(), receiveDocStatusEvent);
}
