#pragma once

// The three writing-rule questions the edit pipeline asks while the author types.
class FormatterConfig
{
public:
    virtual ~FormatterConfig() = default;
    virtual bool isIndent() const = 0;
    virtual int getKeepLine() const = 0;
    virtual bool isSingleSpace() const = 0;
};

// Fixed answers, for fields outside the chapter editor.
class SimpleFormatterConfig : public FormatterConfig
{
public:
    explicit SimpleFormatterConfig(int keepLine = -1, bool indent = false, bool singleSpace = false)
        : _keepLine(keepLine)
        , _indent(indent)
        , _singleSpace(singleSpace)
    { }
    bool isIndent() const override { return _indent; }
    int getKeepLine() const override { return _keepLine; }
    bool isSingleSpace() const override { return _singleSpace; }

private:
    int _keepLine;
    bool _indent;
    bool _singleSpace;
};
