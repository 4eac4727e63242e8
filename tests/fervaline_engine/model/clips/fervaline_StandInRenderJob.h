/*
 * Gives tests a render job whose outcome they choose. Both finish() and cancelJob() lead to
 * sendCompletion(), where the finished flag lets just the first of them reach the listeners. A
 * successful finish() fills the destination and refreshes the audio file manager before anyone is
 * told, so a listener that opens the file finds the new contents.
 */
#pragma once

#include <fervaline_engine/model/clips/fervaline_SourceRenderJob.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

namespace fervaline_test
{

/** A render job the test finishes by hand: finish() writes a second of silence into the
    destination (when it succeeds) and tells the listeners once, as the render manager's jobs
    will. Message thread only. */
class StandInRenderJob  : public fervaline_engine::SourceRenderJob
{
public:
    explicit StandInRenderJob (const fervaline_engine::AudioFile& destination) : dest (destination) {}

    using Ptr = juce::ReferenceCountedObjectPtr<StandInRenderJob>;

    const fervaline_engine::AudioFile& getDestination() const override  { return dest; }
    bool shouldExit() const override                                    { return cancelled; }

    void cancelJob() override
    {
        cancelled = true;

        if (! finished)
            sendCompletion (false);
    }

    void addListener (Listener* l) override                 { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) override              { listeners.removeAllInstancesOf (l); }
    int getNumListeners() const                             { return listeners.size(); }

    void finish (bool succeeded)
    {
        if (succeeded)
            writeSilence();

        // After cancelJob() this tells nobody, though finish (true) will still have written the
        // file.
        sendCompletion (succeeded && ! cancelled);
    }

    bool isFinished() const noexcept                        { return finished; }

private:
    fervaline_engine::AudioFile dest;
    juce::Array<Listener*> listeners;
    bool cancelled = false, finished = false;

    void sendCompletion (bool ok)
    {
        if (finished)
            return;

        finished = true;
        // A listener may drop the last other reference during its callback; this one keeps the job
        // and its listener array alive until the loop ends.
        Ptr keepAlive (this);
        // A listener may remove itself while it is told.
        for (auto* l : juce::Array<Listener*> (listeners))
            if (listeners.contains (l))
                l->renderJobFinished (*this, ok);
    }

    void writeSilence()
    {
        auto f = dest.getFile();
        f.getParentDirectory().createDirectory();
        // FileOutputStream appends to an existing file, so an old render has to go first.
        f.deleteFile();

        juce::WavAudioFormat wav;

        // The writer lives only as long as this if statement, so the WAV header is complete and
        // the file closed before forceFileUpdate() below.
        if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 2, 16, {}, 0) })
        {
            juce::AudioBuffer<float> silence (2, 44100);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }

        fervaline_engine::AudioFileManager::getInstance().forceFileUpdate (dest);
    }
};

} // namespace fervaline_test
