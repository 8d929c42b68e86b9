#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class SpellingHomeViewVm;

// The room the account already sits in (here or on another device), with the way back in; built
// again whenever the race home's room changes.
class SpellingInRoomView : public QWidget
{
    Q_OBJECT

public:
    explicit SpellingInRoomView(SpellingHomeViewVm *homeVm, QWidget *parent = nullptr);

    // The texts shown, top to bottom, joined by line breaks.
    QString shownText() const;
    // The way in, or none without a room.
    QPushButton *enterButton() const { return _enter; }
    void rebuild();

private:
    QPointer<SpellingHomeViewVm> _homeVm;
    QString _deviceId;
    QWidget *_content = nullptr;
    QVBoxLayout *_layout = nullptr;
    QPushButton *_enter = nullptr;
    QStringList _texts;
};
