#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// A check of one attribute value.
class Validate
{
public:
    virtual ~Validate() = default;
    virtual bool isValid(const QVariant &value) const = 0;
    virtual QString message(int type, const QString &key) const = 0;
};

// Text length in UTF-16 code units within [minLength, maxLength]; no maxLength = no upper bound.
class LengthValidator : public Validate
{
public:
    LengthValidator(int minLength, std::optional<int> maxLength);

    int minLength() const { return _minLength; }
    std::optional<int> maxLength() const { return _maxLength; }
    bool isValid(const QVariant &value) const override;
    QString message(int type, const QString &key) const override;

private:
    int _minLength;
    std::optional<int> _maxLength;
};

// An integer of at least min.
class MinValidator : public Validate
{
public:
    explicit MinValidator(qint64 min);

    qint64 min() const { return _min; }
    bool isValid(const QVariant &value) const override;
    QString message(int type, const QString &key) const override;

private:
    qint64 _min;
};
