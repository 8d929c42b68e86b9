#include "desktop/page/home/write/write_select_box.h"

#include "tool/theme/themes.h"

#include <QMenu>

WriteSelectBox::WriteSelectBox(bool bordered, int width, std::function<Items()> loader,
    std::function<QString(const QVariant &)> onSelected, const QString &label,
    std::function<QString(const QVariant &)> formatter, QWidget *parent)
    : QToolButton(parent)
    , _loader(std::move(loader))
    , _onSelected(std::move(onSelected))
    , _formatter(std::move(formatter))
{
    setFixedSize(width, 24);
    setText(label);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    if (bordered) {
        setStyleSheet(QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:2px;"
                                     "padding:0 8px;text-align:left;}")
                          .arg(themes::colorBackground2().name(QColor::HexArgb),
                              themes::colorDivider().name(QColor::HexArgb)));
    } else {
        setAutoRaise(true);
    }
    connect(this, &QToolButton::clicked, this, &WriteSelectBox::openMenu);
}

void WriteSelectBox::choose(const QVariant &option)
{
    if (_onSelected)
        setText(_onSelected(option));
}

void WriteSelectBox::openMenu()
{
    const Items items = _loader ? _loader() : Items {};
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < items.options.size(); ++i) {
        const QVariant option = items.options.at(i);
        QAction *action = menu->addAction(_formatter ? _formatter(option) : option.toString());
        action->setCheckable(true);
        action->setChecked(i == items.current);
        connect(action, &QAction::triggered, this, [this, option] { choose(option); });
    }
    menu->popup(mapToGlobal(QPoint(0, height() + 5)));
}
