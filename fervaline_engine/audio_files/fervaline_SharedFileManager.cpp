/*
 * Keeps the list of live shared files behind one lock, which lookups, additions and removals all
 * take.
 */
#include "fervaline_SharedFileManager.h"

namespace fervaline_engine
{

SharedFileManager::~SharedFileManager()
{
    clearSingletonInstance();
}

SharedFile::Ptr SharedFileManager::getSharedFile (const juce::File& f)
{
    const juce::ScopedLock sl (lock);

    // The returned Ptr is counted before the lock goes, so a last release waiting for it sees the
    // new owner.
    for (auto* s : files)
        if (s->getFile() == f && s->getReferenceCount() > 0)   // 0: still being made, not owned yet
            return s;

    return {};
}

void SharedFileManager::add (SharedFile* f)
{
    const juce::ScopedLock sl (lock);
    files.addIfNotAlreadyThere (f);
}

void SharedFileManager::remove (SharedFile* f)
{
    const juce::ScopedLock sl (lock);
    files.removeFirstMatchingValue (f);
}

} // namespace fervaline_engine
