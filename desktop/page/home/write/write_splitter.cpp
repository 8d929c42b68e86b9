/*
 * A horizontal splitter that makes its own handles and passes button, offset and line colour on to
 * them. Offset and colour are kept here as well as sent to the present handles, since
 * createHandle() gives them to each handle made later.
 */
#include "desktop/page/home/write/write_splitter.h"

#include "desktop/page/home/write/write_split_handle.h"

WriteSplitter::WriteSplitter(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{ }

WriteSplitHandle *WriteSplitter::divider(int index) const
{
    // Null for an index without a handle, which the callers here test before use.
    return qobject_cast<WriteSplitHandle *>(handle(index));
}

void WriteSplitter::setDividerButton(int index, QToolButton *button)
{
    if (WriteSplitHandle *found = divider(index))
        found->setButton(button);
}

void WriteSplitter::setButtonOffset(int offset)
{
    _buttonOffset = offset;
    for (int i = 0; i < count(); ++i) {
        if (WriteSplitHandle *found = divider(i))
            found->setButtonOffset(offset);
    }
}

void WriteSplitter::setLineColor(std::optional<QColor> color)
{
    _lineColor = color;
    for (int i = 0; i < count(); ++i) {
        if (WriteSplitHandle *found = divider(i))
            found->setLineColor(color);
    }
}

// QSplitter calls this as widgets are added, so setters used before that still take effect.
QSplitterHandle *WriteSplitter::createHandle()
{
    auto *made = new WriteSplitHandle(orientation(), this);
    made->setButtonOffset(_buttonOffset);
    made->setLineColor(_lineColor);
    return made;
}
