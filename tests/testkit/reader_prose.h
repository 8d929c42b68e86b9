#pragma once

#include <QString>

// Paragraphs of Chinese prose, each a few lines long in the book preview, numbered so no two are alike.
inline QString readerProse(int paragraphs)
{
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += QStringLiteral("　　夜色如墨，长街尽头的灯火一盏接一盏熄灭。她收起伞，抬头看了看天，雨丝落在"
                               "睫毛上，凉得像一句没说出口的话。第%1段。\n")
                    .arg(i);
    return text;
}
