/*
 * Writes texts to a docx, turns that docx back into plain text and compares the result with what
 * should have survived. DocxWriter::write has to run before DocxText::docxToTxtSync, which reads
 * the file it leaves. Characters that XML cannot hold must vanish without taking their neighbours
 * along.
 */
#include "module/book/import/docx_text.h"
#include "module/book/import/docx_writer.h"
#include "testkit/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

class DocxWriterTest : public TempHomeTest
{
};

TEST_F(DocxWriterTest, ExportedDocumentsReadBackWithoutWhatXmlCannotHold)
{
    const QString smile = QStringLiteral("\U0001F600");
    struct Case
    {
        const char *name;
        QString text;
        // Ends in a line break even though no input here does: "甲\t乙" has to come back as
        // "甲\t乙\n".
        QString readBack;
    } cases[] = {
        {"markup characters", QStringLiteral("<b>甲&乙\"丙'</b>"), QStringLiteral("<b>甲&乙\"丙'</b>\n")},
        {"form feed", QStringLiteral("第一页\f第二页"), QStringLiteral("第一页第二页\n")},
        {"vertical tab and other control characters", QStringLiteral("甲\x0B乙\x01丙\x1F丁"),
            QStringLiteral("甲乙丙丁\n")},
        {"tab kept", QStringLiteral("甲\t乙"), QStringLiteral("甲\t乙\n")},
        {"surrogate pair kept", QStringLiteral("笑") + smile,
            QStringLiteral("笑") + smile + QLatin1Char('\n')},
        {"lone high surrogate", QStringLiteral("甲") + smile.at(0) + QStringLiteral("乙"),
            QStringLiteral("甲乙\n")},
        {"lone low surrogate", QStringLiteral("甲") + smile.at(1) + QStringLiteral("乙"),
            QStringLiteral("甲乙\n")},
        {"non-characters", QStringLiteral("甲") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("乙"),
            QStringLiteral("甲乙\n")},
        {"lines", QStringLiteral("第一章\n\n　　正文"), QStringLiteral("第一章\n\n　　正文\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The two paths are the same for all cases, so from the second case on both steps also
        // have to replace an existing file.
        const QString docx = path(QStringLiteral("导出.docx"));
        const QString text = path(QStringLiteral("导出.docx2txt"));
        DocxWriter::write(docx, c.text);
        DocxText::docxToTxtSync(docx, text);
        QFile read(text);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(read.readAll()), c.readBack);
    }
}
