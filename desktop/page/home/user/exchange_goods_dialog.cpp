/*
 * Runs a dialog for exchanging the account's 灵石 balance for goods of one type. createChild() makes
 * just the title bar and an empty body, because the rest depends on goods information that the
 * view model delivers later. The first `changed` signal with that information triggers build(),
 * which creates the widgets once; from then on refresh() writes count, total and balance into
 * them. showFor() wraps the whole run and reports the outcome as a bool.
 */
#include "exchange_goods_dialog.h"

#include "desktop/page/home/login/login_link.h"
#include "module/account/master.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "user_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ExchangeGoodsDialog::ExchangeGoodsDialog(GoodsType type, QWidget *parent)
    : BaseDialog({}, parent)
    , _type(type)
{ }

ExchangeGoodsDialog::~ExchangeGoodsDialog()
{
    disposeState();
}

QCoro::Task<bool> ExchangeGoodsDialog::showFor(GoodsType type)
{
    auto *dialog = new ExchangeGoodsDialog(type);
    auto showing = dialog->show();
    const QVariant result = co_await std::move(showing);
    // A dialog that closes without a result gives an invalid QVariant, which counts as false.
    co_return result.isValid() && result.toBool();
}

QStringList ExchangeGoodsDialog::notes() const
{
    QStringList texts;
    for (QLabel *note : _notes)
        texts << note->text();
    return texts;
}

QWidget *ExchangeGoodsDialog::createChild()
{
    auto *child = new QWidget;
    auto *outer = new QVBoxLayout(child);
    outer->setContentsMargins(24, 12, 12, 24);
    outer->setSpacing(8);
    auto *top = new QHBoxLayout;
    _title = ThemedText::text(QStringLiteral("兑换·") + GoodsTypes::name(_type), 16, std::nullopt, true);
    top->addWidget(_title);
    top->addStretch();
    top->addWidget(new CloseBtn([this] { dismiss(); }));
    outer->addLayout(top);
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 12, 0);
    outer->addLayout(_body);
    return child;
}

void ExchangeGoodsDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &ExchangeGoodsViewVm::changed, this, [this] {
        // `changed` can arrive before the goods information does; then nothing is built and
        // refresh() returns at once. _built keeps a later signal from adding a second body.
        if (!_built && vm()->goodsInfo())
            build();
        refresh();
    });
}

// Needs goodsInfo() to be set, as it is dereferenced without a test. The exchanged entries, the
// current value and the notes are read here once; later signals reach just the labels that
// refresh() writes.
void ExchangeGoodsDialog::build()
{
    using namespace UserPageParts;
    _built = true;
    const GoodsInfoDto &info = *vm()->goodsInfo();
    _content0 = new QWidget;
    auto *row = new QHBoxLayout(_content0);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // Goods counted by time have no list of active exchanges. With the list, the content is 340 +
    // 24 + 276 = 640 wide; without it, the 276 of the right column remain.
    if (!vm()->isTimeType()) {
        auto *left = new QVBoxLayout;
        left->addWidget(ThemedText::text(QStringLiteral("生效中："), 13));
        auto *listBox = new QWidget;
        auto *list = new QVBoxLayout(listBox);
        list->setContentsMargins(12, 8, 12, 8);
        // A missing list is treated as an empty one. The loop keeps the vector returned by
        // value_or() alive until it ends, so the references to its entries stay valid.
        for (const GoodsInfoDto::Exchanged &entry :
            info.exchanged.value_or(std::vector<GoodsInfoDto::Exchanged>())) {
            list->addWidget(ThemedText::text(entry.name.value_or(QString()), 13));
            auto *dates = new QHBoxLayout;
            dates->addWidget(
                ThemedText::text(entry.create.value_or(QString()), 11, themes::colorTextDisable));
            dates->addStretch();
            dates->addWidget(
                ThemedText::text(entry.expire.value_or(QString()), 11, themes::colorTextDisable));
            list->addLayout(dates);
        }
        list->addStretch();
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(listBox);
        scroll->setFixedSize(340, 320);
        _exchanged = scroll;
        left->addWidget(scroll);
        row->addLayout(left);
    }
    auto *column = new QVBoxLayout;
    auto *current = new QHBoxLayout;
    current->addWidget(ThemedText::text(info.currentTitle.value_or(QString()), 13));
    current->addStretch();
    current->addWidget(ThemedText::text(info.currentValue.value_or(QString()), 13));
    column->addLayout(current);
    for (const QString &note : {vm()->getCountTypeDesc(), vm()->secondCountTypeDesc()}) {
        // An empty note gets no label, which avoids a blank line and keeps notes() to the texts
        // actually shown.
        if (note.isEmpty())
            continue;
        QLabel *label = ThemedText::text(note, 11, themes::colorTextDisable);
        label->setWordWrap(true);
        _notes << label;
        column->addWidget(label);
    }
    column->addWidget(ThemedText::divider());
    auto *stepper = new QHBoxLayout;
    stepper->addWidget(ThemedText::text(QStringLiteral("兑换数量"), 13));
    stepper->addStretch();
    auto *minus = new LoginLink(QStringLiteral("减少"), [this] { vm()->reduceCount(); });
    minus->setGlyph(Glyphs::minimise);
    _minus = minus;
    stepper->addWidget(minus);
    _count = ThemedText::text(QString(), 13);
    stepper->addWidget(_count);
    auto *plus = new LoginLink(QStringLiteral("增加"), [this] { vm()->addCount(); });
    plus->setGlyph(Glyphs::add);
    _plus = plus;
    stepper->addWidget(plus);
    column->addLayout(stepper);
    // Adds a row with a caption and an empty value label, and stores that label in the member
    // passed by reference, where refresh() finds it. It captures locals by reference, so it can be
    // used within build() alone.
    auto line = [&](const QString &label, QLabel *&value, std::function<QColor()> color) {
        auto *entry = new QHBoxLayout;
        entry->addWidget(ThemedText::text(label, 13));
        entry->addStretch();
        value = ThemedText::text(QString(), 13, color);
        entry->addWidget(value);
        column->addLayout(entry);
    };
    line(QStringLiteral("兑换内容"), _content, {});
    line(QStringLiteral("金额"), _total, [] { return themes::colorPrimary(); });
    line(QStringLiteral("余额"), _balance, {});
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    _exchangeButton = new ModalBtn(QStringLiteral("立即兑换"), true,
        [this] { detachLogged(vm()->exchangeGoods(), QStringLiteral("ExchangeGoodsViewVm.exchangeGoods")); });
    _exchangeButton->setFixedSize(148, 36);
    buttonRow->addWidget(_exchangeButton);
    column->addLayout(buttonRow);
    auto *columnBox = new QWidget;
    // The column was filled before it had a widget; setting it here makes its labels and buttons
    // children of columnBox.
    columnBox->setLayout(column);
    columnBox->setFixedWidth(276);
    row->addWidget(columnBox);
    _body->addWidget(_content0);
}

void ExchangeGoodsDialog::refresh()
{
    // Before build() the value labels have not been created and the goods information may be
    // absent, so there is nothing to write to.
    if (!_built)
        return;
    const GoodsInfoDto &info = *vm()->goodsInfo();
    _count->setText(QString::number(vm()->count()));
    // The cast holds because build() stores a LoginLink in _minus. At a count of 1 the link takes
    // the disabled colour, at 2 it gets an empty colour function. This affects its look alone: a
    // click still reaches reduceCount().
    static_cast<LoginLink *>(_minus)->setColor(
        vm()->count() <= 1 ? std::function<QColor()>(themes::colorTextDisable) : nullptr);
    _content->setText(info.name.value_or(QString()) + QStringLiteral("·") + vm()->countText());
    _total->setText(QString::number(vm()->total()) + QStringLiteral("灵石"));
    // The balance comes from Master and not from the goods information, so it is read anew at each
    // refresh.
    _balance->setText(QString::number(Master::ling()) + QStringLiteral("灵石"));
}
