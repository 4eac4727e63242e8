#include "fervaline_ReWireSystem.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

namespace
{
    ReWireSystem::LibraryLoader& getLoader()
    {
        static ReWireSystem::LibraryLoader loader;
        return loader;
    }

    std::unique_ptr<ReWireSystem>& getSystem()
    {
        static std::unique_ptr<ReWireSystem> system;
        return system;
    }

    /** The failure of the last start-up; empty before one ran. */
    juce::String& getStartFailure()
    {
        static juce::String failure;
        return failure;
    }

    /** The platform has no ReWire library. */
    std::unique_ptr<ReWireSystem::Library> loadPlatformLibrary (int& errorCode)
    {
        errorCode = ReWireSystem::libraryNotFound;
        return {};
    }
}

ReWireSystem::ReWireSystem (std::unique_ptr<Library> lib)
    : library (std::move (lib))
{
}

ReWireSystem::~ReWireSystem()
{
    if (open && library != nullptr)
        library->close();
}

void ReWireSystem::setLibraryLoader (LibraryLoader newLoader)
{
    getLoader() = std::move (newLoader);
}

void ReWireSystem::initialiseReWireSystem()
{
    if (getSystem() != nullptr || ! static_cast<bool> (GlobalFunctions::getSettingValue (SettingKeys::reWireEnabled)))
        return;

    int errorCode = 0;
    auto library = getLoader() != nullptr ? getLoader() (errorCode) : loadPlatformLibrary (errorCode);

    if (library == nullptr)
    {
        getStartFailure() = errorCode == libraryNotFound ? juce::String ("no ReWire library found")
                                                         : "the library could not be loaded (" + juce::String (errorCode) + ")";
        juce::Logger::writeToLog ("ReWire: " + getStartFailure());
        return;
    }

    if (auto result = library->open(); result != 1)
    {
        getStartFailure() = "the library did not open (" + juce::String (result) + ")";
        logError ("ReWire: " + getStartFailure());
        return;
    }

    getStartFailure() = {};

    getSystem().reset (new ReWireSystem (std::move (library)));
    getSystem()->open = true;
}

bool ReWireSystem::tryToCloseAllDanglingDevices()
{
    auto& system = getSystem();

    if (system == nullptr)
        return true;

    if (! system->library->isCloseOK())
        return false;

    if (system->library->close() != 1)
        logError ("ReWire: the library did not close cleanly");

    system->open = false;
    system = nullptr;
    return true;
}

ReWireSystem* ReWireSystem::getInstanceWithoutCreating() noexcept
{
    return getSystem().get();
}

juce::String ReWireSystem::getUnavailableReason()
{
    if (getSystem() != nullptr)
        return {};

    if (! static_cast<bool> (GlobalFunctions::getSettingValue (SettingKeys::reWireEnabled)))
        return TRANS ("ReWire is disabled");

    return getStartFailure().isNotEmpty() ? TRANS (getStartFailure()) : TRANS ("ReWire has not been started");
}

} // namespace fervaline_engine
