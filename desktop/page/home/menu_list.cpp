/*
 * Draws the menu entries and keeps their look in step with the home view model and the notice
 * centre. Entries hold no state of their own: they ask callbacks for the chosen tab and the dot
 * while painting, so a change needs just a new value in MenuList and a repaint through rebuild().
 * A press goes to the view model, and the highlight moves when its signal comes back.
 */
#include "menu_list.h"

#include "data/api/api_wrapper.h"
#include "desktop/page/home/vm/home_page_vm.h"
#include "entity/po/account_po.h"
#include "module/account/master.h"
#include "module/notice/notice_center.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/icon/icon_font.h"
#include "widget/page/page_sight.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kIconSize = 20;

// The menu icon of the name in the colour, rendered once per size and colour for the process.
const QPixmap &menuIcon(const QString &name, const QColor &color, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    // The scale is part of the key, so a window moved to a screen with another scale gets a sharp
    // pixmap of its own. The colour goes in with its alpha, which the pixels depend on too.
    const QString key
        = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(dpr);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Rounded up to whole device pixels: a scale of 1.25 gives 25, and 1.33 gives 27 from
        // 26.6.
        const int side = qCeil(kIconSize * dpr);
        QPixmap pixmap(side, side);
        // A new pixmap has undefined content, so it is cleared before the icon is drawn.
        pixmap.fill(Qt::transparent);
        // The picture takes the colour without its alpha; the alpha is the painter's opacity.
        QSvgRenderer renderer(IconFont::svgText(name, QStringList {color.name(QColor::HexRgb).toUpper()}));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        // Set after the drawing, which works in device pixels; set earlier, it would scale the
        // target rectangle a second time.
        pixmap.setDevicePixelRatio(dpr);
        it = cache.insert(key, pixmap);
    }
    // The reference points into the cache and may dangle after a later insertion, so callers
    // should use it at once and not keep it.
    return *it;
}

// One menu entry: its icon and text, the chosen background and, for "通知", the unread dot (RedDot).
class MenuEntry : public StableBtn
{
public:
    MenuEntry(QString text, QString icon, std::function<bool()> chosen, std::function<bool()> dot)
        : _text(std::move(text))
        , _icon(std::move(icon))
        , _chosen(std::move(chosen))
        , _dot(std::move(dot))
    {
        setFixedHeight(44);
        setAccessibleName(_text);
    }

    // The icon it draws: "_chosen" appended for the current tab.
    QString drawnIcon() const { return _chosen() ? _icon + QStringLiteral("_chosen") : _icon; }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = _chosen();
        if (chosen) {
            // The chosen background is the text colour at 3% opacity, so it follows the theme.
            QColor fill = themes::colorText();
            fill.setAlphaF(0.03);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()).adjusted(12, 2, -12, -2), 6, 6);
        }
        const QColor ink = chosen ? themes::colorText() : themes::colorIconInactivate();
        // Centred in height: in an entry 44 high the icon starts at (44 - 20) / 2 = 12.
        painter.drawPixmap(
            QPointF(32, (height() - kIconSize) / 2.0), menuIcon(drawnIcon(), ink, devicePixelRatioF()));
        painter.setFont(themes::subtitle1().font());
        painter.setPen(ink);
        // The text starts at 62: 32 to the icon, 20 for it and a gap of 10.
        painter.drawText(
            QRectF(rect()).adjusted(32 + kIconSize + 10, 0, -32, 0), Qt::AlignVCenter | Qt::AlignLeft, _text);
        // Entries without a dot carry an empty function, which would throw if called, hence the
        // first test.
        if (_dot && _dot()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(themes::colorError());
            painter.drawEllipse(QPointF(width() - 32, height() / 2.0), 4, 4);
        }
    }

private:
    QString _text;
    QString _icon;
    std::function<bool()> _chosen;
    std::function<bool()> _dot;
};

} // namespace

MenuList::MenuList(HomePageVm &home, QWidget *parent)
    : QWidget(parent)
    , _home(home)
    , _currentIndex(home.currentIndex())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    for (int i = 0; i < texts.size(); ++i) {
        // The index is captured by value and the state through this, so each entry keeps its own
        // number but sees the current tab and notice flag at every paint.
        auto *entry = new MenuEntry(
            texts[i], icons[i], [this, i] { return i == _currentIndex; },
            i == HomePageVm::noticeIndex ? std::function<bool()>([this] { return _hasNotice; })
                                         : std::function<bool()>());
        // _currentIndex is left alone here; the handler of currentIndexChanged sets it, so a
        // switch made elsewhere moves the highlight the same way.
        entry->setOnPressed([this, i] {
            if (i != _currentIndex)
                _home.switchTab(i);
        });
        _entries << entry;
        column->addWidget(entry);
    }
    column->addStretch();
    connect(&home, &HomePageVm::currentIndexChanged, this, [this](int index) {
        _currentIndex = index;
        rebuild();
    });
    // The notice centre talks to the services: without the REST client (a frame shown before the
    // account started) there is no count and no dot.
    if (!ApiWrapper::isInstalled())
        return;
    NoticeCenter &notices = NoticeCenter::instance();
    connect(&notices, &NoticeCenter::countChanged, this, &MenuList::setNoticeCount);
    // The signal reports later changes, so the count already known is read once here.
    setNoticeCount(notices.count());
}

void MenuList::setNoticeCount(int count)
{
    // Only crossing zero matters to the dot: going from 3 to 5 repaints nothing, going from 5 to 0
    // does.
    if (_hasNotice == (count > 0))
        return;
    _hasNotice = count > 0;
    rebuild();
}

void MenuList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget is shown again after each hiding; the refresh belongs to the first time alone.
    if (_shown)
        return;
    _shown = true;
    if (ApiWrapper::isInstalled() && AccountPo::isSignedInToken(Master::token()))
        detachLogged(NoticeCenter::instance().refresh(), QStringLiteral("NoticeCenter.refresh"));
}

QString MenuList::drawnIcon(int index) const
{
    // value() gives null for an index out of range, which ends as an empty name. The cast holds
    // because the constructor puts nothing but MenuEntry objects in the list.
    auto *entry = static_cast<MenuEntry *>(_entries.value(index));
    return entry ? entry->drawnIcon() : QString();
}

void MenuList::rebuild()
{
    for (StableBtn *entry : std::as_const(_entries))
        entry->update();
    PageSight::raise(this);
}
