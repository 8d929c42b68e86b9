#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fixture that gives each test its own empty folder, removed afterwards. A test run as a step of
// another test (testkit/test_step.h) works in the folder that test gave it instead, and leaves it
// there for the next step.
class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(!_given.isEmpty() || _home.isValid()); }

    QString home() const { return _given.isEmpty() ? _home.path() : _given; }
    QString path(const QString &relative) const { return QDir(home()).filePath(relative); }

private:
    QString _given = qEnvironmentVariable("CORVANE_TEST_STEP_HOME");
    QTemporaryDir _home;
};
