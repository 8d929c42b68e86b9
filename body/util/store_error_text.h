#pragma once

#include <QByteArray>
#include <QString>

// The text of an object store's XML error document: its Message, else its Code (simplified, at most
// 200 characters). Nothing else of the document is taken: a refused signature's document names the
// access key and the signed text.
class StoreErrorText
{
public:
    static QString of(const QByteArray &body);
};
