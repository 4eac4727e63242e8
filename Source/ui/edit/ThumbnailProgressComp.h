#pragma once

#include "../propertypanels/PropertyComp.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/utilities/fervaline_AsyncFunctionCaller.h>

class SpinningWaitComponent;

namespace juce { class AudioThumbnailBase; }

namespace fervaline_engine
{
    class FervalineThumbnail;
    class SmartThumbnail;
}

//==============================================================================
/**
    The render dialog's progress row ("Render Thumbnail"): what happens to the destination file
    its value names. While a render job writes that file (whoever started it) it shows the
    waveform written so far, or a bar for a MIDI file, under "Exporting: n%"; afterwards the
    finished file's waveform, labelled "Export Complete" once it is fully loaded.

    Made by the dialog's rows; it finds the job itself on each refresh. Message thread only: the
    job's live waveform is read while painting, as the job allows.
*/
class ThumbnailProgressComp  : public PropertyComp,
                               private juce::ChangeListener,
                               private fervaline_engine::RenderManager::Job::Listener,
                               private juce::Timer
{
public:
    ThumbnailProgressComp (const PropertyId&, const juce::String& tooltip, const fervaline_engine::SelectableList&);
    ~ThumbnailProgressComp() override;

    void refresh() override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    /** The job's progress; without one the thumbnail's loaded part, else 1 for a ".mid" file
        and -1 for anything else. */
    float getProgress() const;

    /** The label drawn at the bottom left (empty when none). */
    juce::String getLabel() const;

    fervaline_engine::RenderManager::Job* getJob() const noexcept   { return job.get(); }
    fervaline_engine::SmartThumbnail* getFileThumbnail() const noexcept   { return thumbnail.get(); }
    SpinningWaitComponent* getSpinner() const noexcept              { return spinner.get(); }

private:
    //==============================================================================
    fervaline_engine::AudioFile file;
    std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail;
    fervaline_engine::RenderManager::JobPtr job;
    std::unique_ptr<SpinningWaitComponent> spinner;
    juce::Font labelFont { 12.0f, juce::Font::plain };
    fervaline_engine::AsyncFunctionCaller functionCaller;

    static constexpr int refreshFunctionId = 1;
    static constexpr int jobRepaintIntervalMs = 40;

    juce::AudioThumbnailBase* getThumbnailToDraw() const;
    bool showsBar() const;
    juce::String getStatusText() const;
    void updateSpinner();
    void followJob (fervaline_engine::RenderManager::JobPtr);
    void stopFollowingJob();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void renderJobStarted (fervaline_engine::RenderManager::Job&) override;
    void renderJobFinished (fervaline_engine::RenderManager::Job&, bool succeeded) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailProgressComp)
};
