/*
 * Keeps the single ReWire system of a run: the constructor loads and opens the library and lists
 * its devices, and a device object is made when first asked for by name. A timer lets the library
 * idle while it is open. Shutting down goes the other way, from the devices' programs to the
 * devices, the library and last the instance, and a refusal on the way keeps the system alive for
 * another try. The instance pointer and its flags are shared behind one mutex, which must not be
 * held while a system is constructed or destroyed.
 */
#include "fervaline_ReWireSystem.h"
#include "../../utilities/fervaline_DeadMansPedal.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <mutex>

namespace fervaline_engine
{

namespace
{
    // Guards the pointer and both flags below. It is not recursive, and the system's destructor
    // locks it as well.
    std::mutex instanceMutex;
    ReWireSystem* instance = nullptr;
    // The second flag outlasts the instance: once a system has been made and deleted, getInstance
    // gives null instead of opening the library again. Only resetForTests clears it.
    bool beingCreated = false, createdThisRun = false;
}

ReWireSystem* ReWireSystem::getInstance()
{
    {
        const std::lock_guard<std::mutex> guard (instanceMutex);

        // A call that arrives while the constructor is still running, from another thread or from
        // a library callback, gets null here instead of making a second system.
        if (instance != nullptr || beingCreated || createdThisRun)
            return instance;

        beingCreated = true;
    }

    // Made outside the lock: opening calls into the library, which may call back or take long.
    auto* created = new ReWireSystem();

    // Pointer and flags change under one lock, so no other caller can see the creation finished
    // without also seeing its result.
    const std::lock_guard<std::mutex> guard (instanceMutex);
    instance = created;
    beingCreated = false;
    createdThisRun = true;
    return instance;
}

ReWireSystem* ReWireSystem::getInstanceWithoutCreating() noexcept
{
    const std::lock_guard<std::mutex> guard (instanceMutex);
    return instance;
}

void ReWireSystem::resetForTests()
{
    // Declared outside the inner block so that the system is deleted after the guard has gone; its
    // destructor takes the same mutex and would otherwise deadlock.
    std::unique_ptr<ReWireSystem> old;

    {
        const std::lock_guard<std::mutex> guard (instanceMutex);
        old.reset (instance);
        instance = nullptr;
        createdThisRun = false;
    }
}

//==============================================================================
ReWireSystem::ReWireSystem()
{
    juce::Logger::writeToLog ("Initialising ReWire...");

    const auto path = GlobalFunctions::getSettingValue (SettingKeys::reWireLibrary).toString();
    int code = ReWireLibrary::notFound;
    library = ReWireLibrary::load (path, code);

    if (library == nullptr)
    {
        // No library named is this platform's normal state, not an error.
        if (path.isEmpty())
        {
            lastError = getErrorText (code);
            juce::Logger::writeToLog ("ReWire: " + lastError);
            return;
        }

        failed (code);
        return;
    }

    auto record = ReWireRecords::make<ReWireRecords::Open>();
    record.value12 = 12;
    record.sampleRate = 44100;
    record.value6400 = 6400;

    if (code = library->open (ReWireLibrary::version, &record); code != 1)
    {
        // From here on the library pointer is null while the system object lives on, so code that
        // uses the library has to test the open flag first.
        library.reset();
        failed (code);
        return;
    }

    open = true;
    // A failed count is logged but does not undo the opening: the system stays open with an empty
    // device list.
    int32_t count = 0;

    if (code = library->getDeviceCount (&count); code != 1)
    {
        logError (code);
        count = 0;
    }

    for (int32_t i = 0; i < count; ++i)
    {
        auto info = ReWireRecords::make<ReWireRecords::DeviceInfo>();

        if (code = library->getDeviceInfo (i, &info); code != 1)
        {
            logError (code);
            continue;
        }

        deviceNames.add (ReWireRecords::readText (info.name, sizeof (info.name)));
        // The null slot keeps this array as long as the name list, so that one index serves both.
        devices.add (nullptr);
    }

    // Without devices there is nothing to idle for, and the timer is not started.
    if (count > 0)
        startTimer (100);

    library->idle();
}

ReWireSystem::~ReWireSystem()
{
    stopTimer();
    closeSystem();
    devices.clear();

    const std::lock_guard<std::mutex> guard (instanceMutex);

    // The pointer is already null when closeAndDeleteInstance or resetForTests does the deleting.
    // The test matters when JUCE deletes the object itself at shut-down.
    if (instance == this)
        instance = nullptr;
}

// The text stays until another failure replaces it, since success does not clear it;
// getUnavailableReason shows it to the user.
void ReWireSystem::failed (int code)
{
    lastError = getErrorText (code);
    logError (code);
}

//==============================================================================
ReWireDevice* ReWireSystem::openDevice (const juce::String& name, juce::String& error)
{
    // The list is the library's, so its index is the library's device index.
    const auto index = open ? deviceNames.indexOf (name) : -1;

    if (index >= 0)
    {
        // Users of the same name share one device object. The count is raised for each successful
        // request, so two plug-ins naming one device give two users.
        if (auto* existing = devices[index])
        {
            existing->addUser();
            return existing;
        }

        // The inner block ends the pedal as soon as the device is made, so a later crash is not
        // blamed on the device's initialisation.
        ReWireDevice* created = nullptr;

        {
            ScopedDeadMansPedal pedal ("The ReWire device \"" + name + "\" crashed while being initialised.\n\n"
                                       "You may want to remove this device or disable ReWire (in Fervaline's settings panel).");
            created = createDevice (index, name, error);
        }

        if (created != nullptr)
        {
            devices.set (index, created);
            created->addUser();
            return created;
        }
    }

    // A text set by createDevice is kept. The caller should pass in an empty string, because an
    // old text would also be kept and hide the unknown name.
    if (error.isEmpty())
        error = TRANS ("Unknown device");

    return nullptr;
}

ReWireDevice* ReWireSystem::createDevice (int index, const juce::String& name, juce::String& error)
{
    ReWireLibrary::Handle handle = 0;

    if (auto code = library->openDevice (index, &handle); code != 1)
    {
        logError (code);
        error = getErrorText (code);
        return nullptr;
    }

    // The caller becomes the owner by storing the pointer in the devices array.
    return new ReWireDevice (*library, handle, name, index);
}

bool ReWireSystem::tryToCloseAllOpenDevices()
{
    // A system that never opened, or has closed already, has nothing to refuse, so
    // closeAndDeleteInstance may go on to delete it.
    if (! open)
        return true;

    bool allClosed = true, anyDevice = false;

    for (auto* device : devices)
    {
        if (device == nullptr)
            continue;

        anyDevice = true;

        // The program is told to quit before its device is asked to close, and the idle call gives
        // the library a chance to act on that first.
        if (device->isPanelAppLaunched())
        {
            device->quitPanelApp();
            library->idle();
        }

        // After the first refusal the rest only get their programs quit.
        if (allClosed)
            allClosed = device->closeIfPossible();
    }

    juce::Logger::writeToLog ("ReWire - closing system");

    // The library is asked to close only if every device agreed. A device that closed in an
    // earlier round is visited again in the next.
    if (allClosed && closeSystem())
        return true;

    // Give the programs a moment to let go before the caller asks again.
    if (anyDevice && open)
    {
        // Twenty rounds of 10 ms block the calling thread for at least 200 ms. Nothing is tried
        // again here: the result is false even if the programs let go meanwhile.
        for (int i = 0; i < 20; ++i)
        {
            library->idle();
            juce::Thread::sleep (10);
        }
    }

    juce::Logger::writeToLog ("ReWire - done");
    return false;
}

bool ReWireSystem::closeSystem()
{
    if (! open)
        return false;

    bool ok = false;

    // Both answers count: a code other than 1, or a code of 1 with the flag left false, is a
    // refusal. Neither changes the last error, unlike a close that was allowed and then failed.
    if (library->isCloseOK (&ok) != 1 || ! ok)
        return false;

    if (auto code = library->close(); code != 1)
    {
        failed (code);
        return false;
    }

    // Clearing the flag stops further idle calls, but the shared object stays loaded until this
    // system is destroyed.
    open = false;
    stopTimer();
    return true;
}

void ReWireSystem::timerCallback()
{
    if (open)
        library->idle();
}

//==============================================================================
juce::String ReWireSystem::getErrorText (int code)
{
    // Codes 9, 100 and 101 can also come from ReWireLibrary::load, so its constants and these
    // cases must stay in step. The texts are left untranslated here for the log;
    // getUnavailableReason translates them for display.
    switch (code)
    {
        case 1:   return "No Error";
        case 2:   return "Not enough memory for ReWire DLL";
        case 3:   return "Invalid Parameter";
        case 4:   return "Device already open";
        case 5:   return "Unable to open device";
        case 6:   return "ReWire already open";
        case 7:   return "ReWire in use by another application";
        case 8:   return "Out of memory";
        case 9:   return "Unable to load ReWire DLL";
        case 100: return "ReWire DLL not found";
        case 101: return "ReWire DLL too old";
        case 105: return "Already exists";
        case 106: return "Not found";
        case 107: return "Busy";
        case 108: return "Buffer full";
        case 110: return "Port not connected";
        case 111: return "Port connected";
        case 112: return "Port stale";
        case 113: return "Read error";
        case 114: return "No more messages";
        case 115: return "Access Denied";
        case 200: return "ReWire not open";
        case 202: return "Device not open";
        case 204: return "Audio info invalid";
        case 206: return "Invalid Signature";
        case 666: return "Undefined error";
        default:  return "Unknown error";
    }
}

void ReWireSystem::logError (int code)
{
    if (code != 1)
        fervaline_engine::logError (getErrorText (code));
}

bool ReWireSystem::closeAndDeleteInstance()
{
    auto* system = getInstanceWithoutCreating();

    if (system == nullptr)
        return true;

    if (! system->tryToCloseAllOpenDevices())
        return false;

    {
        // The pointer is cleared first so that nobody can fetch a system that is being deleted,
        // and the lock is released before the delete because the destructor needs it.
        const std::lock_guard<std::mutex> guard (instanceMutex);
        instance = nullptr;
    }

    delete system;
    return true;
}

juce::String ReWireSystem::getUnavailableReason()
{
    // The order decides which reason wins: an existing system answers with its own last error, and
    // the setting is looked at only when there is no system.
    auto* system = getInstanceWithoutCreating();

    if (system != nullptr && system->isOpen())
        return {};

    if (system != nullptr)
        return TRANS (system->getLastError());

    if (! static_cast<bool> (GlobalFunctions::getSettingValue (SettingKeys::reWireEnabled)))
        return TRANS ("ReWire is disabled");

    return TRANS ("ReWire has not been started");
}

} // namespace fervaline_engine
