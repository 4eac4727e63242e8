#include "fervaline_FuzzTarget.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fervaline_fuzz
{

static juce::File& scratchRoot()
{
    static juce::File root;
    return root;
}

void initialiseOnce()
{
    static bool done = false;

    if (done)
        return;

    done = true;

    // Nothing may reach the user's own folders, nor another test's (ctest runs the targets side by
    // side, and two of them write the settings file): a scratch FERVALINE_APPDATA of this process.
    scratchRoot() = juce::File::createTempFile ("fervaline_fuzz");
    scratchRoot().createDirectory();
    ::setenv ("FERVALINE_APPDATA", scratchRoot().getFullPathName().toRawUTF8(), 1);
    std::atexit ([] { scratchRoot().deleteRecursively(); });

    ::setenv ("FERVALINE_TESTS", "1", 1);
    juce::MessageManager::getInstance();

    // The toolkit's list of objects deleted at shutdown is a static made by the first such object.
    // Made now, before the driver registers shutdown() to run at exit, it outlives that call.
    struct First  : juce::DeletedAtShutdown {};
    delete new First();

    // Readers log every refusal; a fuzz run would print millions of lines.
    if (juce::SystemStats::getEnvironmentVariable ("FERVALINE_FUZZ_LOG", {}).isEmpty())
    {
        struct QuietLogger  : juce::Logger { void logMessage (const juce::String&) override {} };
        static QuietLogger quiet;
        juce::Logger::setCurrentLogger (&quiet);
    }
}

void shutdown()
{
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    juce::Logger::setCurrentLogger (nullptr);
}

juce::File getScratchFolder()
{
    auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {}))
                    .getChildFile ("fuzz_" + juce::String (getFuzzTarget().name));
    folder.createDirectory();
    return folder;
}

void fail (const juce::String& message)
{
    std::fprintf (stderr, "\nFUZZ FINDING in %s: %s\n", getFuzzTarget().name, message.toRawUTF8());
    std::fflush (stderr);
    std::abort();   // the driver's handler saves the input
}

bool fileHolds (const juce::File& f, const void* data, size_t size)
{
    juce::MemoryBlock now;
    f.loadFileAsData (now);
    return now.getSize() == size && (size == 0 || std::memcmp (now.getData(), data, size) == 0);
}

juce::MemoryBlock fileBytes (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

juce::File writeInput (const juce::String& fileName, const void* data, size_t size)
{
    auto f = getScratchFolder().getChildFile (fileName);
    f.deleteFile();
    f.replaceWithData (data, size);

    if (size == 0)
        f.create();

    return f;
}

void writeSeedsForLibFuzzer()
{
    auto folderName = juce::SystemStats::getEnvironmentVariable ("FERVALINE_FUZZ_SEEDS", {});

    if (folderName.isEmpty())
        return;

    juce::File folder (folderName);
    folder.createDirectory();
    auto seeds = getFuzzTarget().makeSeeds();

    for (size_t i = 0; i < seeds.size(); ++i)
        folder.getChildFile ("seed-" + juce::String ((int) i)).replaceWithData (seeds[i].getData(), seeds[i].getSize());
}

} // namespace fervaline_fuzz
