/*
 * Brings an audio file into the project that owns a sampler and then adds the resulting project
 * item to that sampler as a sound. The order matters, because the sampler is given the item's ID
 * and not the file's path.
 */
#include "SamplerImport.h"

#include "ui/workspace/FileImport.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

bool importFileIntoSampler (SamplerFilter& sampler, const juce::File& file, juce::Component* askingComponent)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    auto project = sampler.edit.findOwningProject();

    if (project == nullptr)
        return false;

    ImportBatch batch;
    // The same batch carries the user's answer into the import below, and its cancelled flag must
    // be checked before anything is imported.
    batch.copy = askToCopyFileIntoProject (*project, file, batch, false);

    if (batch.cancelled)
        return false;

    auto item = importFileIntoProject (*project, file, true, batch);

    if (item == nullptr)
    {
        GlobalFunctions::showWarningMessage ("Sampler", TRANS ("Couldn't import this audio file"));
        return false;
    }

    // Offset and length of 0 stand for the whole file; an empty result means the sound was added.
    const auto error = sampler.addSound (item->getID(), item->getName(), 0.0, 0.0, 0.0f);

    if (error.isEmpty())
        return true;

    if (askingComponent != nullptr)
        GlobalFunctions::showBubbleMessageForComponent (error, *askingComponent);
    else
        GlobalFunctions::showBubbleMessage (error);

    return false;
}

bool isReadableAudioFile (const juce::File& file)
{
    AudioFile audio (file);
    return audio.getHash() != 0 && audio.getSampleRate() > 0.0;
}
