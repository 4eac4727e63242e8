#pragma once

#include "fervaline_TestSupport.h"
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

namespace fervaline_test
{

//==============================================================================
/**
    A scratch app-data test with headless services of its own installed, so that the settings it
    writes and the notices it shows are the test's alone.
*/
class ServicesTest  : public ScratchAppDataTest
{
protected:
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        previousServices = fervaline_engine::ApplicationServices::setInstance (&services);
    }

    void TearDown() override
    {
        fervaline_engine::ApplicationServices::setInstance (previousServices);
        ScratchAppDataTest::TearDown();
    }

    fervaline_engine::HeadlessApplicationServices services;

private:
    fervaline_engine::ApplicationServices* previousServices = nullptr;
};

} // namespace fervaline_test
