#pragma once

#include <QWidget>

class QLabel;

// A home tab whose page is not part of this build yet: its title in the middle of the body.
class TabPlaceholderView : public QWidget
{
    Q_OBJECT

public:
    explicit TabPlaceholderView(const QString &title, QWidget *parent = nullptr);
    QString title() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();

    QLabel *_title;
};
