#include "fervaline_PropsFileHolder.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_GlobalFunctions.h"
#include "fervaline_OutsideText.h"
#include "../model/edit/fervaline_EditFileWriter.h"

#include <map>

#include <cstdio>
#include <sys/stat.h>
#include "fervaline_ErrorLog.h"

namespace fervaline_engine::GlobalFunctions
{

namespace
{
    // The toolkit's tags of its two binary layouts ("PROP" and "CPRP", little-endian ints).
    constexpr int binaryMagic     = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
    constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

    /** The owner's write permission bit: root may write anything, so access() would not tell. */
    bool isMarkedReadOnly (const juce::File& file)
    {
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
    }

    juce::PropertiesFile::Options getOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Fervaline";
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        // The toolkit never writes: the holder does, and reports a failure (see save).
        options.millisecondsBeforeSaving = -1;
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

    /** The file's bytes in the plain binary layout: a compressed file is inflated (its zlib stream
        follows the tag), as far as the size limit. False for a file larger than the limit, or one
        that would inflate past it (a few kilobytes can claim gigabytes), or a broken stream. */
    bool loadAsPlainLayout (const juce::File& file, juce::MemoryBlock& contents)
    {
        if (file.getSize() > PropsFileHolder::maxFileBytes || ! file.loadFileAsData (contents))
            return false;

        if (readMagic (contents) != compressedMagic)
            return true;

        juce::MemoryInputStream compressed (static_cast<const char*> (contents.getData()) + 4, contents.getSize() - 4, false);
        juce::GZIPDecompressorInputStream inflater (compressed);
        juce::MemoryOutputStream plain;
        plain.writeInt (binaryMagic);

        juce::HeapBlock<char> block (65536);

        for (;;)
        {
            auto numRead = inflater.read (block, 65536);

            if (numRead <= 0)
                break;

            if ((juce::int64) plain.getDataSize() + numRead > PropsFileHolder::maxFileBytes)
                return false;

            plain.write (block, (size_t) numRead);
        }

        contents = plain.getMemoryBlock();
        return true;
    }
}

//==============================================================================
PropsFileHolder::PropsFileHolder()
{
    FERVALINE_CRASH_TRACER

    file = getAppDataFolder().getChildFile (settingsFileName);
    juce::MemoryBlock contents;
    bool readable = true;

    if (file.existsAsFile())
        readable = loadAsPlainLayout (file, contents) && isWellFormedBinaryFile (contents);

    auto options = getOptions();

    if (file.existsAsFile() && isMarkedReadOnly (file) && ! options.doNotSave)
    {
        logError ("The settings file is read-only, so changes will not be saved: "
                    + file.getFullPathName());
        options.doNotSave = true;
    }

    mayWrite = ! options.doNotSave;
    options.doNotSave = true;

    // The toolkit reads the file in its constructor, searching every key read so far for each
    // new one: a refused file must not reach it. It steps aside for that moment and comes back
    // (the next start puts it back should this process die in between).
    auto aside = file.getSiblingFile ("." + file.getFileName() + ".refused");

    if (mayWrite && aside.existsAsFile() && ! file.exists())
        ::rename (aside.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());

    // A process that never saves opens a refused file as no file at all: it must not move the
    // file the saving process may be replacing.
    if (! readable && ! mayWrite)
    {
        propertiesFile = std::make_unique<juce::PropertiesFile> (file.getNonexistentSibling(), options);
        damagedWhenOpened = true;
        logError ("The settings file could not be read, so defaults are used: "
                    + file.getFullPathName());
        return;
    }

    const bool stepAside = ! readable && file.existsAsFile()
                            && ::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;

    propertiesFile = std::make_unique<juce::PropertiesFile> (file, options);

    if (stepAside)
        ::rename (aside.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());

    if (! readable || ! propertiesFile->isValidFile())
    {
        damagedWhenOpened = true;
        logError ("The settings file could not be read, so defaults are used: "
                    + file.getFullPathName());

        // Clearing the array directly marks nothing as changed, so the damaged file stays on
        // disk until a real change is saved.
        propertiesFile->getAllProperties().clear();
    }
    else
    {
        // The toolkit decodes broken UTF-8 into other text than the bytes held; the values are
        // taken again from the bytes, checked, without marking anything changed.
        juce::StringPairArray checked (false);

        if (readBinaryFile (contents, checked))
            propertiesFile->getAllProperties() = checked;
    }

    propertiesFile->addChangeListener (this);
}

PropsFileHolder::~PropsFileHolder()
{
    FERVALINE_CRASH_TRACER

    stopCountdown();
    propertiesFile->removeChangeListener (this);
    saveIfNeeded();             // pending changes, unless this process must not save
    propertiesFile = nullptr;
    clearSingletonInstance();
}

bool PropsFileHolder::saveIfNeeded()
{
    if (! mayWrite)
        return false;

    return ! propertiesFile->needsToBeSaved() || save();
}

bool PropsFileHolder::save()
{
    FERVALINE_CRASH_TRACER
    stopCountdown();
    const juce::ScopedLock saving (saveLock);

    // The toolkit's binary layout, read back by the toolkit at the next start.
    juce::MemoryOutputStream bytes;

    {
        const juce::ScopedLock sl (propertiesFile->getLock());
        auto& all = propertiesFile->getAllProperties();

        bytes.writeInt (binaryMagic);
        bytes.writeInt (all.size());

        for (int i = 0; i < all.size(); ++i)
        {
            bytes.writeString (all.getAllKeys()[i]);
            bytes.writeString (all.getAllValues()[i]);
        }

        // Changes made from here on are written by the next save.
        propertiesFile->setNeedsToBeSaved (false);
    }

    file.getParentDirectory().createDirectory();

    // The next start would refuse a larger file.
    auto written = (juce::int64) bytes.getDataSize() > maxFileBytes
                     ? juce::Result::fail ("the settings would take more than " + juce::String (maxFileBytes / (1024 * 1024))
                                             + " MB: " + file.getFullPathName())
                     : EditFileWriter::writeAtomically (file, bytes.getData(), bytes.getDataSize());

    if (written.wasOk())
    {
        if (failureShown)
            juce::Logger::writeToLog ("The settings file was saved again: " + file.getFullPathName());

        failureShown = false;
        return true;
    }

    propertiesFile->setNeedsToBeSaved (true);
    logError ("The settings couldn't be saved, so the file keeps its earlier contents: " + written.getErrorMessage());

    // Once until a save works again: the next change tries again without asking the user twice.
    if (! std::exchange (failureShown, true))
        ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Settings not saved"),
                                                   TRANS ("The settings couldn't be saved:") + "\n" + written.getErrorMessage());

    return false;
}

void PropsFileHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (mayWrite)
        startCountdown (millisecondsBeforeSaving);
}

void PropsFileHolder::countdownEnded()
{
    saveIfNeeded();
}

namespace
{
    /** Walks a binary file's values in order; false for anything but a complete, well-formed file. */
    template <typename Visit>
    bool walkBinaryFile (const juce::MemoryBlock& contents, Visit&& visit)
    {
        auto size = contents.getSize();

        if (size < 8 || readMagic (contents) != binaryMagic)
            return false;

        auto* bytes = static_cast<const char*> (contents.getData());
        auto numValues = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (numValues < 0 || numValues > PropsFileHolder::maxNumValues)
            return false;

        size_t pos = 8;

        // Each key and value is UTF-8 text ended by a zero byte; a key is never empty.
        auto readString = [&] (bool mustNotBeEmpty, juce::Range<size_t>& text)
        {
            auto start = pos;

            while (pos < size && bytes[pos] != 0)
                ++pos;

            if (pos >= size || (mustNotBeEmpty && pos == start))
                return false;

            text = { start, pos };
            ++pos;
            return true;
        };

        for (int i = 0; i < numValues; ++i)
        {
            juce::Range<size_t> key, value;

            if (! readString (true, key) || ! readString (false, value))
                return false;

            visit (bytes, key, value);
        }

        return pos == size;
    }
}

bool PropsFileHolder::canStore (const juce::String& key)
{
    auto& all = propertiesFile->getAllProperties();

    if (all.size() < maxNumValues || propertiesFile->containsKey (key))
        return true;

    logError ("The settings file holds " + juce::String (all.size())
                + " values, the most it can; \"" + key + "\" was not stored");
    return false;
}

bool PropsFileHolder::isWellFormedBinaryFile (const juce::MemoryBlock& contents)
{
    return walkBinaryFile (contents, [] (auto&&...) {});
}

bool PropsFileHolder::readBinaryFile (const juce::MemoryBlock& contents, juce::StringPairArray& result)
{
    // A map, then one bulk add: setting key by key would search the array for each key.
    std::map<juce::String, juce::String> values;

    auto ok = walkBinaryFile (contents, [&values] (const char* bytes, juce::Range<size_t> key, juce::Range<size_t> value)
    {
        values[OutsideText::fromBytes (bytes + key.getStart(), key.getLength())]
            = OutsideText::fromBytes (bytes + value.getStart(), value.getLength());
    });

    if (ok)
        result.addMap (values);

    return ok;
}

} // namespace fervaline_engine::GlobalFunctions
