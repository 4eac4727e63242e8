#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace fervaline_fuzz
{

//==============================================================================
/**
    What each fuzz target (one fuzz_<Reader>.cpp each) defines: its name, a seed corpus made in
    code (real files written by the engine or the toolkit), and the run of one input through its
    reader. The driver (our own mutator, or libFuzzer) calls these; a crash, a sanitizer report or
    an input slower than the limit is a finding.

    Main thread only; the driver sets up the toolkit and a scratch application-data folder first.
*/
struct FuzzTarget
{
    const char* name;
    std::vector<juce::MemoryBlock> (*makeSeeds)();
    void (*runOne) (const std::uint8_t* data, size_t size);
};

/** The target linked into this program. */
const FuzzTarget& getFuzzTarget();

/** Sets up the toolkit, the message manager and a scratch FERVALINE_APPDATA once per process. */
void initialiseOnce();

/** Deletes what the readers left (singletons, the message manager) before the program ends. */
void shutdown();

/** A scratch folder for this process's files (inside the scratch application-data folder). */
juce::File getScratchFolder();

/** Stops the run with a message when a reader's promise fails (this is a finding, not a crash). */
void fail (const juce::String& message);

/** Checks a condition that every input must keep; fail()s with the message otherwise. */
inline void require (bool condition, const juce::String& message)
{
    if (! condition)
        fail (message);
}

/** True when the file holds exactly these bytes (the toolkit's comparison of empty blocks hands
    memcmp null pointers). */
bool fileHolds (const juce::File&, const void* data, size_t size);

/** The file's bytes (empty when it cannot be read). */
juce::MemoryBlock fileBytes (const juce::File&);

/** Writes the bytes to a file in the scratch folder and returns it. */
juce::File writeInput (const juce::String& fileName, const void* data, size_t size);

} // namespace fervaline_fuzz

namespace fervaline_fuzz
{
    /** Under libFuzzer: writes the target's seeds into the folder named by FERVALINE_FUZZ_SEEDS
        (scripts/fuzz hands that folder to libFuzzer as its corpus). */
    void writeSeedsForLibFuzzer();
}

#if FERVALINE_LIBFUZZER
 #define FERVALINE_FUZZ_INITIALISE \
    extern "C" int LLVMFuzzerInitialize (int*, char***) \
    { \
        fervaline_fuzz::initialiseOnce(); \
        fervaline_fuzz::writeSeedsForLibFuzzer(); \
        std::atexit ([] { fervaline_fuzz::shutdown(); }); \
        return 0; \
    }
#else
 #define FERVALINE_FUZZ_INITIALISE
#endif

/** One target per program: a file defines its target with this. */
#define FERVALINE_FUZZ_TARGET(targetName, seedFunction, runFunction) \
    FERVALINE_FUZZ_INITIALISE \
    const fervaline_fuzz::FuzzTarget& fervaline_fuzz::getFuzzTarget() \
    { \
        static const FuzzTarget target { targetName, seedFunction, runFunction }; \
        return target; \
    } \
    extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size) \
    { \
        fervaline_fuzz::initialiseOnce(); \
        runFunction (data, size); \
        return 0; \
    }
