// Tests whose order the order check reads, run by the shared main(). ORDER_SAMPLE_FAIL names the one
// (Suite.Test) that fails.

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

void failWhenNamed()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QByteArray name = QByteArray(info->test_suite_name()) + '.' + info->name();
    if (qgetenv("ORDER_SAMPLE_FAIL") == name)
        ADD_FAILURE() << "asked to fail";
}

} // namespace

TEST(OrderNorth, One)
{
    failWhenNamed();
}
TEST(OrderNorth, Two)
{
    failWhenNamed();
}
TEST(OrderNorth, Three)
{
    failWhenNamed();
}
TEST(OrderNorth, Four)
{
    failWhenNamed();
}
TEST(OrderSouth, One)
{
    failWhenNamed();
}
TEST(OrderSouth, Two)
{
    failWhenNamed();
}
TEST(OrderSouth, Three)
{
    failWhenNamed();
}
TEST(OrderSouth, Four)
{
    failWhenNamed();
}
TEST(OrderEast, One)
{
    failWhenNamed();
}
TEST(OrderEast, Two)
{
    failWhenNamed();
}
TEST(OrderEast, Three)
{
    failWhenNamed();
}
TEST(OrderEast, Four)
{
    failWhenNamed();
}
