#include "fervaline_PropsFileHolder.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_GlobalFunctions.h"

namespace fervaline_engine::GlobalFunctions
{

namespace
{
    // The toolkit's tags of its two binary layouts ("PROP" and "CPRP", little-endian ints).
    constexpr int binaryMagic     = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
    constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

    juce::PropertiesFile::Options getOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Fervaline";
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        options.millisecondsBeforeSaving = PropsFileHolder::millisecondsBeforeSaving;
        options.ignoreCaseOfKeyNames = false;
        options.commonToAllUsers = false;
        options.processLock = nullptr;
        options.doNotSave = ApplicationServices::get().isChildProcessOrSecondInstance();
        return options;
    }

    int readMagic (const juce::MemoryBlock& contents)
    {
        return contents.getSize() >= 4 ? (int) juce::ByteOrder::littleEndianInt (contents.getData()) : 0;
    }
}

//==============================================================================
PropsFileHolder::PropsFileHolder()
{
    FERVALINE_CRASH_TRACER

    auto file = getAppDataFolder().getChildFile (settingsFileName);
    juce::MemoryBlock contents;
    bool readable = true;

    if (file.existsAsFile())
        readable = file.loadFileAsData (contents)
                    && (readMagic (contents) == compressedMagic || isWellFormedBinaryFile (contents));

    propertiesFile = std::make_unique<juce::PropertiesFile> (file, getOptions());

    if (! readable || ! propertiesFile->isValidFile())
    {
        damagedWhenOpened = true;
        juce::Logger::writeToLog ("*** ERROR: The settings file could not be read, so defaults are used: "
                                    + file.getFullPathName());

        // Clearing the array directly marks nothing as changed, so the damaged file stays on
        // disk until a real change is saved.
        propertiesFile->getAllProperties().clear();
    }
}

PropsFileHolder::~PropsFileHolder()
{
    FERVALINE_CRASH_TRACER

    propertiesFile = nullptr;   // writes pending changes, unless this process must not save
    clearSingletonInstance();
}

bool PropsFileHolder::isWellFormedBinaryFile (const juce::MemoryBlock& contents)
{
    auto size = contents.getSize();

    if (size < 8 || readMagic (contents) != binaryMagic)
        return false;

    auto* bytes = static_cast<const char*> (contents.getData());
    auto numValues = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (numValues < 0)
        return false;

    size_t pos = 8;

    // Each key and value is UTF-8 text ended by a zero byte; a key is never empty.
    auto readString = [&] (bool mustNotBeEmpty)
    {
        auto start = pos;

        while (pos < size && bytes[pos] != 0)
            ++pos;

        if (pos >= size || (mustNotBeEmpty && pos == start))
            return false;

        ++pos;
        return true;
    };

    for (int i = 0; i < numValues; ++i)
        if (! readString (true) || ! readString (false))
            return false;

    return pos == size;
}

} // namespace fervaline_engine::GlobalFunctions
