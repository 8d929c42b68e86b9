#pragma once

#include "widget/button/stable_btn.h"

#include <QColor>
#include <QString>

#include <functional>

// A tappable text of the sign-in pages ("忘记密码？", "验证码登录", "联系我们", "< 返回登录页", the
// agreement titles, the code button): its text in the primary colour unless given another.
class LoginLink : public StableBtn
{
    Q_OBJECT

public:
    LoginLink(QString text, std::function<void()> onPressed, QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    // The colour of the text, asked at each paint so that it follows a switch of the theme; the theme's
    // primary colour when none.
    void setColor(std::function<QColor()> color);
    void setFontSize(qreal size);
    // Shows the glyph, as high as the text's line, in place of the text (which stays its name).
    void setGlyph(uint codePoint);
    uint glyph() const { return _glyph; }
    // The colour the text is drawn in now.
    QColor shownColor() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    std::function<QColor()> _color;
    qreal _fontSize = 13;
    uint _glyph = 0;
};
