#pragma once

#include "fervaline_SharedFile.h"
#include <juce_events/juce_events.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The process-wide registry of live shared files, so that everything naming one file on disk
    shares one SharedFile object. Holds no references: the files add and remove themselves.

    Created on first use under a lock (never twice, even while the first creation runs), deleted at
    shut-down. Calls take the registry's lock.
*/
class SharedFileManager  : private juce::DeletedAtShutdown
{
public:
    // Created once: a shared file destroyed after shut-down must not make a new registry.
    FERVALINE_DECLARE_SINGLETON (SharedFileManager, SingletonPolicy::createdOnce)

    /** The live shared file of that path (exactly the same text; paths are case-sensitive here),
        or null. */
    SharedFile::Ptr getSharedFile (const juce::File&);

    /** The register's lock: held, no shared file joins or leaves (a lookup followed by making a
        new file for the path stays one step). */
    const juce::CriticalSection& getLock() const noexcept     { return lock; }

    ~SharedFileManager() override;

private:
    friend class SharedFile;

    SharedFileManager() = default;
    void add (SharedFile*);
    void remove (SharedFile*);

    juce::CriticalSection lock;
    juce::Array<SharedFile*> files;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedFileManager)
};

} // namespace fervaline_engine
