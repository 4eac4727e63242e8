#pragma once

#include "fervaline_CountdownTimer.h"
#include "fervaline_SingletonHolder.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace fervaline_engine::GlobalFunctions
{

//==============================================================================
/**
    Owns the engine settings file "Fervaline.settings" for the whole process: the toolkit's
    binary properties format in getAppDataFolder(), written 2 seconds after the last change,
    case-sensitive keys. A process in a child role (or a second instance) reads the file but never
    writes it.

    A damaged file (wrong layout, cut short, too many values, too large) is logged and gives an empty set of
    settings; it is left on disk as it is until a real change is saved over it. Texts that are not
    valid UTF-8 are read as Latin-1, so that the next save writes what the next start reads.

    The holder writes the file itself (the toolkit's save ignores a failed write and puts the cut
    file in place of the good one): the whole file goes to a temporary sibling, is synced, and is
    renamed over the old one (EditFileWriter), 2 seconds after the last change. A save that fails
    (a full disk, a file too large) leaves the old file as it was, keeps the changes pending, and
    is reported: an error line each time, and a message to the user once until a save works again.

    A re-creatable singleton deleted at shut-down; deleting it writes pending changes first. The
    file object serialises its own access, so any thread may use it; the timed save runs on the
    message thread.
*/
class PropsFileHolder  : public juce::DeletedAtShutdown,
                         private juce::ChangeListener,
                         private CountdownTimer
{
public:
    FERVALINE_DECLARE_SINGLETON (PropsFileHolder, SingletonPolicy::recreatable)

    ~PropsFileHolder() override;

    /** The open settings file. */
    juce::PropertiesFile& getPropertiesFile() noexcept      { return *propertiesFile; }

    /** The file's name in the application-data folder. */
    static constexpr const char* settingsFileName = "Fervaline.settings";

    /** The delay between the last change and the write. */
    static constexpr int millisecondsBeforeSaving = 2000;

    /** False (logged) for a new key once the file holds maxNumValues: the next start would
        refuse a file with more. */
    bool canStore (const juce::String& key);

    /** Writes the file now when anything changed since the last save; false (reported) when it
        could not be written, or this process must not write it. */
    bool saveIfNeeded();

    /** True when the file found at opening could not be read and its contents were ignored. */
    bool wasDamagedWhenOpened() const noexcept              { return damagedWhenOpened; }

    /** Whether the bytes are a complete, well-formed binary properties file of at most
        maxNumValues values. */
    static bool isWellFormedBinaryFile (const juce::MemoryBlock& contents);

    /** The keys and values of a well-formed binary file, each checked as outside text (invalid
        UTF-8 is read as Latin-1); false, with nothing added, for any other bytes. */
    static bool readBinaryFile (const juce::MemoryBlock& contents, juce::StringPairArray& result);

    /** The toolkit loads a file key by key, searching all keys read so far each time: a file
        with more values than this is refused before that quadratic load can hang the start. */
    static constexpr int maxNumValues = 10000;

    /** A file larger than this, or a compressed one that inflates to more, is refused before
        the toolkit reads it: its reader would take in whatever a stream of a few kilobytes
        inflates to. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 64 * 1024 * 1024;

private:
    //==============================================================================
    PropsFileHolder();

    std::unique_ptr<juce::PropertiesFile> propertiesFile;
    juce::File file;
    bool damagedWhenOpened = false, mayWrite = true, failureShown = false;
    juce::CriticalSection saveLock;     // one save at a time (the timer's, a caller's, the last one)

    bool save();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void countdownEnded() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropsFileHolder)
};

} // namespace fervaline_engine::GlobalFunctions
