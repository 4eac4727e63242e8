#pragma once

#include "fervaline_TestSupport.h"

#include <fervaline_engine/plugins/rewire/fervaline_ReWireSystem.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_test
{

//==============================================================================
/**
    Points the engine setting "reWireLibrary" at the fake ReWire library
    (tests/fakes/fervaline_FakeReWireLibrary.cpp) and scripts it through the same loaded copy.
    Starts and ends with no ReWire system, so each scope may create one.
*/
struct FakeReWire
{
    FakeReWire()
    {
        fervaline_engine::ReWireSystem::resetForTests();
        library.open (getPath().getFullPathName());
        reset = (void (*)()) library.getFunction ("FakeReWireReset");
        setOpenCode = (void (*) (int)) library.getFunction ("FakeReWireSetOpenCode");
        setCloseRefusals = (void (*) (int)) library.getFunction ("FakeReWireSetCloseRefusals");
        addDeviceRaw = (void (*) (const char*, const char*)) library.getFunction ("FakeReWireAddDevice");
        setProgramHolds = (void (*) (int, int)) library.getFunction ("FakeReWireSetProgramHolds");
        getCallsRaw = (const char* (*)()) library.getFunction ("FakeReWireGetCalls");

        if (isLoaded())
            reset();

        fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::reWireLibrary, getPath().getFullPathName());
    }

    ~FakeReWire()
    {
        fervaline_engine::ReWireSystem::resetForTests();
        fervaline_engine::GlobalFunctions::removeSettingValue (fervaline_engine::SettingKeys::reWireLibrary);
    }

    static juce::File getPath()     { return getTestBinaryFolder().getChildFile ("fakes/fervaline_fake_rewire.so"); }

    bool isLoaded() const           { return reset != nullptr && getCallsRaw != nullptr; }

    /** A device named by up to 32 raw bytes (no terminating zero needed), with its channel names. */
    void addDevice (const std::string& rawName, const juce::StringArray& channels = {})
    {
        char name[32] = {};
        std::memcpy (name, rawName.data(), std::min<size_t> (32, rawName.size()));
        std::string list;

        for (auto& c : channels)
            list += c.toStdString() + '\0';

        list += '\0';
        addDeviceRaw (name, list.data());
    }

    /** The entry points called so far, "Open GetDeviceCount ..." */
    juce::String getCalls() const   { return juce::String (getCallsRaw()).trim(); }

    void (*reset)() = nullptr;
    void (*setOpenCode) (int) = nullptr;
    void (*setCloseRefusals) (int) = nullptr;
    void (*setProgramHolds) (int index, int holds) = nullptr;

private:
    juce::DynamicLibrary library;
    void (*addDeviceRaw) (const char*, const char*) = nullptr;
    const char* (*getCallsRaw)() = nullptr;
};

} // namespace fervaline_test
