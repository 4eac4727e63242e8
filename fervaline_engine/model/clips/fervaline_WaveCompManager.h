#pragma once

#include "fervaline_CompManager.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../project/fervaline_ProjectItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{

class WaveAudioClip;
class SmartThumbnail;

//==============================================================================
/**
    The comp manager of a WaveAudioClip (its take tree is the clip's "TAKES"). A changed comp is
    rendered, 500 ms after the last change, by a CompGeneratorJob into "comp_<clip>_<hash>.wav"
    in the Edit's temporary folder, which the clip plays while the comp is current; an unchanged
    comp finds its file and renders nothing. Flattening moves the comp file beside the first take
    as a project item of its own and leaves a plain clip.

    Made through CompFactory; message thread only (jobs get a CompRenderContext snapshot).
*/
class WaveCompManager  : public CompManager,
                         private juce::Timer
{
public:
    explicit WaveCompManager (WaveAudioClip&);
    ~WaveCompManager() override;

    juce::int64 getBaseTakeHash (int takeIndex) const override;
    double getTakeLength (int takeIndex) const override;
    double getOffset() const override;
    double getLoopLength() const override;
    bool isAutoTempo() const override;
    double getSourceTempo() const override;
    juce::String getWarning() const override;
    float getRenderProgress() const override;

    /** Keeps the comp in range and asks for a render 500 ms after the last request. */
    void triggerCompRender() override;

    /** Moves the rendered comp beside the first take as a project item and makes the clip play
        it without takes; retried every 100 ms while the comp is still being rendered. */
    void flattenTake (EditViewState&, int takeIndex, bool deleteSourceFiles) override;

    /** A copied comp (a TAKE with "isComp") replaces the active comp, or a new one. */
    juce::ValueTree pasteComp (const juce::ValueTree&) override;
    void setComponentToUpdate (juce::Component*) override;
    juce::ValueTree addNewComp() override;

    //==============================================================================
    /** The file of the comp last asked for; empty while none is. The clip plays it. */
    AudioFile getCurrentCompFile() const;

    ProjectItemID getTakeID (int takeIndex) const;
    void setTakeID (int takeIndex, ProjectItemID);
    AudioFile getTakeFile (int takeIndex) const;

    /** One waveform per plain take (an empty entry for a take without a file). */
    void updateTakeThumbnails (juce::Component& owner, juce::OwnedArray<SmartThumbnail>&);

    /** Where a flattened comp goes: "<first take's name up to _take_>_clip_<n>_comp_<m>" beside
        the first take (a bracket-numbered variant when taken), or in the recorded-media folder
        when the take's file is missing; empty without a project or a first-take item. */
    juce::File getDefaultCompFile (int takeIndex) const;

    /** The project item a flattened comp becomes (made and stored as the take's ID when new). */
    ProjectItem::Ptr getOrCreateProjectItemForComp (const juce::ValueTree& take);

    /** The clipboard node the takes menu copies a comp into. */
    static inline const juce::Identifier clipboardType { "AUDIOCOMP" };

    static constexpr int renderDelayMs = 500, flattenRetryMs = 100, updateIntervalMs = 40;

    //==============================================================================
    /** Repaints the comp editor while the comp file is rendered, and marks the clip changed
        (and its graph rebuilt) once it is. Message thread. */
    class CompUpdater  : private juce::Timer
    {
    public:
        explicit CompUpdater (WaveAudioClip&);

        /** True when it already watches the component; else watches it. */
        bool setComponent (juce::Component*);
        void setFile (const AudioFile&);

    private:
        WaveAudioClip& clip;
        juce::Component::SafePointer<juce::Component> component;
        AudioFile file;
        bool finished = false;

        void timerCallback() override;
    };

private:
    //==============================================================================
    struct FlattenRetrier;

    WaveAudioClip& waveClip;
    AudioFile compFile;
    std::unique_ptr<FlattenRetrier> flattenRetrier;
    CompUpdater compUpdater;

    void timerCallback() override;
    void beginCompGeneration (int takeIndex);
    bool isCompFileReady() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCompManager)
};

} // namespace fervaline_engine
