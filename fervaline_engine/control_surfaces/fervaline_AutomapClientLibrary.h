#pragma once

#include "fervaline_AutomapInterface.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace fervaline_engine
{

//==============================================================================
/** GUID text and the client's text answers. */
namespace AutomapText
{
    /** "{8-4-4-4-12}" in upper-case hex, 38 characters. */
    juce::String toString (const Automap::Guid&);

    /** The all-zero GUID for a text that is not 38 characters of that form. */
    Automap::Guid parseGuid (const juce::String&);
    Automap::Guid createRandomGuid();
    bool areEqual (const Automap::Guid&, const Automap::Guid&) noexcept;

    /** Writes the text as UTF-8 into a 32-byte buffer, cut before the first code point that
        would not fit with its terminator; a null buffer gets nothing. */
    void write (char* buffer, const juce::String& text) noexcept;
}

//==============================================================================
/**
    The mapping server's client library, loaded from the path in the engine setting
    "automapClientLibrary". The path is the user's own configuration, so it is trusted as far as
    it is an absolute path to an existing regular file; the loaded path is logged. No such
    library exists for this platform: tests load the fake one the project builds.

    Owned by the Automap surface; message thread.
*/
class AutomapClientLibrary
{
public:
    ~AutomapClientLibrary();

    /** The only interface version accepted. */
    static constexpr int interfaceVersion = 10;

    enum Error
    {
        none            = 0,
        versionTooOld   = 1,    // no "DLLGetVersion", or below 10
        versionTooNew   = 2,
        cannotLoad      = 3,    // no usable path, or the file does not load
        cannotCreate    = 4     // no "DLLCreate", or it made nothing
    };

    /** Loads the library at the path; null with the reason when it cannot be used. */
    static std::unique_ptr<AutomapClientLibrary> open (const juce::String& path, int& error);

    /** The path the setting names. */
    static juce::String getPathFromSettings();

    /** A new connection for the client, or null with cannotCreate. */
    Automap::Connection* createConnection (Automap::Client&, int& error);

    /** Releases a connection this library made (null is ignored). */
    void destroyConnection (Automap::Connection*);

private:
    AutomapClientLibrary() = default;

    juce::DynamicLibrary library;
    Automap::CreateFunction createFunction = nullptr;
    Automap::DestroyFunction destroyFunction = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomapClientLibrary)
};

} // namespace fervaline_engine
