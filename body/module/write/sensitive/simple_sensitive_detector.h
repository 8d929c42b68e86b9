#pragma once

#include "module/editor/sensitive.h"
#include "module/write/sensitive/sensitive_word_filter.h"

#include <cstdint>
#include <memory>

// Finds the words of the enabled sources in a text; rebuilds its tree when the word set changed
// since its last build. The editor's listener and the sensitive-word dialog each own one.
class SimpleSensitiveDetector : public SensitiveDetector
{
public:
    SimpleSensitiveDetector();

    QCoro::Task<QList<WordLocation>> detect(QString text) override;
    QCoro::Task<QList<WordLocation>> detectWithHighlight(QString text);
    // Refills the existing tree; nothing before the first detection.
    QCoro::Task<> updateKeyword();

private:
    std::int64_t _version;
    QList<WordLocation> _result;
    std::unique_ptr<SensitiveWordFilter> _filter;
};
