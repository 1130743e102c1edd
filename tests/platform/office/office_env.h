// One office per test program: the global environment starts the program's office once, keeps it
// through every case (Quit does not end it) and ends it when the program ends.
#pragma once

#include "platform/office/office.h"

#include <gtest/gtest.h>

class OfficeEnvironment : public ::testing::Environment {
public:
    explicit OfficeEnvironment(office::App app) : app_(app) {}
    void SetUp() override
    {
        process_ = office::Process::shared(app_);
        process_->setPinned(true);
    }
    void TearDown() override
    {
        if (process_)
            process_->terminate();
        process_.reset();
    }

private:
    office::App app_;
    std::shared_ptr<office::Process> process_;
};
