/*
 * Holds the single RexSystem, which loads the REX library while being constructed, and translates
 * result codes into log lines. Two locks are in play: instanceMutex guards creating and dropping
 * the instance, while the instance's own lock covers library calls and the unloading. A failed
 * load leaves an instance without a library, so getInstance does not try again.
 */
#include "fervaline_RexSystem.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <mutex>
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    std::mutex instanceMutex;
    std::unique_ptr<RexSystem> instance;
}

RexSystem& RexSystem::getInstance()
{
    // Held through the construction, so a second thread waits for the load to finish instead of
    // starting another.
    const std::lock_guard<std::mutex> guard (instanceMutex);

    if (instance == nullptr)
        instance.reset (new RexSystem());

    return *instance;
}

void RexSystem::resetForTests()
{
    // References handed out by getInstance dangle after this, so no decoding may be running.
    const std::lock_guard<std::mutex> guard (instanceMutex);
    instance.reset();
}

RexSystem::RexSystem()
{
    auto path = GlobalFunctions::getSettingValue (SettingKeys::rexLibrary).toString();
    int code = RexLibrary::notFound;
    // An empty or relative setting becomes an empty File, for which load answers notFound (103).
    auto loaded = RexLibrary::load (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(), code);

    // The result is logged here, once per process: every REX file is unreadable without it.
    if (checkError (code))
        library = std::move (loaded);
}

RexSystem::~RexSystem()
{
    // Waits for library calls in progress before the library is closed and unloaded.
    const juce::ScopedLock sl (lock);
    library.reset();
}

//==============================================================================
juce::String RexSystem::getResultName (int code)
{
    // Names more codes than RexLibrary::ResultCode lists, such as 206, since the library's own
    // answers pass through here as well.
    switch (code)
    {
        case 1:   return "No error";
        case 2:   return "Operation aborted by user";
        case 3:   return "No creator info available";
        case 100: return "Not enough memory for the DLL";
        case 101: return "Unable to load the DLL";
        case 102: return "DLL is too old";
        case 103: return "DLL wasn't found";
        case 104: return "API is too old";
        case 105: return "Out of memory";
        case 106: return "File is corrupt";
        case 107: return "REX2 file is too new";
        case 108: return "File has a zero length for the loop";
        case 109: return "OS version is not supported";
        case 200: return "DLL not loaded";
        case 201: return "DLL is already loaded";
        case 202: return "Invalid handle";
        case 203: return "Invalid size";
        case 204: return "Invalid argument";
        case 205: return "Invalid slice";
        case 206: return "Invalid sample rate";
        case 207: return "Buffer too small";
        case 208: return "Is being previewed";
        case 209: return "Not being previewed";
        case 210: return "Invalid tempo";
        default:  return "Undefined";
    }
}

bool RexSystem::checkError (int code)
{
    if (code == RexLibrary::noError)
        return true;

    // Code 206, for example, gives "REX (Code 206): Invalid sample rate".
    logError ("REX (Code " + juce::String (code) + "): " + getResultName (code));
    return false;
}

} // namespace fervaline_engine
