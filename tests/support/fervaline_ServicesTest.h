#pragma once

#include "fervaline_TestSupport.h"
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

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

//==============================================================================
/**
    Headless services and, besides, a fresh engine settings file for each test: the holder is
    reopened from the test's folder and the cached settings are read again, before and after.
*/
class SettingsStoresTest  : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        resetEngineSettings();
    }

    void TearDown() override
    {
        resetEngineSettings();
        ServicesTest::TearDown();
    }

private:
    static void resetEngineSettings()
    {
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
        fervaline_engine::GlobalFunctions::rereadCachedSettings();
    }
};

} // namespace fervaline_test
