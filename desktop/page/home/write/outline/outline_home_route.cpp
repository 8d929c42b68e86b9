/*
 * Sets up the nested navigator of the outline area with its two pages, the list and the editor,
 * and shows it without margins. The book id travels as the start page's argument.
 */
#include "desktop/page/home/write/outline/outline_home_route.h"

#include "desktop/page/home/write/outline/edit_outline_page.h"
#include "desktop/page/home/write/outline/outline_home_page.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"

#include <QVBoxLayout>

namespace {

PageTable outlinePages()
{
    // The entries hold factories, so a page is built when the navigator asks for it and not with
    // the table.
    return PageTable({
        {QStringLiteral("/"), [] { return new OutlineHomePage; }, PageTransition::Fade, 300, true},
        {EditOutlinePage::route, [] { return new EditOutlinePage; }, PageTransition::None, 0, true},
    });
}

} // namespace

OutlineHomeRoute::OutlineHomeRoute(std::int64_t bookId, QWidget *parent)
    : QWidget(parent)
    , _route(new LocalRoute(
          navigatorId, outlinePages(), QStringLiteral("/"), QVariant::fromValue(qint64(bookId)), this))
{
    setObjectName(QStringLiteral("PluginOutline"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_route);
}

OutlineHomeRoute::~OutlineHomeRoute()
{
    // The pages go first: the editor's last save is handed over while the navigator still exists.
    delete _route;
    // topPage() tests this pointer and answers null from here on.
    _route = nullptr;
}

QWidget *OutlineHomeRoute::topPage() const
{
    return _route ? _route->view()->topWidget() : nullptr;
}
