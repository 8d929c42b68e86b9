#pragma once

#include <QString>

#include <functional>

// Notes implausible typing: one warning line per event and nothing else.
class ArticleCheatMonitor
{
public:
    using Sink = std::function<void(const QString &)>;

    // Without a sink the lines go to the warning log of Qt.
    explicit ArticleCheatMonitor(Sink sink = {});
    virtual ~ArticleCheatMonitor() = default;

    virtual void onInputFrequency(qint64 interval);
    virtual void onWriteFaster(int words, qint64 interval);
    virtual void onInputTooMany(int words);

private:
    void warn(const QString &line);
    Sink _sink;
};
