/*
 * Checks a path, opens the shared object there and fills a table of function pointers by exported
 * name. A load gives back either a complete table or null with a code for the step that stopped
 * it. The file check comes before the opening because opening a shared object already runs its
 * initialisers in this process. The text reader serves the fixed-size name fields in the library's
 * records.
 */
#include "fervaline_ReWireLibrary.h"

#include <sys/stat.h>

namespace fervaline_engine
{

juce::String ReWireRecords::readText (const char* field, size_t fieldSize)
{
    size_t length = 0;

    // The bound is tested before the byte is read, so a 32-byte name that fills its field without
    // a zero gives all 32 bytes and no read past the end.
    while (length < fieldSize && field[length] != 0)
        ++length;

    if (juce::CharPointer_UTF8::isValidString (field, (int) length))
        return juce::String::fromUTF8 (field, (int) length);

    // Latin-1 codes equal the first 256 Unicode code points, so each byte is one character: 0xE9
    // becomes U+00E9. The cast to uint8_t keeps bytes above 127 from turning negative where char
    // is signed.
    juce::String latin1;

    for (size_t i = 0; i < length; ++i)
        latin1 += juce::String::charToString ((juce::juce_wchar) (uint8_t) field[i]);

    return latin1;
}

//==============================================================================
namespace
{
    /** Only a regular file at an absolute path that no one but its owner (and group) may change:
        the library runs inside this process. */
    bool isTrustedLibraryFile (const juce::String& path)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return false;

        // stat follows symbolic links, so a link is judged by the type and mode of the file it
        // leads to.
        struct stat info {};

        if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        // Mode 0775 passes and 0777 does not; group write is accepted.
        return (info.st_mode & S_IWOTH) == 0;
    }

    // The pointer type comes from the table's member, and nothing checks that the exported
    // function really has that signature. A changed signature must be changed in the header too.
    template <typename Function>
    bool resolve (juce::DynamicLibrary& library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function> (library.getFunction (name));
        return function != nullptr;
    }
}

ReWireLibrary::~ReWireLibrary()
{
    // Once this has run the function pointers lead nowhere, so whoever uses the table must have
    // made its last call before.
    library.close();
}

std::unique_ptr<ReWireLibrary> ReWireLibrary::load (const juce::String& path, int& resultCode)
{
    if (! isTrustedLibraryFile (path))
    {
        if (path.isNotEmpty())
            juce::Logger::writeToLog ("ReWire: not loading the library \"" + path
                                       + "\": it must be an absolute path to a regular file that others cannot write");

        resultCode = notFound;
        return {};
    }

    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<ReWireLibrary> lib (new ReWireLibrary());

    if (! lib->library.open (path))
    {
        resultCode = unableToLoad;
        return {};
    }

    auto& l = lib->library;
    // The chain stops at the first missing name, leaving the later pointers null. Such a partial
    // table never leaves this method: returning null destroys it and closes the library.
    const bool complete = resolve (l, "RWM2OpenImp", lib->open)
                       && resolve (l, "RWM2IsCloseOKImp", lib->isCloseOK)
                       && resolve (l, "RWM2CloseImp", lib->close)
                       && resolve (l, "RWM2GetDeviceCountImp", lib->getDeviceCount)
                       && resolve (l, "RWM2GetDeviceInfoImp", lib->getDeviceInfo)
                       && resolve (l, "RWM2GetDeviceInfoByHandleImp", lib->getDeviceInfoByHandle)
                       && resolve (l, "RWM2OpenDeviceImp", lib->openDevice)
                       && resolve (l, "RWM2IsCloseDeviceOKImp", lib->isCloseDeviceOK)
                       && resolve (l, "RWM2CloseDeviceImp", lib->closeDevice)
                       && resolve (l, "RWM2DriveAudioImp", lib->driveAudio)
                       && resolve (l, "RWM2IdleImp", lib->idle)
                       && resolve (l, "RWM2LaunchPanelAppImp", lib->launchPanelApp)
                       && resolve (l, "RWM2IsPanelAppLaunchedImp", lib->isPanelAppLaunched)
                       && resolve (l, "RWM2QuitPanelAppImp", lib->quitPanelApp)
                       && resolve (l, "RWM2GetEventInfoImp", lib->getEventInfo)
                       && resolve (l, "RWM2GetEventBusInfoImp", lib->getEventBusInfo)
                       && resolve (l, "RWM2GetEventChannelInfoImp", lib->getEventChannelInfo)
                       && resolve (l, "RWM2GetControllerInfoImp", lib->getControllerInfo)
                       && resolve (l, "RWM2GetNoteInfoImp", lib->getNoteInfo)
                       && resolve (l, "RWM2SetAudioInfoImp", lib->setAudioInfo);

    if (! complete)
    {
        resultCode = tooOld;
        return {};
    }

    resultCode = noError;
    return lib;
}

} // namespace fervaline_engine
