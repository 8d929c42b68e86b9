/*
 * Shows a fixed set of sync questions and answers as cards inside a scrolling area. helps holds
 * the texts, buildCard turns one entry into a widget, and createChild deals the cards out over two
 * columns by their position in the list. Nothing here depends on the sync state, so the content is
 * built once and stays as it is.
 */
#include "sync_cloud_help_dialog.h"

#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

DialogOptions helpOptions()
{
    return DialogOptions::ofWidth(SyncCloudHelpDialog::width);
}

} // namespace

SyncCloudHelpDialog::SyncCloudHelpDialog(QWidget *parent)
    : SimpleBaseDialogState(helpOptions(), parent)
{ }

// Built on the first call and shared afterwards, so the returned reference stays valid. The order
// matters: createChild fills the left column from the first three entries and the right one from
// the rest.
const QList<HelpVo> &SyncCloudHelpDialog::helps()
{
    static const QList<HelpVo> list {
        {QStringLiteral("Q：同步序列有什么用？"),
            QStringLiteral("A：每次有效的云同步都会生成新的同步序列，若不同设备的同步序列相同，则代表这些设备"
                           "上的数据一致。")},
        {QStringLiteral("Q：云同步上传，自动模式与手动模式的区别？"),
            QStringLiteral("A：默认是自动模式，当您码字或修改内容后，根据不同场景延迟一段时间就会自动触发云同"
                           "步上传操作。"
                           "切换到手动模式，点击同步空间的云朵图标就能手动触发云同步上传操作，可以大幅降低云"
                           "同步上传频率，"
                           "以节省设备的数据流量。")},
        {QStringLiteral("Q：会员到期后，超出容量的数据是否会被删除？"),
            QStringLiteral("A：当您购买的高级会员或专业会员到期后，未进行续费，我们将回收对应的空间权益。回收"
                           "空间权益时，"
                           "若您的数据容量大于当前可使用量，超出容量的数据我们不会删除，您可以拉取云端数据，"
                           "但您将无法继续上传数据，云同步等功能暂不可用，其余功能不受影响。")},
        {QStringLiteral("Q：章节多端冲突是什么意思？"),
            QStringLiteral(
                "A：如果同时在多台设备编辑同一章节，为保证各设备改动的章节内容不会互相覆盖，"
                "会将后执行云同步的设备上的章节标记为章节多端冲突，需用户自行解决冲突后，该章节才能继续同步。"
                "选择云端版本或本地版本进行保存，另外一个版本将会作为历史版本进行存储，防止数据意外丢失。")},
        {QStringLiteral("Q：全局是自动同步么？怎么手动同步呢？"),
            QStringLiteral(
                "A：目前墨岚支持全局自动同步，如果您想手动同步，可在码字页的工作区内设置“保存并同步”功能，"
                "点击后即可触发本章内容手动同步，也可以在同步空间的右上方点击云同步按钮。")},
    };
    return list;
}

// Returns a card without a parent; the layout it is added to takes it over.
QWidget *SyncCloudHelpDialog::buildCard(const HelpVo &help)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("HelpCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The sheet is handed over as a function, so the colour is looked up when that function runs
    // rather than fixed here. The object name limits the background to the card itself.
    ThemedText::followSheet(card, [] {
        return QStringLiteral("#HelpCard { background: %1; border-radius: 12px; }")
            .arg(themes::colorBackground().name(QColor::HexArgb));
    });
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 14, 12, 20);
    column->setSpacing(12);
    auto *question = new QLabel(help.question);
    question->setWordWrap(true);
    column->addWidget(question);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto *answer = new QLabel(help.answer);
    answer->setWordWrap(true);
    QFont font = answer->font();
    font.setPixelSize(13);
    answer->setFont(font);
    // AlignTop keeps a short answer directly under the divider when the label is taller than its
    // text.
    answer->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    column->addWidget(answer);
    return card;
}

QWidget *SyncCloudHelpDialog::createChild()
{
    auto *container = new QWidget;
    // The height is fixed, so answers that do not fit are reached through the scroll area, while
    // the title and the close button stay in place.
    container->setFixedHeight(460);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 8, 8, 0);
    column->setSpacing(4);
    column->addWidget(new CloseBtn([this] { dismiss(); }), 0, Qt::AlignRight);
    auto *title = new QLabel(QStringLiteral("同步说明"));
    QFont font = title->font();
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);
    title->setContentsMargins(36, 0, 0, 0);
    column->addWidget(title);
    column->addSpacing(20);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the viewport, which the word-wrapped labels need to break
    // their lines inside it.
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(36, 0, 28, 20);
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    left->setSpacing(16);
    right->setSpacing(16);
    const QList<HelpVo> &list = helps();
    // Indexes 0 to 2 go left, 3 and 4 right. An entry added at the end of helps lands in the right
    // column.
    for (qsizetype i = 0; i < list.size(); ++i)
        (i < 3 ? left : right)->addWidget(buildCard(list[i]));
    // The stretches take up the spare height, so the shorter column keeps its cards at the top
    // instead of spreading them out.
    left->addStretch();
    right->addStretch();
    // Two columns of equal width that share what the dialog has.
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    return container;
}
