#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class BaseState;

// How a page comes in.
enum class PageTransition { None, Fade, SlideUp };

// One named page of a navigator.
struct PageDefinition
{
    QString name;
    std::function<BaseState *()> builder;
    PageTransition transition = PageTransition::None;
    int durationMs = 0;
    // A page that does not cover what is below is drawn over the previous route.
    bool covers = true;
};

// The pages a navigator can show, looked up by name (the first definition of a name wins).
class PageTable
{
public:
    PageTable() = default;
    PageTable(QList<PageDefinition> pages)
        : _pages(std::move(pages))
    { }

    void add(PageDefinition page) { _pages.append(std::move(page)); }
    const PageDefinition *find(const QString &name) const;
    const QList<PageDefinition> &pages() const { return _pages; }

private:
    QList<PageDefinition> _pages;
};
