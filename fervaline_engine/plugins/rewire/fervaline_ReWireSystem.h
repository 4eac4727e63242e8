#pragma once

#include "fervaline_ReWireDevice.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The host side of ReWire: opens the ReWire library once per run, lists its devices and opens
    a device the first time a ReWire plug-in asks for it by name. The library is loaded only
    from the engine setting "reWireLibrary" (see ReWireLibrary); without one, opening fails with
    "ReWire DLL not found" and the system stays in being, not open, with that as its last error.

    Created at most once per run; closed and deleted at shut-down, where closing can be refused
    while another program still holds a device.

    Message thread, apart from getInstance.
*/
class ReWireSystem  : private juce::Timer,
                      public juce::DeletedAtShutdown
{
public:
    /** The instance, created on the first call; null while one is being created or after the
        run's one was deleted. */
    static ReWireSystem* getInstance();

    /** The instance when there is one; never creates. */
    static ReWireSystem* getInstanceWithoutCreating() noexcept;

    ~ReWireSystem() override;

    //==============================================================================
    /** The device of that name with its user count raised, or null with error set (to
        "Unknown device" when nothing else said why). */
    ReWireDevice* openDevice (const juce::String& name, juce::String& error);

    bool isOpen() const noexcept                                { return open; }
    const juce::StringArray& getDeviceNames() const noexcept    { return deviceNames; }
    const juce::String& getLastError() const noexcept           { return lastError; }
    ReWireLibrary* getLibrary() const noexcept                  { return library.get(); }

    /** Quits the devices' programs and closes the devices and the library; false (after a
        200 ms idle loop) while one refuses. */
    bool tryToCloseAllOpenDevices();

    /** Closes the library when it allows; false while it refuses or is not open. */
    bool closeSystem();

    //==============================================================================
    /** The library's text for the code. */
    static juce::String getErrorText (int code);

    /** Logs "*** ERROR: " and the code's text, unless the code is 1. */
    static void logError (int code);

    /** Shut-down: with no system true; else true once every device and the library closed and
        the system is deleted, false (the system kept) while one refuses. */
    static bool closeAndDeleteInstance();

    /** Why no open system is there (empty while one is): the setting is off, it was never
        started, or its last error. */
    static juce::String getUnavailableReason();

    /** Deletes the instance and lets the next getInstance create one again. */
    static void resetForTests();

private:
    ReWireSystem();

    ReWireDevice* createDevice (int index, const juce::String& name, juce::String& error);
    void timerCallback() override;
    void failed (int code);

    std::unique_ptr<ReWireLibrary> library;
    juce::StringArray deviceNames;
    juce::OwnedArray<ReWireDevice> devices;     // parallel to the names, null until opened
    juce::String lastError;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (ReWireSystem)
};

} // namespace fervaline_engine
