#pragma once

#include "content_change_listener.h"

#include <QColor>
#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

// A located word.
struct WordLocation
{
    QString word;
    int start = 0;
    int end = 0;
};

// Finds sensitive words in a text; the writing tools provide it.
class SensitiveDetector
{
public:
    virtual ~SensitiveDetector() = default;
    // All hits in ascending start order (and ascending end for equal starts).
    virtual QCoro::Task<QList<WordLocation>> detect(QString text) = 0;
};

// Marks sensitive words in the active field and reports their count (-1 when detection is off).
class Sensitive : public ContentChangeListener
{
public:
    using ResultListener = std::function<void(int count)>;

    Sensitive(std::shared_ptr<SensitiveDetector> detector, ResultListener listener,
        QColor errorColor = QColor(0xF5, 0x22, 0x2D));

    // Hits merged into highlight ranges: overlapping hits extend one range.
    QList<MagicPtr> mergeHits(const QList<WordLocation> &hits) const;

    void detectSensitive(std::shared_ptr<SensitiveDetector> detector = {});

    void onFocusChange() override;
    void onDetach(bool removed) override;
    void onContentChanged(const QString &content, ContentChangeCause cause) override;

private:
    void detect(const QString &text);
    void tell(int count);

    std::shared_ptr<SensitiveDetector> _detector;
    ResultListener _listener;
    HighlightStyle _style;
    HighlightStyle _focusStyle;
    std::shared_ptr<int> _generation = std::make_shared<int>(0);
};
