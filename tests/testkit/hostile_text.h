#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace testkit {

// Markup as another device, player or service may send it in a name or a body.
struct HostileText
{
    const char *name;
    QString text;
    // The same kind of markup in few characters, for names and titles with a length limit.
    QString brief;
};

inline const QList<HostileText> &hostileTexts()
{
    static const QList<HostileText> texts {
        {"huge span", QStringLiteral("<span style=\"font-size:90px\">x</span>"),
            QStringLiteral("<h1>x</h1>")},
        {"bold", QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
        {"image", QStringLiteral("<img src=\"file:///etc/hostname\">x"), QStringLiteral("<img src=x>x")},
    };
    return texts;
}

// The label shows its text as written: plain, or no markup in it that Qt would read.
inline ::testing::AssertionResult showsAsWritten(const QLabel *label)
{
    if (label == nullptr)
        return ::testing::AssertionFailure() << "no label";
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << label->objectName().toStdString() << " reads \"" << label->text().toStdString() << "\" as markup";
}

// What a tool tip of `tip` shows: a tool tip reads markup wherever Qt finds some.
inline QString toolTipShows(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace testkit
