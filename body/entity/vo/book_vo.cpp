/*
 * Turns a word total into the display text held in words.
 */
#include "entity/vo/book_vo.h"

#include "util/novel/writes.h"

void BookVo::setTotalWords(std::int64_t totalWords)
{
    words = QStringLiteral("书籍字数：") + Writes::humanWords(totalWords) + QStringLiteral("字");
}
