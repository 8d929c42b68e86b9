#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The focus of one field, with keepUnFocus: a dialog drops the focus and waits for the input
// method to settle before it acts.
class AppFocusNode : public QObject
{
    Q_OBJECT

public:
    static constexpr int settleMs = 250;

    explicit AppFocusNode(QObject *parent = nullptr);

    void attach(QWidget *field) { _field = field; }
    QWidget *field() const { return _field; }
    bool hasFocus() const { return _field && _field->hasFocus(); }
    void requestFocus();
    void unfocus();

    // Focused: removes the focus and completes 250 ms later. Not focused: completes at once.
    QCoro::Task<> keepUnFocus();

private:
    QPointer<QWidget> _field;
};
