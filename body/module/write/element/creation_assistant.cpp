/*
 * Hands out one shared BookAssistant per book and keeps it in a hash until reset. The index is
 * looked up when an assistant is made and is not exchanged later, so a change of account needs
 * reset() before the next open().
 */
#include "module/write/element/creation_assistant.h"

#include "data/database/writer/writer_database_ui.h"
#include "util/global_slate.h"

CreationAssistant::CreationAssistant(std::function<IndexStore *()> store)
    : _store(std::move(store))
{ }

std::shared_ptr<BookAssistant> CreationAssistant::open(qint64 bookId)
{
    std::shared_ptr<BookAssistant> &assistant = _assistants[bookId];
    if (!assistant)
        assistant = std::make_shared<BookAssistant>(bookId, _store ? _store() : WriterDatabaseUi::indexes());
    return assistant;
}

void CreationAssistant::reset()
{
    // Holders may keep an assistant alive after the hash is cleared, so each one is cancelled
    // explicitly.
    for (const std::shared_ptr<BookAssistant> &assistant : std::as_const(_assistants))
        assistant->cancel();
    _assistants.clear();
}

CreationAssistant &creationAssistant()
{
    static GlobalSlate::Lazy<CreationAssistant> assistant("creationAssistant()");
    return assistant.get();
}
