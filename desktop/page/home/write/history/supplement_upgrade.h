#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The foot of the chapter history page: how many versions the account keeps per chapter, the link
// that buys more with 灵石 and, below the advanced membership, the link to upgrade. Follows changes of
// the account's membership.
class SupplementUpgrade : public QWidget
{
    Q_OBJECT

public:
    explicit SupplementUpgrade(QWidget *parent = nullptr);
    ~SupplementUpgrade() override;

    // "当前保留版本数：<N>条" with the account's kept count.
    static QString countText();
    // Whether the membership level (1 or lower) may still be upgraded.
    static bool canUpgrade();

    QLabel *countLabel() const { return _count; }
    QPushButton *exchangeButton() const { return _exchange; }
    QPushButton *upgradeButton() const { return _upgrade; }

private:
    void showMember();

    QLabel *_count = nullptr;
    QPushButton *_exchange = nullptr;
    QWidget *_separator = nullptr;
    QPushButton *_upgrade = nullptr;
    std::function<void()> _cancelMember;
};
