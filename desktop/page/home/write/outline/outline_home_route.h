#pragma once

#include <QWidget>

#include <cstdint>

class LocalRoute;

// The outline area of the writing page's plug-in panel: a nested navigator (id 4) whose start page
// "/" is the book's outline list and whose "/edit_outline" is the outline editor.
class OutlineHomeRoute : public QWidget
{
    Q_OBJECT

public:
    static constexpr int navigatorId = 4;

    explicit OutlineHomeRoute(std::int64_t bookId, QWidget *parent = nullptr);
    ~OutlineHomeRoute() override;

    LocalRoute *localRoute() const { return _route; }
    // The page on top of the navigator.
    QWidget *topPage() const;

private:
    LocalRoute *_route;
};
