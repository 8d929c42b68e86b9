#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fixture that gives each test its own empty folder, removed afterwards.
class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(_home.isValid()); }

    QString home() const { return _home.path(); }
    QString path(const QString &relative) const { return QDir(_home.path()).filePath(relative); }

private:
    QTemporaryDir _home;
};
