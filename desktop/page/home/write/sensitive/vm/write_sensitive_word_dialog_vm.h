#pragma once

#include "module/write/sensitive/simple_sensitive_detector.h"
#include "module/write/sensitive/write_sensitive.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The sensitive-word dialog's state: the text scanned (as it was when the dialog opened), the word
// sources and the author's own words, the hits of the last check and the chosen rewrite. The scan
// and the rewrite of a whole chapter run off the UI thread.
class WriteSensitiveWordDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    enum ViewState { preparation = 0, nothingFound = 2, wordsFound = 3 };

    explicit WriteSensitiveWordDialogVm(QString scannedText, QObject *parent = nullptr);

    void ready() override;

    const QString &scannedText() const { return _scannedText; }
    bool systemType() const { return _systemType; }
    bool cloudType() const { return _cloudType; }
    bool customType() const { return _customType; }
    bool realTime() const { return _realTime; }
    // "开始检测" works while at least one source is on.
    bool canCheck() const { return _systemType || _cloudType || _customType; }
    const QList<CustomSensitiveWord> &customWords() const { return _customWords; }
    int viewState() const { return _viewState; }
    int mode() const { return _mode; }
    const QList<WordLocation> &hits() const { return _hits; }
    // The dialog's own detector, handed to the editor to highlight the words.
    std::shared_ptr<SimpleSensitiveDetector> detector() const { return _detector; }

    // Each stores all three sources at once.
    void toggleSystemType();
    void toggleCustomType();
    // Stores "AutoDetectSensitive"; completes once it is stored.
    QCoro::Task<> setRealTime(bool on);
    void setMode(int mode);
    // "重新检测" and "不操作": back to the preparation view, the hits and the mode kept.
    void backToPreparation();

    QCoro::Task<> loadSensitiveWords();
    // The field's text: split at "、" into new own words. Answers whether the field may be emptied
    // (false after the message that the words are too short).
    QCoro::Task<bool> addCustomWords(QString input);
    QCoro::Task<> deleteCustomWord(std::int64_t key);
    // Nothing while no source is on.
    QCoro::Task<> checkSensitiveWord();
    // One info line before the found words are rewritten or highlighted.
    void logReplace() const;
    // The stored text with every found word in the chosen disguise (modes 0 to 3).
    QCoro::Task<QString> rewrite(QString source) const;

    // The own words to add from the field's text: spaces removed, split at "、", without duplicates,
    // words already stored or pieces shorter than two characters.
    static QStringList newWords(const QString &input, const QList<CustomSensitiveWord> &stored);
    static inline const QString tooShort = QStringLiteral("关键词不得少于两个字");

signals:
    void changed();

private:
    void updateDetectType();

    QString _scannedText;
    bool _systemType;
    bool _cloudType;
    bool _customType;
    bool _realTime;
    QList<CustomSensitiveWord> _customWords;
    int _viewState = preparation;
    int _mode = 0;
    QList<WordLocation> _hits;
    std::shared_ptr<SimpleSensitiveDetector> _detector = std::make_shared<SimpleSensitiveDetector>();
    std::uint64_t _checkId = 0;
};
