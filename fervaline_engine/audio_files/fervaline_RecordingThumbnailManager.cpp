/*
 * Hands out one counted thumbnail per recorded file by searching a list of plain pointers under a
 * lock. The list owns nothing: a thumbnail lives as long as its holders' references, and its
 * destructor takes it off the list.
 */
#include "fervaline_RecordingThumbnailManager.h"
#include "fervaline_AudioFileFormatManager.h"
#include "fervaline_AudioFileManager.h"

namespace fervaline_engine
{

RecordingThumbnailManager::~RecordingThumbnailManager()
{
    clearSingletonInstance();
}

RecordingThumbnailManager::Thumbnail::Ptr RecordingThumbnailManager::getThumbnailFor (const juce::File& f)
{
    const juce::ScopedLock sl (lock);

    for (auto* t : thumbnails)
        if (t->file == f || t->file.getFullPathName().equalsIgnoreCase (f.getFullPathName()))
            return t;

    auto* t = new Thumbnail (f);
    // Nothing owns the new object until the returned Ptr counts it, which happens before the lock
    // is released.
    thumbnails.add (t);
    return t;
}

//==============================================================================
RecordingThumbnailManager::Thumbnail::Thumbnail (const juce::File& f)
    : file (f),
      thumbnail (AudioFileFormatManager::getInstance().getReadFormats(),
                 AudioFileManager::getInstance().getThumbnailCache())
{
}

RecordingThumbnailManager::Thumbnail::~Thumbnail()
{
    // Asks without creating, as a thumbnail deleted after the manager has no list to leave.
    if (auto* manager = getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (manager->lock);
        manager->thumbnails.removeFirstMatchingValue (this);
    }
}

void RecordingThumbnailManager::Thumbnail::reset (int numChannels, double sampleRate)
{
    thumbnail.reset (numChannels, sampleRate, 0);
}

} // namespace fervaline_engine
