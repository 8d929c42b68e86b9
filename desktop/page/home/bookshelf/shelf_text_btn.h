#pragma once

#include "widget/button/stable_btn.h"

#include <QColor>
#include <QString>

// A text button without a frame ("创建", "移至分组", "删除"): drawn in its colour while it has an
// action, in the disabled text colour otherwise.
class ShelfTextBtn : public StableBtn
{
    Q_OBJECT

public:
    explicit ShelfTextBtn(QString text, QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setColor(QColor color);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;

private:
    QString _text;
    QColor _color;
};
