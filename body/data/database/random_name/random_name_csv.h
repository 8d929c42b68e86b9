#pragma once

#include "entity/po/random_name_po.h"

#include <QList>
#include <QString>

// Reads the program's random-name list: comma-separated rows ending in CRLF, quoted with '"', the
// first row a header, columns type, location, category, condition, content. An empty number is −1;
// `length` is the content's length. A row that cannot be read fails with its line number.
class RandomNameCsv
{
public:
    static QList<RandomNamePo> parse(QString text);
};
