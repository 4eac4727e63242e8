#pragma once

#include "fervaline_TestSupport.h"

#include <fervaline_engine/plugins/rewire/fervaline_ReWireSystem.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireEvents.h>

#include <vector>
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
        setAudioInfoCode = (void (*) (int)) library.getFunction ("FakeReWireSetAudioInfoCode");
        setLaunchCode = (void (*) (int)) library.getFunction ("FakeReWireSetLaunchCode");
        setSilentChannel = (void (*) (int)) library.getFunction ("FakeReWireSetSilentChannel");
        getAudioInfo = (const int32_t* (*)()) library.getFunction ("FakeReWireGetAudioInfo");
        getDriveCount = (int (*)()) library.getFunction ("FakeReWireGetDriveCount");
        getLastDriveInputRaw = (const void* (*)()) library.getFunction ("FakeReWireGetLastDriveInput");
        getLastDriveEventsRaw = (const void* (*) (int*)) library.getFunction ("FakeReWireGetLastDriveEvents");
        queueOutputEventRaw = (void (*) (const void*)) library.getFunction ("FakeReWireQueueOutputEvent");
        setBusRaw = (void (*) (int, int, const char*, const char*, int)) library.getFunction ("FakeReWireSetBus");
        setNoteNameRaw = (void (*) (int, const char*)) library.getFunction ("FakeReWireSetNoteName");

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

    /** A MIDI bus of device deviceIndex with its 16 or fewer channel names ("" for a channel
        not used, "-" for one with an empty name); removeBus takes it away. */
    void setBus (int deviceIndex, int busIndex, const std::string& rawName, const juce::StringArray& channels = {})
    {
        char name[32] = {};
        std::memcpy (name, rawName.data(), std::min<size_t> (32, rawName.size()));
        std::string list;

        for (auto& c : channels)
            list += c.toStdString() + '\0';

        list += '\0';
        setBusRaw (deviceIndex, busIndex, name, list.data(), channels.size());
    }

    void removeBus (int deviceIndex, int busIndex)      { setBusRaw (deviceIndex, busIndex, nullptr, nullptr, 0); }
    void setNoteName (int note, const char* name)       { setNoteNameRaw (note, name); }

    const fervaline_engine::ReWireRecords::DriveInput& getLastDriveInput() const
    {
        return *static_cast<const fervaline_engine::ReWireRecords::DriveInput*> (getLastDriveInputRaw());
    }

    /** The MIDI and other events the last drive carried. */
    std::vector<fervaline_engine::ReWireRecords::Event> getLastDriveEvents() const
    {
        int count = 0;
        auto* first = static_cast<const fervaline_engine::ReWireRecords::Event*> (getLastDriveEventsRaw (&count));
        return { first, first + count };
    }

    void queueOutputEvent (const fervaline_engine::ReWireRecords::Event& e)    { queueOutputEventRaw (&e); }

    /** The entry points called so far, "Open GetDeviceCount ..." */
    juce::String getCalls() const   { return juce::String (getCallsRaw()).trim(); }

    void (*reset)() = nullptr;
    void (*setOpenCode) (int) = nullptr;
    void (*setCloseRefusals) (int) = nullptr;
    void (*setProgramHolds) (int index, int holds) = nullptr;
    void (*setAudioInfoCode) (int) = nullptr;
    void (*setLaunchCode) (int) = nullptr;
    void (*setSilentChannel) (int) = nullptr;
    const int32_t* (*getAudioInfo)() = nullptr;      // size, sample rate, largest block
    int (*getDriveCount)() = nullptr;

private:
    juce::DynamicLibrary library;
    void (*addDeviceRaw) (const char*, const char*) = nullptr;
    const char* (*getCallsRaw)() = nullptr;
    const void* (*getLastDriveInputRaw)() = nullptr;
    const void* (*getLastDriveEventsRaw) (int*) = nullptr;
    void (*queueOutputEventRaw) (const void*) = nullptr;
    void (*setBusRaw) (int, int, const char*, const char*, int) = nullptr;
    void (*setNoteNameRaw) (int, const char*) = nullptr;
};

} // namespace fervaline_test
