#include "desktop/page/home/login/login_page_parts.h"
#include "desktop/page/home/user/user_page_parts.h"

#include <QLabel>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The texts of the user centre and the sign-in window: sizes in pixels, and what comes from the
// service (a name, a device, a notice title) shown as it is, markup as characters.
TEST(UserPagePartsTest, TextsTakePixelSizesAndShowOutsideTextAsItIs)
{
    std::unique_ptr<QLabel> sized(UserPageParts::text(QStringLiteral("晚风"), 13));
    EXPECT_EQ(sized->font().pixelSize(), 13);

    const struct
    {
        const char *name;
        std::function<QLabel *(const QString &)> make;
    } helpers[] = {
        {"a user centre text", [](const QString &text) { return UserPageParts::text(text, 13); }},
        {"a sign-in text", [](const QString &text) { return LoginPageParts::textLabel(text, 13, false); }},
    };
    const QString hostile[] = {
        QStringLiteral("<span style=\"font-size:72px\">晚风</span>"),
        QStringLiteral("<img src=\"x.png\" width=\"300\" height=\"300\">"),
        QString(10'000, QChar(0x5B57)),
    };
    for (const auto &helper : helpers) {
        SCOPED_TRACE(helper.name);
        std::unique_ptr<QLabel> plain(helper.make(QStringLiteral("晚风")));
        for (const QString &text : hostile) {
            SCOPED_TRACE(text.left(20).toStdString());
            std::unique_ptr<QLabel> label(helper.make(text));
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->text(), text);
            EXPECT_LE(label->sizeHint().height(), plain->sizeHint().height());
        }
    }
}

} // namespace
