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
        juce::Logger::writeToLog (errorCode == libraryNotFound ? juce::String ("ReWire: no ReWire library found")
                                                               : "ReWire: the library could not be loaded (" + juce::String (errorCode) + ")");
        return;
    }

    if (auto result = library->open(); result != 1)
    {
        logError ("ReWire: the library did not open (" + juce::String (result) + ")");
        return;
    }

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

} // namespace fervaline_engine
