/*
 * Ties a file path to its hash and answers questions about the audio through the AudioFileManager.
 * The property accessors all go through getInfo, which returns an empty record for a null file
 * without reaching the manager. Deleting the file also involves the manager, which has to let go
 * of it first.
 */
#include "fervaline_AudioFile.h"
#include "fervaline_AudioFileInfo.h"
#include "fervaline_AudioFileManager.h"
#include "../project/fervaline_ProjectManager.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

// The hash comes from the path alone, so a file whose contents change keeps its cache key.
AudioFile::AudioFile (const juce::File& f)
    : file (f), hash (f.getFullPathName().hashCode64())
{
}

namespace
{
    juce::File findSourceFileOfItem (ProjectItemID itemID)
    {
        // After the shut-down has deleted the project manager no item can be found: a null file.
        if (auto* manager = ProjectManager::getInstance())
            return manager->findSourceFile (itemID);

        return {};
    }
}

AudioFile::AudioFile (ProjectItemID itemID)
    : AudioFile (findSourceFileOfItem (itemID))
{
}

AudioFileInfo AudioFile::getInfo() const
{
    if (isNull())
        return {};

    return AudioFileManager::getInstance().getInfo (*this);
}

juce::AudioFormat* AudioFile::getFormat() const             { return getInfo().format; }
double AudioFile::getSampleRate() const                     { return getInfo().sampleRate; }
juce::int64 AudioFile::getLengthInSamples() const           { return getInfo().lengthInSamples; }
double AudioFile::getLengthInSeconds() const                { return getInfo().getLengthInSeconds(); }
int AudioFile::getNumChannels() const                       { return getInfo().numChannels; }
int AudioFile::getBitsPerSample() const                     { return getInfo().bitsPerSample; }
bool AudioFile::isFloatingPoint() const                     { return getInfo().isFloatingPoint; }
juce::StringPairArray AudioFile::getMetadata() const        { return getInfo().metadata; }

bool AudioFile::isValid() const
{
    // The hash is tested first, so a null file costs no lookup; a rate of 0 means that no usable
    // information was found.
    return hash != 0 && getSampleRate() > 0.0;
}

bool AudioFile::deleteFile() const
{
    FERVALINE_CRASH_TRACER
    auto& manager = AudioFileManager::getInstance();
    manager.checkFileForChangesAsync (*this);
    manager.releaseFile (*this);   // before the removal, so that no open mapping keeps the file alive
    return file.deleteFile();
}

juce::String getSupportedAudioFileExtensions()
{
    // The list is fixed text, so a listed extension does not promise that isValid will be true for
    // the file.
    return "wav;aiff;aif;ogg;mp3;mid;midi;flac;au;voc;caf;w64;rx2;rcy;rex;m4a";
}

} // namespace fervaline_engine
