#pragma once

#include "widget/dialog/simple_base_dialog_state.h"

#include <QList>
#include <QString>

// One question and its answer of the sync help.
struct HelpVo
{
    QString question;
    QString answer;
};

// Five questions and answers about syncing, in two columns of cards.
class SyncCloudHelpDialog : public SimpleBaseDialogState
{
    Q_OBJECT

public:
    static constexpr int width = 758;

    explicit SyncCloudHelpDialog(QWidget *parent = nullptr);

    static const QList<HelpVo> &helps();

protected:
    QWidget *createChild() override;

private:
    static QWidget *buildCard(const HelpVo &help);
};
