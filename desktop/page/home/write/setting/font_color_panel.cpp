/*
 * Builds rows of colour circles from the text lists handed to the constructor and passes what the
 * user does to the callbacks in Actions. Preset circles call onSelect themselves; own colours sit
 * inside a menu panel whose tap calls onSelect and whose menu entry calls onDelete. The ticks are
 * set while building and have no setter, so another choice or list takes a new panel. Circles get
 * their fill through colorOf, which turns any text into a usable colour.
 */
#include "font_color_panel.h"

#include "tool/theme/themes.h"
#include "widget/button/select_menu_panel.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int perRow = 7;
constexpr int circleSide = 26;

// One colour: a circle of radius 13, with a tick when chosen.
class FontColorCircle : public StableBtn
{
public:
    FontColorCircle(const QString &text, bool chosen, std::function<void()> onPressed)
        : _text(text)
        , _chosen(chosen)
    {
        setGuarded(false);
        setFeedbackRadius(circleSide / 2.0);
        setFixedSize(circleSide, circleSide);
        setAccessibleName(text);
        // The empty text is the default colour's entry and would otherwise leave the tooltip
        // blank.
        setToolTip(text.isEmpty() ? QStringLiteral("默认颜色") : text);
        // Own colours pass an empty function here, because the menu panel around them handles the
        // tap.
        if (onPressed)
            setOnPressed(std::move(onPressed));
    }
    QString text() const { return _text; }
    bool chosen() const { return _chosen; }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themes::colorLayer(FontColorPanel::colorOf(_text)));
        painter.drawEllipse(QRectF(rect()));
        if (!_chosen)
            return;
        QPainterPath tick;
        // These points are laid out for a side of 26 and do not scale, so a change of circleSide
        // needs new ones.
        tick.moveTo(7, 13.5);
        tick.lineTo(11.5, 18);
        tick.lineTo(19.5, 9);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }

private:
    QString _text;
    bool _chosen;
};

// The plus that adds an own colour.
class AddCircle : public StableBtn
{
public:
    explicit AddCircle(std::function<void()> onPressed)
    {
        setFeedbackRadius(circleSide / 2.0);
        setFixedSize(circleSide, circleSide);
        setAccessibleName(QStringLiteral("添加自定义颜色"));
        setOnPressed(std::move(onPressed));
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(themes::colorIconInactivate(), 1.2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width of 1.2, so the dashed outline is not cut off at the widget's
        // edge.
        painter.drawEllipse(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6));
        painter.setPen(QPen(themes::colorIconActivate(), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        painter.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
        painter.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
    }
};

// Seven places spread evenly over the row.
QHBoxLayout *spread(const QList<QWidget *> &items)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Eight equal stretches surround seven places. In a panel 324 wide, the places take 7 x 26 =
    // 182, which leaves 142 / 8 = 17.75 for each gap.
    for (int i = 0; i < perRow; ++i) {
        row->addStretch(1);
        if (i < items.size()) {
            row->addWidget(items.at(i));
        } else {
            // Blanks of the same size hold the unused places, so a short row keeps its circles in
            // the columns of the full rows.
            auto *blank = new QWidget;
            blank->setFixedSize(circleSide, circleSide);
            row->addWidget(blank);
        }
    }
    row->addStretch(1);
    return row;
}

} // namespace

FontColorPanel::FontColorPanel(const QStringList &presets, const QStringList &customs,
    const QString &selected, Actions actions, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(324, 160);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 14);
    column->setSpacing(0);
    // The lambdas below keep their own copies of the callbacks, since the actions parameter is
    // gone once the constructor returns.
    const auto select = actions.onSelect;
    for (const QString &text : presets) {
        auto *circle = new FontColorCircle(text, text == selected, [select, text] {
            if (select)
                select(text);
        });
        _presets << circle;
        // _circles collects presets and own colours alike, so ticked() can look at both in one
        // pass. The add button stays out of it.
        _circles << circle;
    }
    column->addLayout(spread(_presets.mid(0, perRow)));
    column->addStretch(1);
    // mid() returns a shorter list when there are fewer presets, down to an empty one, and
    // spread() fills the rest with blanks.
    column->addLayout(spread(_presets.mid(perRow, perRow)));
    column->addStretch(1);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("FontColorDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    ThemedText::followSheet(divider,
        [] { return QStringLiteral("background: %1;").arg(themes::colorDivider().name(QColor::HexArgb)); });
    column->addWidget(divider);
    column->addStretch(1);

    QList<QWidget *> own;
    _add = new AddCircle(actions.onAdd);
    own << _add;
    const auto remove = actions.onDelete;
    // The add button takes the first place of the row, which leaves six: of eight own colours, the
    // first six are shown.
    for (const QString &text : customs.mid(0, perRow - 1)) {
        // No press handler here: the selection comes from the panel's onTap, set below.
        auto *circle = new FontColorCircle(text, text == selected, {});
        _circles << circle;
        MenuPanelOptions options;
        options.enablePointer = true;
        options.width = 100;
        options.onTap = [select, text] {
            if (select)
                select(text);
        };
        // The delete entry captures remove and text again by value, so its action does not depend
        // on this builder still existing when the entry is chosen.
        auto builder = [remove, text]() -> QCoro::Task<MenuData> {
            MenuData data;
            data.items << TextMenuItem {
                QStringLiteral("删除颜色"), std::nullopt, std::nullopt, [remove, text] {
                    if (remove)
                        remove(text);
                }};
            co_return data;
        };
        auto *panel = new AppMenuPanel(circle, builder, options);
        // Kept at the circle's size, so that the wrapped circles line up with the add button and
        // the blanks in spread().
        panel->setFixedSize(circleSide, circleSide);
        _customs << panel;
        own << panel;
    }
    column->addLayout(spread(own));
}

QStringList FontColorPanel::ticked() const
{
    QStringList texts;
    for (QWidget *widget : _circles) {
        // The cast is unchecked and relies on _circles holding only FontColorCircle objects;
        // adding another kind of widget there would break it.
        auto *circle = static_cast<FontColorCircle *>(widget);
        if (circle->chosen())
            texts << circle->text();
    }
    return texts;
}

QColor FontColorPanel::colorOf(const QString &text)
{
    const QColor fallback = QColor::fromRgba(0xFF242A39);
    if (!text.startsWith(QLatin1Char('#')))
        return fallback;
    const QString digits = text.mid(1);
    // Other lengths are turned down before parsing, because toUInt would also accept a short
    // number such as "12".
    if (digits.size() != 6 && digits.size() != 8)
        return fallback;
    bool ok = false;
    quint32 argb = digits.toUInt(&ok, 16);
    if (!ok)
        return fallback;
    // Six digits carry no alpha: "#FF8800" parses to 0x00FF8800, which would be fully transparent,
    // and becomes 0xFFFF8800 here. Eight digits already start with their alpha and stay as they
    // are.
    if (digits.size() == 6)
        argb |= 0xFF000000u;
    return QColor::fromRgba(argb);
}

void FontColorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themes::colorDivider(), 1));
    // The half-pixel inset keeps the 1-wide border inside the widget and on whole pixels.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
