#pragma once

#include "desktop/page/home/user/vm/help_desc_page_vm.h"
#include "widget/dialog/base_dialog.h"
#include "widget/page/base_state.h"

#include <QPointer>

class LocalRoute;
class QVBoxLayout;

// The help centre's pages show their questions as cards.
class HelpQuestionList : public QWidget
{
    Q_OBJECT

public:
    explicit HelpQuestionList(QWidget *parent = nullptr);
    void show(const std::vector<AnswerQuestion> &questions);
    int count() const { return _cards.size(); }

private:
    QVBoxLayout *_column;
    QList<QWidget *> _cards;
};

// The first page: the five categories and the common questions.
class HelpDescPage : public StateOf<HelpDescPageVm>
{
    Q_OBJECT

public:
    explicit HelpDescPage(std::function<void()> closeDialog, QWidget *parent = nullptr);
    ~HelpDescPage() override;

    QList<QWidget *> categoryCards() const { return _categories; }
    HelpQuestionList *questionList() const { return _questions; }
    void openCategory(int index);

protected:
    BaseViewModel *createVM() override { return new HelpDescPageVm; }
    void initState() override;

private:
    std::function<void()> _closeDialog;
    QList<QWidget *> _categories;
    HelpQuestionList *_questions = nullptr;
};

// The second page: the questions of one category (the page data is its index among the categories).
class HelpDetailPage : public StateOf<HelpDescPageVm>
{
    Q_OBJECT

public:
    explicit HelpDetailPage(std::function<void()> closeDialog, QWidget *parent = nullptr);
    ~HelpDetailPage() override;

    HelpQuestionList *questionList() const { return _questions; }
    void goBack() { back({}); }

protected:
    BaseViewModel *createVM() override { return new HelpDescPageVm; }
    void initState() override;

private:
    std::function<void()> _closeDialog;
    HelpQuestionList *_questions = nullptr;
};

// "帮助中心": 384 x 640 holding a navigator (route id 7) with the two pages.
class HelpCenterDialog : public BaseDialog
{
    Q_OBJECT

public:
    static constexpr int routeId = 7;
    static inline const QString detailRoute = QStringLiteral("/help_detail");

    explicit HelpCenterDialog(QWidget *parent = nullptr);
    ~HelpCenterDialog() override;

    static QCoro::Task<> showHelp();
    LocalRoute *localRoute() const { return _route; }

protected:
    QWidget *createChild() override;

private:
    LocalRoute *_route = nullptr;
};
