#include "platform/desktop_file_dialogs.h"

#include <gtest/gtest.h>

// Extensions in any of the usual spellings become one filter; anything that is not a plain
// extension is left out rather than turned into a pattern.
TEST(DesktopFileDialogsTest, NameFilterFromExtensions)
{
    const struct
    {
        QStringList extensions;
        QString filter;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("txt")}, QStringLiteral("(*.txt)")},
        {{QStringLiteral(".docx"), QStringLiteral("*.md"), QStringLiteral(" txt ")},
            QStringLiteral("(*.docx *.md *.txt)")},
        {{QStringLiteral("*"), QStringLiteral("a b"), QStringLiteral("x)(*.exe")}, {}},
        {{QStringLiteral("zip"), QStringLiteral("../etc")}, QStringLiteral("(*.zip)")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopFileDialogs::nameFilter(c.extensions), c.filter)
            << c.extensions.join(u',').toStdString();
}
