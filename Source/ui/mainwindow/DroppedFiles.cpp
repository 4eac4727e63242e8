/*
 * Resolves each dropped path to a file and puts it in at most one list, by the first test that
 * matches. The program's own extensions are tested before the media check, so such a file is never
 * opened as audio.
 */
#include "DroppedFiles.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>

DroppedFiles::DroppedFiles (const juce::StringArray& paths)
{
    for (auto& path : paths)
    {
        auto file = toFile (path);

        if (file == juce::File() || ! file.existsAsFile())
            continue;

        if (file.hasFileExtension (".fvlnarch"))                      archives.add (file);
        else if (file.hasFileExtension (".fervaline"))                projects.add (file);
        else if (file.hasFileExtension (".fervalineedit;.fvlnedit"))  edits.add (file);
        else if (file.hasFileExtension (".fvlnpreset"))               presets.add (file);
        else if (file.hasFileExtension (".fvlnrack"))                 racks.add (file);
        else if (file.hasFileExtension (".fervalinescript"))          scripts.add (file);
        else if (isMedia (file))                                      media.add (file);
    }
}

juce::File DroppedFiles::toFile (const juce::String& path)
{
    // Without this check an empty path would resolve to the working folder itself.
    if (path.isEmpty())
        return {};

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool DroppedFiles::isMedia (const juce::File& file)
{
    // MIDI files are told by extension alone; anything else has to yield a sample rate above 0.
    if (file.hasFileExtension ("mid;rmi;rmid;midi"))
        return true;

    fervaline_engine::AudioFile audioFile (file);
    return audioFile.getHash() != 0 && audioFile.getSampleRate() > 0.0;
}
