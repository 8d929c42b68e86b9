#pragma once

// The entry object of the test parts of another build.
class StaleTestPart
{
public:
    virtual int answer() const = 0;

protected:
    ~StaleTestPart() = default;
};
