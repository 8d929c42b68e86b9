/*
 * Declares the card that turns a room's messages into line widgets and sends what is typed. The
 * accessors hand out the card's own view model, list, input and button as plain pointers, which
 * are null until set.
 */
#pragma once

#include <QWidget>

#include <memory>

class ChatList;
class ModalBtn;
class QLineEdit;
class SpellingRoom;
class SpellingRoomChatVm;

// The chat card of the in-room dialog: the room's lines by kind, and the input with "发送".
class SpellingRoomChat : public QWidget
{
    Q_OBJECT

public:
    static constexpr int selfBubbleWidth = 264;
    static constexpr int otherBubbleWidth = 224;

    explicit SpellingRoomChat(std::shared_ptr<SpellingRoom> room, QWidget *parent = nullptr);
    ~SpellingRoomChat() override;

    SpellingRoomChatVm *vm() const { return _vm; }
    ChatList *list() const { return _list; }
    QLineEdit *input() const { return _input; }
    ModalBtn *sendButton() const { return _send; }

    void clickSend();

private:
    QWidget *buildLine(const QVariant &message, bool isFirst);
    QWidget *buildBubbleLine(qint64 sender, const QString &name, const QString &avatar, bool vip, bool owner,
        const QString &text, bool self, bool tappable);
    void refreshSend();

    // Shared ownership: the card keeps its room alive for as long as the card itself exists.
    std::shared_ptr<SpellingRoom> _room;
    SpellingRoomChatVm *_vm = nullptr;
    ChatList *_list = nullptr;
    QLineEdit *_input = nullptr;
    ModalBtn *_send = nullptr;
};
