#pragma once

#include "widget/page/base_state.h"
#include "widget/route/page_table.h"

#include <QCoroTask>

class LocalRoute;

// The sign-in window: the route "/login" of the main window, drawn over the page below (black at 20 %
// over it) with a centred card of 372 x 574 that holds the window's own navigator (route id 1). Its
// page data is the name of the first page to show ("/" the sign-in page).
class LoginRoute : public BaseState
{
    Q_OBJECT

public:
    explicit LoginRoute(QWidget *parent = nullptr);
    ~LoginRoute() override;

    // Opens the sign-in window at `initialPage`; true when it closed after a sign-in.
    static QCoro::Task<bool> go(QString initialPage = QStringLiteral("/"));
    // The registration of "/login" in the main route table.
    static PageDefinition getPage();
    // The pages of the window's navigator.
    static PageTable pages();

    const QString &initialPage() const { return _initialPage; }
    LocalRoute *localRoute() const { return _route; }
    QWidget *card() const { return _card; }

    // As the back action of its pages: the page below comes back, or the window closes on its first
    // page.
    bool escape() override;

protected:
    void initState() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _initialPage;
    QWidget *_card = nullptr;
    LocalRoute *_route = nullptr;
};
