// A test fixture on a French workstation: LC_ALL is fr_FR.UTF-8 for each case, and comes back as
// it was after.
#pragma once

#include "support/env.h"

#include <gtest/gtest.h>

#include <optional>

namespace kxtest {

class FrenchLocale : public ::testing::Test {
protected:
    void SetUp() override { locale_.emplace("LC_ALL", QStringLiteral("fr_FR.UTF-8")); }
    void TearDown() override { locale_.reset(); }

private:
    std::optional<EnvGuard> locale_;
};

}  // namespace kxtest
