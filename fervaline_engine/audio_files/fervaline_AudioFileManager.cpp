/*
 * Reads each audio file's information once, keeps it in a map keyed by the file's hash, and tells
 * the registered clients when the file on disk has changed. Change checks compare times through
 * rereadIfChanged; if the information was renewed, the clients are first told to release the file
 * and then that it changed. Queued checks reach the same path through handleAsyncUpdate, while
 * forceFileUpdate skips the comparison.
 */
#include "fervaline_AudioFileManager.h"
#include "fervaline_AudioFileCache.h"
#include "fervaline_FervalineThumbnailCache.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

AudioFileManager& AudioFileManager::getInstance()
{
    auto* m = singletonHolder.get();
    jassert (m != nullptr); // null only for a call from inside the constructor
    return *m;
}

AudioFileManager::AudioFileManager()
    : cache (std::make_unique<AudioFileCache>()),
      thumbnailCache (std::make_unique<FervalineThumbnailCache>())
{
    knownFiles.reserve (101);
    // Clients are told in the order they were added, so the playback cache lets go of a file
    // before the thumbnails do.
    addClient (cache.get());
    addClient (thumbnailCache.get());
}

AudioFileManager::~AudioFileManager()
{
    // Cancelled first, so that no queued check runs while the members go. Each client then leaves
    // the list before it is deleted; otherwise a later round of calls could reach a dead pointer.
    cancelPendingUpdate();
    clearFiles();

    removeClient (thumbnailCache.get());
    thumbnailCache.reset();

    removeClient (cache.get());
    cache.reset();

    singletonHolder.clear (this);
}

//==============================================================================
void AudioFileManager::addClient (Client* c)
{
    const juce::ScopedLock sl (clientLock);
    clients.addIfNotAlreadyThere (c);
}

void AudioFileManager::removeClient (Client* c)
{
    const juce::ScopedLock sl (clientLock);
    clients.removeFirstMatchingValue (c);
}

//==============================================================================
AudioFileInfo AudioFileManager::getInfo (const AudioFile& file)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);
    // The subscript adds a null entry for an unknown hash, which is filled below while the lock is
    // still held. The change checks use find instead, because they dereference what they get and
    // must not add empty entries.
    auto& entry = knownFiles[file.getHash()];

    if (entry == nullptr)
        entry.reset (new FileInfoEntry { file, AudioFileInfo::readFrom (file) });

    return entry->info;
}

bool AudioFileManager::isKnown (const AudioFile& file) const
{
    const juce::ScopedLock sl (lock);
    return knownFiles.find (file.getHash()) != knownFiles.end();
}

// Call with the lock held, as the entry is rewritten in place. Any difference in time counts, so a
// file replaced by an older copy is read again too.
bool AudioFileManager::rereadIfChanged (FileInfoEntry& entry)
{
    if (entry.file.getFile().getLastModificationTime() == entry.info.fileModificationTime)
        return false;

    entry.info = AudioFileInfo::readFrom (entry.file);
    return true;
}

void AudioFileManager::checkFileForChanges (const AudioFile& file)
{
    FERVALINE_CRASH_TRACER
    bool changed = false;

    {
        // This scope ends before the clients are told, so a slow client does not hold up getInfo
        // on another thread.
        const juce::ScopedLock sl (lock);
        auto found = knownFiles.find (file.getHash());

        if (found != knownFiles.end())
            changed = rereadIfChanged (*found->second);
    }

    if (changed)
    {
        releaseFile (file);
        notifyFileChanged (file);
    }
}

void AudioFileManager::checkFileForChangesAsync (const AudioFile& file)
{
    const juce::ScopedLock sl (lock);
    pendingChecks.addIfNotAlreadyThere (file);
    triggerAsyncUpdate();
}

int AudioFileManager::getNumPendingChecks() const
{
    const juce::ScopedLock sl (lock);
    return pendingChecks.size();
}

// Takes one file per call and triggers itself again while others wait: three queued files need
// three callbacks, and other messages can run in between.
void AudioFileManager::handleAsyncUpdate()
{
    AudioFile file;

    {
        const juce::ScopedLock sl (lock);

        if (pendingChecks.isEmpty())
            return;

        file = pendingChecks.removeAndReturn (0);

        if (! pendingChecks.isEmpty())
            triggerAsyncUpdate();
    }

    if (file.getHash() != 0)
        checkFileForChanges (file);
}

void AudioFileManager::forceFileUpdate (const AudioFile& file)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);
    auto found = knownFiles.find (file.getHash());

    // For a file nobody has asked about, the clients are not told either.
    if (found == knownFiles.end())
        return;

    found->second->info = AudioFileInfo::readFrom (found->second->file);
    releaseFile (file);
    notifyFileChanged (file);
}

void AudioFileManager::flushPendingFileChanges()
{
    FERVALINE_CRASH_TRACER
    juce::Array<AudioFile> changed;

    {
        const juce::ScopedLock sl (lock);

        // The files are copied into the list because clearFiles may delete the entries once the
        // lock is released.
        for (auto& [hash, entry] : knownFiles)
            if (rereadIfChanged (*entry))
                changed.add (entry->file);
    }

    for (auto& f : changed)
    {
        releaseFile (f);
        notifyFileChanged (f);
    }
}

// Holding clientLock for the whole round makes removeClient on another thread wait, so a client is
// not removed and deleted while it is being told.
void AudioFileManager::releaseFile (const AudioFile& file)
{
    const juce::ScopedLock sl (clientLock);

    for (auto* c : clients)
        c->releaseFile (file.getHash());
}

void AudioFileManager::notifyFileChanged (const AudioFile& file)
{
    const juce::ScopedLock sl (clientLock);

    for (auto* c : clients)
        c->fileChanged (file.getHash());
}

void AudioFileManager::releaseAllFiles()
{
    const juce::ScopedLock sl (clientLock);

    for (auto* c : clients)
        c->releaseAllFiles();
}

// The clients are not told, and pending checks stay queued; each later finds its file unknown and
// does nothing, unless getInfo has read it again.
void AudioFileManager::clearFiles()
{
    const juce::ScopedLock sl (lock);
    knownFiles.clear();
}

} // namespace fervaline_engine
