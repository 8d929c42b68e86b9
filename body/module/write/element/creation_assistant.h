#pragma once

#include "module/write/element/book_assistant.h"

#include <QHash>

#include <functional>
#include <memory>

class IndexStore;

// The element-name assistants of the open books, one per book, on the current account's index.
// UI thread only.
class CreationAssistant
{
public:
    // The index the assistants watch; the current account's when none is given.
    explicit CreationAssistant(std::function<IndexStore *()> store = {});

    // The book's assistant, made at the first call; it stays until reset (a holder keeps its copy,
    // which after a reset has no listeners and watches nothing).
    std::shared_ptr<BookAssistant> open(qint64 bookId);
    // Another account: every assistant forgets its listeners and stops watching.
    void reset();

private:
    std::function<IndexStore *()> _store;
    QHash<qint64, std::shared_ptr<BookAssistant>> _assistants;
};

CreationAssistant &creationAssistant();
