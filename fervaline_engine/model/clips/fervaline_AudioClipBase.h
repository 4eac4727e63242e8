#pragma once

#include "fervaline_Clip.h"
#include "fervaline_LoopData.h"
#include "../loops/fervaline_LoopInfo.h"
#include "fervaline_LiveClipLevel.h"
#include "fervaline_SourceRenderJob.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../timestretch/fervaline_TimeStretcher.h"
#include "../../utilities/fervaline_AsyncFunctionCaller.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

namespace fervaline_engine
{

class ClipEffects;
class MelodyneFileReader;
class ProxyRenderingInfo;
class SelectionManager;
class WarpTimeManager;

//==============================================================================
/**
    The base of the clips that play audio (wave and edit clips): level, pan, mute and channels,
    fades and automatic crossfades, a loop held in seconds or (following the tempo) in beats, the
    time-stretch settings, reverse and warp flags, the clip's plug-ins, and the machinery that
    keeps a rendered source (reverse, warp, clip effects) up to date.

    The CLIP tree is the truth; the clip corrects bad stored values on load and keeps three live
    values (gain factor, pan, mute) in step with it for the audio nodes (getLiveClipLevel). Fade
    shapes are the FadeCurveType numbers of the level helpers.

    Reference counted like every clip; message thread. The audio thread only reads the live
    level values.
*/
class AudioClipBase  : public Clip
{
public:
    AudioClipBase (const juce::ValueTree&, ClipTrack&, ProjectItemID, Type);
    ~AudioClipBase() override;

    /** Keeps the playable audio up to date: playback file, proxies, render jobs, the update timer (see its file). */
    class SourceUpdater;

    /** Builds the audio nodes that play the clip (see its file). */
    class NodeBuilder;

    /** How a fade is heard ("fadeInBehaviour", "fadeOutBehaviour"). */
    enum FadeBehaviour
    {
        gainFade  = 0,      // a level fade
        speedRamp = 1       // the audio slows to a stop, or speeds up from one
    };

    static constexpr float minimumGainDb = -100.0f, maximumGainDb = 24.0f;
    static constexpr int maximumTransposeSemitones = 24;
    static constexpr float maximumPitchChange = 48.0f;
    static constexpr double minimumFade = 0.005;
    static constexpr int maximumClipPlugins = 5;
    static constexpr int updateTimerIntervalMs = 600;

    //==============================================================================
    void markChanged() override;
    void initialise() override;
    void flushPluginStateToValueTree() override;
    bool isMidi() const override                    { return false; }
    bool isSuitableForTrack (const Track&) const override;
    double getMaximumLength() override;
    juce::Colour getDefaultColour() const override  { return juce::Colours::red.withHue (0.0f); }

    //==============================================================================
    /** The length of the source in seconds. */
    virtual double getSourceLength() const = 0;

    /** The 64-bit hash of everything the clip's source material depends on. */
    virtual juce::int64 getHash() const = 0;

    /** Completes the loop information from the source and the Edit. */
    virtual void fillMissingLoopInfo() = 0;

    /** True when the clip plays a render of its source (reverse, warp, clip effects, an Edit). */
    virtual bool needsRender() const                { return false; }

    /** The job that renders the source into the file (found running or made); null here. */
    virtual SourceRenderJob::Ptr getRenderJob (const AudioFile&)   { return {}; }

    /** The rendered source has arrived (or the render ended). */
    virtual void renderComplete();

    virtual juce::String getRenderMessage()         { return {}; }
    virtual juce::String getClipMessage()           { return {}; }

    /** False for warped or reversed clips (and edit clips): they get no proxy and no clip effects. */
    virtual bool canUseProxy() const;

    /** The project items of the clip's takes; none here. */
    virtual juce::Array<ProjectItemID> getTakes() const { return {}; }

    /** True when the file is the one the clip plays, its source, or one a clip effect uses. */
    virtual bool isUsingFile (const AudioFile&) const;

    /** The file the current source is: its path and the path's hash. */
    AudioFile getAudioFile() const                  { return AudioFile (getSourceFile()); }

    /** The information of the unrendered source item while the clip plays a render, else of getAudioFile. */
    virtual AudioFileInfo getWaveInfo() const;

    /** What the audio nodes play: the proxy (getProxyFile) when proxies are allowed, the source
        is valid and it needs stretching or its format cannot be mapped; else getAudioFile. */
    AudioFile getPlaybackFile() const;

    //==============================================================================
    /** The 64-bit hash of everything a stretched proxy depends on: loop, offset, source, pitch,
        length, speed, mode, options and, when stretching, every block the clip plays. */
    juce::int64 getProxyHash() const;

    /** In the Edit's temporary folder (made when missing): "clip_<id>_<proxy hash in hex>.wav"
        for a stretched proxy, "proxy_<hash>.wav" for a plain copy of the source. */
    AudioFile getProxyFile (bool timeStretched) const;

    /** What a stretched proxy render needs, copied from the clip now: its blocks from its start
        with crossfades, range, speed, mode (0 and 5 render as 6) and options. */
    std::unique_ptr<ProxyRenderingInfo> createProxyRenderingInfo();

    /** The proxy last asked for by the update timer. */
    const AudioFile& getLastProxyFile() const;

    /** Proxies are allowed for the clip and its Edit was not opened without them. */
    bool areProxiesAllowed() const noexcept;

    /** A file preview that follows the Edit's tempo or key plays through a stretching node. */
    bool isUsingPreviewNode() const noexcept        { return usePreviewNode; }
    void setUsePreviewNode (bool b) noexcept        { usePreviewNode = b; }

    /** @internal A proxy job has put the file in place: playback picks it up. */
    void proxyRendered (const AudioFile&);

    //==============================================================================
    bool isMuted() const override                   { return mute.get(); }
    void setMuted (bool) override;

    float getGainDB() const noexcept                { return gainDb.get(); }
    float getGain() const noexcept                  { return gainFactor.load (std::memory_order_relaxed); }

    /** Limited to -100..24 dB (limitGainDb). */
    void setGainDB (float dB);

    /** What setGainDB and setPan store for a value: not-a-number as 0, the rest limited. */
    static float limitGainDb (float dB) noexcept;
    static float limitPan (float) noexcept;

    float getPan() const noexcept                   { return pan.get(); }

    /** Magnitudes below 0.01 snap to the centre; limited to -1..1. */
    void setPan (float);

    bool isLeftChannelActive() const noexcept       { return useLeftChannel; }
    bool isRightChannelActive() const noexcept      { return useRightChannel; }

    /** Switching one channel off leaves the other alone in use. */
    void setLeftChannelActive (bool);
    void setRightChannelActive (bool);

    /** The record the audio nodes read gain, pan and mute through while playing. */
    LiveClipLevel getLiveClipLevel() const noexcept  { return { &gainFactor, &livePan, &liveMute }; }

    //==============================================================================
    /** The fades as they play: the neighbour's overlap when crossfading, scaled down together
        when both would not fit in the clip. */
    double getFadeIn() const;
    double getFadeOut() const;

    /** Limited to 0..length; the other fade shortens when both would not fit. */
    void setFadeIn (double seconds);
    void setFadeOut (double seconds);

    int getFadeInType() const noexcept              { return fadeInType.get(); }
    int getFadeOutType() const noexcept             { return fadeOutType.get(); }
    void setFadeInType (int fadeCurveType);
    void setFadeOutType (int fadeCurveType);

    FadeBehaviour getFadeInBehaviour() const noexcept   { return (FadeBehaviour) fadeInBehaviour.get(); }
    FadeBehaviour getFadeOutBehaviour() const noexcept  { return (FadeBehaviour) fadeOutBehaviour.get(); }
    void setFadeInBehaviour (FadeBehaviour);
    void setFadeOutBehaviour (FadeBehaviour);

    bool getAutoCrossfade() const noexcept          { return autoCrossfade.get(); }
    void setAutoCrossfade (bool);

    /** Raises stored fades shorter than 5 ms to 5 ms. */
    void applyMinimumFades();

    /** Scales both stored fades (and the automatic ones) down together when they exceed the length. */
    void checkFadeLengths();

    /** Fades follow the overlap with the neighbours; with updateOthers the neighbours follow too. */
    void updateAutoCrossfades (bool updateOthers);

    /** The audio clip of the same track overlapping this one's start (0) or end (1), or null. */
    AudioClipBase* getOverlappingClip (int direction) const;

    /** Writes the fade into the track volume's automation and removes the fade. */
    void copyFadeToAutomation (bool fadeIn);

    //==============================================================================
    bool canLoop() const override;
    bool isLooping() const override;
    bool isLoopingInBeats() const override;

    /** The loop as start .. start + length, in seconds (beats while following the tempo). */
    void setLoopRange (juce::Range<double>) override;
    void setLoopRangeBeats (juce::Range<double>) override;
    void setNumberOfLoops (int) override;
    void disableLooping() override;
    double getLoopStartBeats() const override;
    double getLoopStart() const override;
    double getLoopLengthBeats() const override;
    double getLoopLength() const override;

    /** The loop in seconds, start .. end. */
    juce::Range<double> getLoopRange() const;

    /** Ignored while following the tempo; otherwise the loop is scaled with the speed. */
    void setSpeedRatio (double) override;

    /** The source time (seconds) that plays at a time relative to the clip's start. */
    double editTimeToSourceTime (double) const;

    //==============================================================================
    TimeStretcher::Mode getTimeStretchMode() const noexcept     { return stretchMode.get(); }

    /** Old modes 1..4 become 6; a clip that can no longer loop stops looping. */
    void setTimeStretchMode (TimeStretcher::Mode);

    /** Mode 0 counts as 6 while pitch or tempo follow the Edit or the pitch is changed. */
    TimeStretcher::Mode getEffectiveStretchMode() const;

    TimeStretcher::ElastiqueProOptions getElastiqueProOptions() const   { return elastiqueOptions.get(); }
    void setElastiqueProOptions (const TimeStretcher::ElastiqueProOptions&);

    /** "transpose", plus with includeAutoPitch the Edit key's distance from the root note, folded into -6..6. */
    int getTransposeSemitones (bool includeAutoPitch) const;

    /** Limited to -24..24. */
    void setTransposeSemiTones (int);

    float getPitchChange() const noexcept           { return pitchChange.get(); }

    /** Limited to -48..48. */
    void setPitchChange (float semitones);

    bool getAutoPitch() const noexcept              { return autoPitch.get(); }
    void setAutoPitch (bool);
    bool getAutoTempo() const noexcept              { return autoTempo.get(); }
    void setAutoTempo (bool);
    bool getWarpTime() const noexcept               { return warpTime.get(); }
    void setWarpTime (bool);
    bool getIsReversed() const noexcept             { return isReversed.get(); }
    void setIsReversed (bool);
    bool getEffectsVisible() const noexcept         { return effectsVisible.get(); }
    void setEffectsVisible (bool);

    /** The clip's effect chain, while it has an EFFECTS child and may use a proxy; else null. */
    ClipEffects* getClipEffects() const noexcept    { return clipEffects.get(); }

    /** On: adds an empty EFFECTS node and shows it. Off: asks first when told to, then removes
        the effects and "effectsVisible". With undo. */
    void enableEffects (bool enable, bool askFirst);

    float getBeatSensitivity() const noexcept       { return beatSensitivity.get(); }
    bool getAutoDetectBeats() const noexcept        { return autoDetectBeats.get(); }

    /** Both write the setting and then redo (or drop) the detected loop points. */
    void setBeatSensitivity (float);
    void setAutoDetectBeats (bool);

    /** A copy of the loop info without detected (type 1) loop points; with analyse, the beats
        found between its markers (at least 1 s) added as type 1 points. */
    LoopInfo detectBeats (const LoopInfo&, bool analyse, float sensitivity) const;

    /** Stretched or pitch-shifted playback needs a stretched proxy. */
    bool usesTimeStretchedProxy() const;

    bool isUsingMelodyne() const noexcept           { return getTimeStretchMode() == TimeStretcher::melodyne; }

    //==============================================================================
    /** The file node, the clip plug-ins (when the request includes plug-ins), a speed ramp for
        ramped fades and the level fades; null when there is no valid file to play. */
    AudioNode* createAudioNode (CreateAudioNodeParams&) override;

    /** The innermost node: a WaveAudioNode (a SubSampleWaveAudioNode when a fade ramps the
        speed) over the playback file, or the ARA reader's node when allowARA; null without a
        valid playback file. Arms the update timer when the rendered source or the proxy is missing. */
    AudioNode* createNodeForFile (LiveClipLevel, bool allowARA, juce::Range<double> editRange);

    /** The node of a clip played through its ARA reader (mode 5) with its level fades, without
        the clip's plug-ins (createAudioNode gives it with them). Null while the clip has no ARA reader. */
    AudioNode* createMelodyneAudioNode();

    /** Makes sure a mode-5 clip has its ARA reader and player. A call made while another is in
        progress returns false. */
    bool setupARA (Edit&, bool suppressErrors);
    bool setupARA (Edit& e)                         { return setupARA (e, true); }

    /** Shows the editor of the clip's ARA plug-in (setting ARA up first, with its failure
        notice); nothing without a player. */
    void showAraPluginWindow();

    /** A MIDI clip of the notes the clip's ARA plug-in found, over the clip on its track (with
        undo); null without a player or without notes. */
    Clip* createMidiClipFromAraNotes();

    /** The reader made by a successful setupARA, or null. */
    MelodyneFileReader* getMelodyneFileReader() const noexcept;

    /** Detects the source's tempo (with a progress window) and, when the result is sensible,
        gives it to the loop info; returns whether it was. */
    bool performTempoDetect();

    /** The warp markers of the clip, from the warp-time factory on first use (a wave clip's;
        null for other clips) and kept for the clip's lifetime. */
    WarpTimeManager* getWarpTimeManager() const;

    //==============================================================================
    LoopInfo& getLoopInfo() noexcept                { return loopInfo; }
    const LoopInfo& getLoopInfo() const noexcept    { return loopInfo; }

    /** Makes the clip's LOOPINFO equal to the other's (with undo). */
    void setLoopInfo (const LoopInfo&);

    /** The blocks the clip plays, in Edit time and without crossfades, for display and lengths;
        built when first asked for after a change (markChanged) or a new tempo or key map
        (invalidateLoopData). Message thread. */
    const LoopData& getLoopData();
    const LoopData& getLoopData() const;

    /** Drops the cached loop data; the Edit calls it for every audio clip when its tempo or
        key map changes. */
    void invalidateLoopData() noexcept              { loopData.reset(); }

    /** The transpose menu: "+24" .. "0" .. "-24" (12 in mode 5), with note names when there is a root. */
    juce::StringArray getPitchChoices() const;

    /** "<None>" and the twelve note names. */
    juce::StringArray getRootNoteChoices() const;

    //==============================================================================
    /** Marks are kept in the source item, in source time; times here are clip times. */
    void addMark (double time);
    void removeMark (double time);
    void moveMark (double time);

    /** The source item's marks as clip times, repeated per loop pass; indexes name the mark each came from. */
    void getRescaledMarkPoints (juce::Array<double>& times, juce::Array<int>& indexes) const;
    juce::Array<double> getRescaledMarkPoints() const override;

    bool hasBwavTimeReference() const;
    void moveToBwavTimeReference();

    //==============================================================================
    /** Refused (false) with a message from canAddClipPlugin; else appended and selected. */
    bool addClipPlugin (AudioFilter*, SelectionManager*);
    bool addClipPlugin (AudioFilter* p) override    { return addClipPlugin (p, nullptr); }

    /** Why the plug-in cannot go on this clip, or empty when it can. */
    juce::String canAddClipPlugin (const AudioFilter*) const;

    void getAllPlugins (juce::Array<AudioFilter*>&) const override;
    void sendMirrorUpdateToAllPlugins (AudioFilter&) override;
    AudioFilterList* getPluginList() override       { return &pluginList; }

    /** The items the clip plays (its takes, else its source) and, for each, the region of it in
        use: the whole item when following the tempo, else the loop or the shown part, in source seconds. */
    void getReferencedItems (juce::Array<ProjectItemID>& items, juce::Array<double>& startTimes,
                             juce::Array<double>& lengths) const override;
    juce::Array<ProjectItemID> getReferencedItems() const override;

    /** The item was replaced by a copy that starts newStart seconds into it (archiving, export):
        the clip points at the copy and its region moves back by as much. */
    void reassignReferencedItem (ProjectItemID item, ProjectItemID newID, double newStart);

    /** The use at the index of the three-array getReferencedItems, re-pointed as above. */
    void reassignReferencedItem (int referenceIndex, ProjectItemID newID, double newStart) override;

    void copyPropertiesFrom (const Clip&) override;
    void setTrack (ClipTrack*) override;

    //==============================================================================
    /** Points the clip at "render_<hash>.wav" in the Edit's temporary folder and starts (or
        reuses, or drops) the job that renders it. */
    void updateSourceFile();
    void startRenderJob();
    void cancelCurrentRender();

    /** Clears a failed render so that the next update tries again. */
    void retryRender();
    bool hasRenderFailed() const noexcept;
    SourceRenderJob* getCurrentRenderJob() const noexcept;

    /** Starts the 600 ms update timer (when proxies are allowed). */
    void startUpdateTimer();

    /** Runs a pending update at once (after a drag of clips ends). */
    void expediteUpdate();
    bool isUpdatePending() const;

    /** Proxies (and the update timer) off for clips that must not have them. */
    void setUsesProxy (bool);

    /** Follows an EFFECTS child; the clip-effects work builds the list itself. */
    void updateClipEffects();

    /** Mirrors the offset, the loop and the loop info in the source, so that the reversed
        source plays the same audio backwards. */
    void reverseLoopPoints();

    /** For a reversed clip: the loop range just set in the source's forward time (a marker's,
        say) and the offset mirrored, so that the reversed audio plays that range. */
    void updateReversedPositions();

    //==============================================================================
    /** @internal */
    void renderJobFinished (SourceRenderJob&, bool completedOk);

protected:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeParentChanged (juce::ValueTree&) override;

    /** Beats per second of the Edit's tempo at the clip's start (2 without a tempo). */
    double getBeatsPerSecondAtStart() const;

    /** Beats per second of the source by its loop info. */
    double getSourceBeatsPerSecond() const;

    bool proxyAllowed = true;

private:
    /** Mirrors a looped clip's loop range and offset within a source of that length (clip
        time), keeping the audio at the clip's end where it was at its start. */
    void mirrorLoopRange (double sourceLength);

    //==============================================================================
    GroupedCachedValue<float> gainDb, pan;
    GroupedCachedValue<bool> mute;
    GroupedCachedValue<juce::String> channels;
    GroupedCachedValue<double> fadeIn, fadeOut;
    GroupedCachedValue<int> fadeInType, fadeOutType, fadeInBehaviour, fadeOutBehaviour;
    GroupedCachedValue<bool> autoCrossfade;
    GroupedCachedValue<double> loopStart, loopLength, loopStartBeats, loopLengthBeats;
    GroupedCachedValue<int> transpose;
    GroupedCachedValue<float> pitchChange, beatSensitivity;
    GroupedCachedValue<TimeStretcher::Mode> stretchMode;
    GroupedCachedValue<TimeStretcher::ElastiqueProOptions> elastiqueOptions;
    GroupedCachedValue<bool> autoPitch, autoTempo, warpTime, isReversed, autoDetectBeats, effectsVisible;

    // Before the loop info, whose corrections of missing properties reach this clip's listener
    // while it is being built.
    bool settingUp = true;
    bool updateTimerHeld = false;   // while initialise() stops the timer anyway

    LoopInfo loopInfo;
    mutable std::unique_ptr<LoopData> loopData;     // built on demand, also by const queries
    mutable juce::ReferenceCountedObjectPtr<WarpTimeManager> warpTimeManager;   // made on first use
    bool usePreviewNode = false;
    bool araSetupFailureReported = false;     // the failure of setupARA is told once
    juce::ReferenceCountedObjectPtr<MelodyneFileReader> melodyneReader;     // mode 5 only, made by setupARA

    // What the audio nodes read every block; written here on the message thread (updateLiveLevel).
    std::atomic<float> gainFactor { 1.0f }, livePan { 0.0f };
    std::atomic<bool> liveMute { false };
    double autoFadeIn = 0.0, autoFadeOut = 0.0;
    bool useLeftChannel = true, useRightChannel = true;
    AudioFilterList pluginList;
    AsyncFunctionCaller asyncCaller;
    mutable std::unique_ptr<SourceUpdater> sourceUpdater;   // made when first needed

    // The chain and the listener that renders the clip again when the chain has changed.
    struct ClipEffectsRerenderer;
    std::unique_ptr<ClipEffectsRerenderer> clipEffectsRerenderer;
    std::unique_ptr<ClipEffects> clipEffects;

    /** Makes or drops the chain as the EFFECTS child and canUseProxy say. */
    void updateClipEffectsList();

    friend class ClipEffects;

    enum AsyncFunctions
    {
        updateCrossfadesFunction = 0,
        updateCrossfadesAndOthersFunction = 1,
        fillMissingLoopInfoFunction = 2
    };

    void correctStoredValues();
    void convertLegacyStretchMode();
    void updateLiveLevel();
    void updateChannelFlags();
    void convertLoopForAutoTempoChange();
    bool isUndoingOrRedoing() const;
    void refreshSourceFromItem();
    int findNearestMark (double time) const;
    bool canStartUpdateTimer() const noexcept;
    SourceUpdater& getSourceUpdater() const;

    /** Speeds this close to 1 play unstretched. */
    static bool differsFromUnitSpeed (double speed) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioClipBase)
};

} // namespace fervaline_engine
