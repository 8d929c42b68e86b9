#pragma once

#include <QCoroTask>

class DocSyncClient;

// The size recount (DocSyncClient::resetDocumentSize): encodes every document whole into the package
// "0.intact" of the folder "dat", which is never uploaded, and saves the sizes that changed, page by
// page under the engine lock. Documents deleted here and waiting for upload have no entity row and
// no place in a whole package: they are left out. A failure is logged ("重置文档大小错误：...") and not
// passed on; the sizes of the pages before it stay saved. The folder "dat" is cleaned in every case.
class DocumentSizeRecount
{
public:
    explicit DocumentSizeRecount(DocSyncClient &client);

    QCoro::Task<> run();

private:
    QCoro::Task<> encode(const QString &path);

    DocSyncClient &_client;
};
