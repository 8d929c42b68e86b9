#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Correct;
class CorrectingView;
class Corrector;
class EditController;
class QLabel;
class QPushButton;
class QStackedWidget;
class WriterApi;

// The proof-reading panel under the editor: before a start the words, the price in 灵石, the
// membership line, the balance and "开始纠错" (which asks the author to confirm the price); once
// started the queue, the progress and the result bar (`CorrectingView`). A faint shadow band lies
// over the editor just above it and lets the pointer through.
class WriteCorrectView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int overviewHeight = 74;
    static constexpr int resultHeight = 48;

    struct Host
    {
        // Closes the panel (the text was switched or replaced after a start).
        std::function<void()> close;
        // The panel's height changed (the result bar is lower than the overview).
        std::function<void(int)> resize;
        // The page's panel colour, asked at each paint (none: the theme's second background).
        std::function<QColor()> panelColour;
    };

    // The shadow band laid over the editor above the panel.
    static constexpr int shadowHeight = 12;

    // `api`: the writer service (the program's when none).
    WriteCorrectView(
        EditController *controller, Host host, WriterApi *api = nullptr, QWidget *parent = nullptr);
    ~WriteCorrectView() override;

    int words() const { return _words; }
    qint64 costLing() const { return _costLing; }
    // The text after "消耗灵石：": the price, or what stands in for it.
    QString costText() const;
    bool calculating() const { return _calculating; }
    QLabel *wordsLabel() const { return _wordsLabel; }
    QLabel *costLabel() const { return _costLabel; }
    QLabel *memberLabel() const { return _memberLabel; }
    QLabel *balanceLabel() const { return _balanceLabel; }
    QPushButton *rechargeButton() const { return _recharge; }
    QPushButton *startButton() const { return _start; }
    // The band above the panel (none until the panel has a parent).
    QWidget *shadow() const { return _shadow; }
    Corrector *corrector() const { return _corrector; }
    CorrectingView *correctingView() const { return _correcting; }
    // A job was committed: it runs or its results are shown.
    bool started() const;

    // The editor's text changed: before a start the price follows it; after a start a replaced text
    // (another chapter, an update from elsewhere) closes the panel.
    void onContentChange(const QString &text, bool modifiesArticle);
    // Fetches the price for the words (one fetch at a time).
    void calcCostLing();
    // "开始纠错": nothing for an empty chapter (a toast); otherwise the price is confirmed first.
    QCoro::Task<> startCorrect();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

signals:
    // A price fetch ended (the price or the failure is shown).
    void costCalculated();

private:
    static QCoro::Task<> fetchCost(QPointer<WriteCorrectView> self, WriterApi *api, qint64 words);
    static QCoro::Task<> runStart(QPointer<WriteCorrectView> self, QString text, qint64 cost);
    void onCorrectStatus(bool running);
    void onCorrectFinish();
    void rebuild();
    void placeShadow();

    QPointer<EditController> _controller;
    Host _host;
    WriterApi *_api;
    QString _text;
    int _words = 0;
    qint64 _costLing = 0;
    std::optional<QString> _costInfo = QStringLiteral("计算中");
    bool _calculating = false;
    Corrector *_corrector;
    std::shared_ptr<Correct> _correct;
    std::function<void()> _cancelMasterInfo;
    quint64 _networkListener = 0;
    bool _closing = false;
    QStackedWidget *_pages;
    QLabel *_wordsLabel;
    QLabel *_costLabel;
    QLabel *_memberLabel;
    QLabel *_balanceLabel;
    QPushButton *_recharge;
    QPushButton *_start;
    CorrectingView *_correcting = nullptr;
    // A sibling, since the band reaches out of the panel over the editor.
    QPointer<QWidget> _shadow;
};
