#pragma once

#include <QLineEdit>

// A room number or unlock code: digits and the upper-case letters without O, typed lower case
// shown upper case, anything else refused (the field keeps its text); at most `length` characters.
class RoomCodeField : public QLineEdit
{
    Q_OBJECT

public:
    explicit RoomCodeField(int length, QWidget *parent = nullptr);

    // What typing `text` in place of the field's text leaves.
    void typeText(const QString &text);

private:
    QString _accepted;
};
