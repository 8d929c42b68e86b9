#pragma once

#include "module/processor/handler.h"

// "WriterDocumentBasicDao" (WriterDocumentBasicDaoCalls): the sync records of the writer database
// of the call's uid, for the worker's sync engine.
class WriterDocumentBasicDaoHandler : public Handler
{
public:
    WriterDocumentBasicDaoHandler();
};
