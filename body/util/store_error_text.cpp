/*
 * Pulls a short one-line reason out of an XML error body, taking the Code and Message elements at
 * whatever depth they stand.
 */
#include "util/store_error_text.h"

#include <QXmlStreamReader>

QString StoreErrorText::of(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    QString code;
    QString message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Code"))
            code = xml.readElementText();
        else if (xml.name() == QLatin1String("Message"))
            message = xml.readElementText();
    }
    // A parse error also ends the loop, so what was read before it is still used; a body without
    // either element gives an empty text.
    return (message.isEmpty() ? code : message).simplified().left(200);
}
