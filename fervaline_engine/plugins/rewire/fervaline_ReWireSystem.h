#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The host side of ReWire: opens the ReWire library once per run and closes it again at
    shut-down. No ReWire library exists on this platform, so the loader finds none ("library not
    found") unless a test installs a library of its own; the devices join when a ReWire plug-in
    can ask for one.

    Closing can be refused while another application still uses a device: the application then
    asks the user whether to try again.

    Message thread.
*/
class ReWireSystem
{
public:
    /** What the system asks of the ReWire library. */
    struct Library
    {
        virtual ~Library() = default;

        /** 1 when the library is open, else the library's error code. */
        virtual int open() = 0;

        /** False while a device is still in use elsewhere. */
        virtual bool isCloseOK() = 0;

        /** 1 when closed. */
        virtual int close() = 0;
    };

    /** The library's error code for "no library installed". */
    static constexpr int libraryNotFound = 100;

    /** Finds and loads the library, or sets the error code and returns null. */
    using LibraryLoader = std::function<std::unique_ptr<Library> (int& errorCode)>;

    /** Replaces the platform's loader (which finds none); null puts it back. */
    static void setLibraryLoader (LibraryLoader);

    /** Start-up: when "ReWireEnabled" is set, loads and opens the library; a library that is
        missing or fails to open is logged and the system stays closed. */
    static void initialiseReWireSystem();

    /** Shut-down: true when there is no open system or it closed (and is gone); false while
        the library refuses, and the system stays. */
    static bool tryToCloseAllDanglingDevices();

    /** The open system, or null. */
    static ReWireSystem* getInstanceWithoutCreating() noexcept;

    /** Why no system is open (empty while one is): the setting is off, no library was found,
        or the library failed to load or open. */
    static juce::String getUnavailableReason();

    ~ReWireSystem();

private:
    explicit ReWireSystem (std::unique_ptr<Library>);

    std::unique_ptr<Library> library;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (ReWireSystem)
};

} // namespace fervaline_engine
