#include "platform/sys/paths.h"

#include <gtest/gtest.h>

TEST(RepertPere, CutsAtLastSeparatorOrColon) {
    EXPECT_EQ(sys::Repert_Pere(QStringLiteral("D:\\SUITE\\QUOTES")), QStringLiteral("D:\\SUITE\\"));
}
