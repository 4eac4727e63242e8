/*
 * Holds the settings of an audio clip (level, fades, loop, stretch, pitch, marks, plug-ins and
 * effects) and keeps what depends on them in step. A typical setter limits its value and writes a
 * property; valueTreePropertyChanged then refreshes caches, converts dependent values and marks
 * the clip changed, so undo and redo take the same path. The loop is stored in seconds or in
 * beats, and tempo following decides which pair counts. Crossfades, which involve neighbouring
 * clips, are recalculated through asyncCaller, while source updates and audio nodes are left to
 * helper objects.
 */
#include "fervaline_AudioClipBase.h"
#include "fervaline_MidiClip.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../../plugins/ARA/fervaline_MelodyneFileReader.h"
#include "fervaline_AudioClipNodeBuilder.h"
#include "fervaline_AudioClipSourceUpdater.h"
#include "fervaline_ClipEffects.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "fervaline_BeatDetector.h"
#include "fervaline_ProxyRenderingInfo.h"
#include "fervaline_WarpTimeManager.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_PitchSetting.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../automation/fervaline_AutomatableParameter.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_LevelHelpers.h"
#include "../../utilities/fervaline_NoteNames.h"

namespace fervaline_engine
{

namespace
{
    // In seconds, 48 hours. It limits a looping clip, and findNearestMark starts its search from
    // it, so a mark at least this far away is not found.
    constexpr double maximumLoopingLength = 172800.0;
    // The limit in seconds while the source reports no usable length, so that such a clip is not
    // forced down to nothing.
    constexpr double lengthOfUnknownSource = 100000.0;
    // Clips that overlap by no more than these 10 ms count as merely adjoining and get no
    // automatic crossfade.
    constexpr double crossfadeTolerance = 0.01;

    bool isFiniteNumber (double v) noexcept     { return std::isfinite (v); }

}

//==============================================================================
AudioClipBase::AudioClipBase (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id, Type type)
    : Clip (v, t, id, type),
      loopInfo (state.getOrCreateChildWithName (IDs::LOOPINFO, nullptr), getUndoManager(), true),
      pluginList (edit)
{
    // Values bound with this manager can be undone. The last argument of referTo is the default
    // that applies while the tree lacks the property.
    auto* um = getUndoManager();

    gainDb.referTo (cachedValues, IDs::gain, um, 0.0f);
    pan.referTo (cachedValues, IDs::pan, um, 0.0f);
    mute.referTo (cachedValues, IDs::mute, um, false);
    channels.referTo (cachedValues, IDs::channels, um);
    fadeIn.referTo (cachedValues, IDs::fadeIn, um, 0.0);
    fadeOut.referTo (cachedValues, IDs::fadeOut, um, 0.0);
    fadeInType.referTo (cachedValues, IDs::fadeInType, um, (int) linearFade);
    fadeOutType.referTo (cachedValues, IDs::fadeOutType, um, (int) linearFade);
    autoCrossfade.referTo (cachedValues, IDs::autoCrossfade, um, false);
    fadeInBehaviour.referTo (cachedValues, IDs::fadeInBehaviour, um, (int) gainFade);
    fadeOutBehaviour.referTo (cachedValues, IDs::fadeOutBehaviour, um, (int) gainFade);
    loopStart.referTo (cachedValues, IDs::loopStart, um, 0.0);
    loopLength.referTo (cachedValues, IDs::loopLength, um, 0.0);
    loopStartBeats.referTo (cachedValues, IDs::loopStartBeats, um, 0.0);
    loopLengthBeats.referTo (cachedValues, IDs::loopLengthBeats, um, 0.0);
    transpose.referTo (cachedValues, IDs::transpose, um, 0);
    pitchChange.referTo (cachedValues, IDs::pitchChange, um, 0.0f);
    beatSensitivity.referTo (cachedValues, IDs::beatSensitivity, um, 0.5f);

    // Has to come before stretchMode is bound, because referTo caches what the tree holds at that
    // moment.
    convertLegacyStretchMode();
    stretchMode.referTo (cachedValues, IDs::elastiqueMode, um, TimeStretcher::disabled);
    elastiqueOptions.referTo (cachedValues, IDs::elastiqueOptions, um);

    autoPitch.referTo (cachedValues, IDs::autoPitch, um, false);
    autoTempo.referTo (cachedValues, IDs::autoTempo, um, false);
    warpTime.referTo (cachedValues, IDs::warpTime, um, false);
    isReversed.referTo (cachedValues, IDs::isReversed, um, false);
    autoDetectBeats.referTo (cachedValues, IDs::autoDetectBeats, um, false);

    // Needs the values above bound, and comes before updateLiveLevel so that playback starts from
    // corrected gain and pan.
    correctStoredValues();
    updateLiveLevel();

    // A view setting: showing the effects is no edit.
    effectsVisible.referTo (cachedValues, IDs::effectsVisible, nullptr, false);

    updateChannelFlags();
    pluginList.initialiseOnDemand (state);

    // The two crossfade functions differ in whether the neighbours are recalculated too. That
    // matters when this clip's move or switch alters their overlaps as well.
    asyncCaller.addFunction (updateCrossfadesFunction, [this] { updateAutoCrossfades (false); });
    asyncCaller.addFunction (updateCrossfadesAndOthersFunction, [this] { updateAutoCrossfades (true); });
    asyncCaller.addFunction (fillMissingLoopInfoFunction, [this] { fillMissingLoopInfo(); });
    // Kept as the last step: until now valueTreePropertyChanged returns at once, so the
    // corrections above cause no change notices.
    settingUp = false;
}

//==============================================================================
struct AudioClipBase::ClipEffectsRerenderer  : public ClipEffects::Listener
{
    explicit ClipEffectsRerenderer (AudioClipBase& c) : clip (c) {}

    // A changed chain renders again, whether or not an editor shows the effects.
    void effectsChanged() override      { clip.retryRender(); }

    AudioClipBase& clip;
};

AudioClipBase::~AudioClipBase()
{
    // Its player's model objects go while the Edit's document is still there.
    melodyneReader = nullptr;
    // The effects go before their listener, since they were given a raw pointer to it in
    // updateClipEffectsList.
    clipEffects.reset();
    clipEffectsRerenderer.reset();
    sourceUpdater.reset();

    // A render job may keep the manager a while longer.
    if (auto manager = std::move (warpTimeManager))
        manager->clipDeleted();
}

// Fetched at the first request and then kept. While there is no factory, or it has nothing for
// this clip, the result is null and the next call asks again, so callers must test it.
WarpTimeManager* AudioClipBase::getWarpTimeManager() const
{
    // Only wave clips get one; while the clip is being built it is not one yet.
    if (warpTimeManager == nullptr)
        if (auto* factory = WarpTimeFactory::getInstance())
            warpTimeManager = factory->getWarpTimeManager (const_cast<AudioClipBase&> (*this));

    return warpTimeManager.get();
}

bool AudioClipBase::differsFromUnitSpeed (double speed) noexcept
{
    // The margin keeps a stored 1.00001, whose binary value lies a hair above, inside.
    return std::abs (speed - 1.0) > 1.0e-5 + 1.0e-12;
}

//==============================================================================
void AudioClipBase::convertLegacyStretchMode()
{
    // Corrections of what a file holds are no edit: they are written without undo.
    if (state.hasProperty (IDs::timeStretch) && (bool) state[IDs::timeStretch])
        state.setProperty (IDs::elastiqueMode, (int) state[IDs::stretchMode], nullptr);

    // Reads the property after the copy above, so both steps can apply: a file with timeStretch on
    // and a stretchMode of 3 first gets elastiqueMode 3, then elastiquePro.
    auto mode = (int) state[IDs::elastiqueMode];

    if (mode >= 1 && mode <= 4)
        state.setProperty (IDs::elastiqueMode, (int) TimeStretcher::elastiquePro, nullptr);
}

// Brings stored values into their ranges without undo, writing just those that were out of range,
// so a sound file leaves its tree untouched.
void AudioClipBase::correctStoredValues()
{
    auto correct = [] (auto& value, auto lo, auto hi, auto whenNotANumber)
    {
        // A pan of 1.5 becomes 1. For a NaN the default is written, because comparing it with NaN
        // by != is true; jlimit alone would have let the NaN through.
        auto v = value.get();
        auto fixed = std::isnan ((double) v) ? whenNotANumber : juce::jlimit (lo, hi, v);

        if (fixed != v)
            value.setValue (fixed, nullptr);
    };

    correct (pan, -1.0f, 1.0f, 0.0f);
    correct (gainDb, minimumGainDb, maximumGainDb, 0.0f);
    correct (pitchChange, -maximumPitchChange, maximumPitchChange, 0.0f);
    correct (beatSensitivity, 0.0f, 1.0f, 0.5f);
    correct (transpose, -maximumTransposeSemitones, maximumTransposeSemitones, 0);

    // Setters bound loops by the source's length, which a subclass gives only once it is built.
    for (auto* value : { &fadeIn, &fadeOut, &loopStart, &loopLength, &loopStartBeats, &loopLengthBeats })
        correct (*value, 0.0, Clip::maximumLength * 50.0, 0.0);

    auto length = juce::jmax (0.0, getLength());
    auto fades = fadeIn.get() + fadeOut.get();

    // Both fades shrink by the same factor, taken from the total before either is written. Fades
    // of 3 and 5 seconds on a 4 second clip become 1.5 and 2.5. The total is above zero here, so
    // the division holds.
    if (fades > length)
    {
        fadeIn.setValue (fadeIn.get() * length / fades, nullptr);
        fadeOut.setValue (fadeOut.get() * length / fades, nullptr);
    }
}

// Copies the level from the cached values into atomics that another thread can read. The three are
// stored independently, so a reader may briefly see a new gain with the old pan. Refresh the
// cached values before calling this.
void AudioClipBase::updateLiveLevel()
{
    gainFactor.store (decibelsToGain (gainDb.get()), std::memory_order_relaxed);
    livePan.store (pan.get(), std::memory_order_relaxed);
    liveMute.store (mute.get(), std::memory_order_relaxed);
}

// The text "l" means left alone and "r" right alone; anything else, the empty default included,
// means both. The two flags therefore cannot both be false.
void AudioClipBase::updateChannelFlags()
{
    auto text = channels.get();
    useLeftChannel = text != "r";
    useRightChannel = text != "l";
}

//==============================================================================
void AudioClipBase::markChanged()
{
    // The next getLoopData builds the data afresh. A reference obtained from it earlier is
    // dangling after this line.
    loopData.reset();
    Clip::markChanged();
    startUpdateTimer();

    // A moved or trimmed clip (or a new file) reaches its ARA plug-in's model.
    if (melodyneReader != nullptr)
        melodyneReader->contentHasChanged();
}

void AudioClipBase::initialise()
{
    FERVALINE_CRASH_TRACER

    {
        // Finding the source marks the clip changed, which would start the update timer only
        // for it to be stopped here: on load that is a timer start and stop per clip.
        const juce::ScopedValueSetter<bool> holdTimer (updateTimerHeld, true);
        Clip::initialise();
        updateClipEffectsList();
        refreshSourceFromItem();
    }

    // The hold above refuses new starts through startUpdateTimer; this ends a timer that was
    // already running.
    if (sourceUpdater != nullptr)
        sourceUpdater->stopUpdateTimer();

    if (! hasRenderFailed() && needsRender())
    {
        // The file is derived from the clip's hash, so a clip whose settings give another hash is
        // pointed at another render.
        auto renderFile = getRenderFileForHash (edit.getTempDirectory (false), getHash());

        if (renderFile != getSourceFile())
            setSourceFile (renderFile, false);
    }

    // Posted rather than called, so initialise returns without waiting for the loop information.
    asyncCaller.updateAsync (fillMissingLoopInfoFunction);

    // A loaded clip learns its crossfades here: nothing else changes to ask for them.
    if (getAutoCrossfade())
        asyncCaller.updateAsync (updateCrossfadesFunction);
}

// A clip without a valid source ID keeps the file it has.
void AudioClipBase::refreshSourceFromItem()
{
    if (getSourceID().isValid())
        refreshSourceFilePath();
}

void AudioClipBase::flushPluginStateToValueTree()
{
    Clip::flushPluginStateToValueTree();

    if (clipEffects != nullptr)
        clipEffects->flushStateToValueTree();
}

bool AudioClipBase::isSuitableForTrack (const Track& t) const
{
    return dynamic_cast<const AudioTrack*> (&t) != nullptr;
}

// Gives the longest the clip may be, in seconds of the Edit. A loop has a fixed limit; otherwise
// the source decides, so 10 seconds at speed 2 allow 5.
double AudioClipBase::getMaximumLength()
{
    if (isLooping())
        return maximumLoopingLength;

    auto sourceLength = getSourceLength();

    // Written as a negation so that a NaN length is caught along with zero and negative ones.
    if (! (sourceLength > 0.0))
        return lengthOfUnknownSource;

    if (! getAutoTempo())
        return sourceLength / getSpeedRatio();

    // With tempo following the source's beats are laid out from the clip's start through the tempo
    // map: 8 beats at a steady 120 bpm give 4 seconds, and tempo changes on the way are counted.
    auto& tempo = edit.getTempoSequence();
    return tempo.beatsToTime (getStartBeat() + loopInfo.getNumBeats()) - getStart();
}

//==============================================================================
void AudioClipBase::renderComplete()
{
    // Drops the cached loop data before the graph is rebuilt and the effects are told, so both
    // find the clip up to date.
    markChanged();
    edit.requestGraphRebuild();

    if (clipEffects != nullptr)
        clipEffects->sendEffectsRendered();
}

// Also decides whether clip effects may exist: updateClipEffectsList drops them for a warped or
// reversed clip.
bool AudioClipBase::canUseProxy() const
{
    return ! getWarpTime() && ! getIsReversed();
}

bool AudioClipBase::isUsingFile (const AudioFile& f) const
{
    // Refused first, as a null file could otherwise match a clip whose own file is not set.
    if (f.isNull())
        return false;

    return getPlaybackFile() == f || getAudioFile() == f
            || (clipEffects != nullptr && clipEffects->isUsingFile (f));
}

// While the clip plays a render, the figures come from the project item's original file; the
// clip's own file is the fallback when that cannot be found.
AudioFileInfo AudioClipBase::getWaveInfo() const
{
    if (needsRender())
    {
        auto itemFile = edit.findSourceFileForItem (getSourceID());

        if (itemFile != juce::File())
            return AudioFile (itemFile).getInfo();
    }

    return getAudioFile().getInfo();
}

bool AudioClipBase::areProxiesAllowed() const noexcept
{
    // An Edit opened to render or to look at must never make or delete proxies: another Edit
    // object of the same ID shares its temporary folder.
    return proxyAllowed && (edit.getOpenFlags() & Edit::noProxies) == 0;
}

//==============================================================================
AudioClipBase::SourceUpdater& AudioClipBase::getSourceUpdater() const
{
    // Made at the first call that needs it. The status queries below test the pointer instead, so
    // asking whether a render failed or is running does not create an updater.
    if (sourceUpdater == nullptr)
        sourceUpdater = std::make_unique<SourceUpdater> (const_cast<AudioClipBase&> (*this));

    return *sourceUpdater;
}

AudioFile AudioClipBase::getPlaybackFile() const                        { return getSourceUpdater().getPlaybackFile(); }
juce::int64 AudioClipBase::getProxyHash() const                         { return getSourceUpdater().getProxyHash(); }
AudioFile AudioClipBase::getProxyFile (bool timeStretched) const        { return getSourceUpdater().getProxyFile (timeStretched); }
std::unique_ptr<ProxyRenderingInfo> AudioClipBase::createProxyRenderingInfo()   { return getSourceUpdater().createProxyRenderingInfo(); }
const AudioFile& AudioClipBase::getLastProxyFile() const                { return getSourceUpdater().getLastProxyFile(); }
void AudioClipBase::proxyRendered (const AudioFile& proxy)              { getSourceUpdater().proxyRendered (proxy); }
bool AudioClipBase::performTempoDetect()                                { return getSourceUpdater().performTempoDetect(); }
void AudioClipBase::updateSourceFile()                                  { getSourceUpdater().updateSourceFile(); }
void AudioClipBase::startRenderJob()                                    { getSourceUpdater().startRenderJob(); }
void AudioClipBase::retryRender()                                       { getSourceUpdater().retryRender(); }
void AudioClipBase::renderJobFinished (SourceRenderJob& job, bool ok)   { getSourceUpdater().renderJobFinished (job, ok); }

void AudioClipBase::cancelCurrentRender()
{
    if (sourceUpdater != nullptr)
        sourceUpdater->cancelCurrentRender();
}

bool AudioClipBase::hasRenderFailed() const noexcept
{
    return sourceUpdater != nullptr && sourceUpdater->hasRenderFailed();
}

SourceRenderJob* AudioClipBase::getCurrentRenderJob() const noexcept
{
    return sourceUpdater != nullptr ? sourceUpdater->getCurrentRenderJob() : nullptr;
}

bool AudioClipBase::canStartUpdateTimer() const noexcept
{
    return ! updateTimerHeld && areProxiesAllowed();
}

void AudioClipBase::startUpdateTimer()
{
    // A clip that may not run updates gets no updater for it.
    if (canStartUpdateTimer())
        getSourceUpdater().startUpdateTimer();
}

void AudioClipBase::expediteUpdate()
{
    if (sourceUpdater != nullptr)
        sourceUpdater->expediteUpdate();
}

bool AudioClipBase::isUpdatePending() const
{
    return sourceUpdater != nullptr && sourceUpdater->isUpdatePending();
}

void AudioClipBase::setUsesProxy (bool b)
{
    // The running timer stops whichever way the switch goes. Allowing proxies again starts nothing
    // by itself; the next markChanged does.
    proxyAllowed = b;

    if (sourceUpdater != nullptr)
        sourceUpdater->stopUpdateTimer();
}

//==============================================================================
AudioNode* AudioClipBase::createAudioNode (CreateAudioNodeParams& params)
{
    return NodeBuilder (*this).createAudioNode (params);
}

AudioNode* AudioClipBase::createNodeForFile (LiveClipLevel level, bool allowARA, juce::Range<double> editRange)
{
    return NodeBuilder (*this).createNodeForFile (level, allowARA, editRange);
}

AudioNode* AudioClipBase::createMelodyneAudioNode()     { return NodeBuilder (*this).createMelodyneAudioNode(); }
bool AudioClipBase::setupARA (Edit& e, bool suppressErrors)  { return NodeBuilder (*this).setupARA (e, suppressErrors); }

// A reader that is held but not valid is reported as null, so the result can be used without a
// further validity test.
MelodyneFileReader* AudioClipBase::getMelodyneFileReader() const noexcept
{
    return melodyneReader != nullptr && melodyneReader->isValid() ? melodyneReader.get() : nullptr;
}

void AudioClipBase::showAraPluginWindow()
{
    // The reader is dereferenced on the strength of setupARA returning true.
    if (setupARA (edit, false))
        melodyneReader->showPluginWindow();
}

Clip* AudioClipBase::createMidiClipFromAraNotes()
{
    // Returns null if ARA cannot be set up, the clip is on no clip track, or the analysis has no
    // notes; an empty MIDI clip is not left behind.
    if (! setupARA (edit, false) || getClipTrack() == nullptr)
        return nullptr;

    auto notes = melodyneReader->getAnalysedMIDISequence();

    if (notes.getNumEvents() == 0)
        return nullptr;

    // The plug-in's times are the source's seconds; the clip plays the source from offset x
    // speed, speed times as fast.
    const auto speed = juce::jmax (1.0e-6, getSpeedRatio());

    // Turns source seconds into Edit time: with a start of 10, speed 2 and offset 1, a note at 4
    // seconds lands at 10 + 4 / 2 - 1 = 11.
    for (auto* e : notes)
        e->message.setTimeStamp (getStart() + e->message.getTimeStamp() / speed - getOffset());

    auto* created = getClipTrack()->insertNewClip (TrackItem::Type::midi, { getStart(), getEnd() }, nullptr);

    if (auto* midi = dynamic_cast<MidiClip*> (created))
    {
        midi->setName (getName());
        midi->mergeInMidiSequence (notes, true);
    }

    // May be null when the track made no clip; the cast above then skips the naming and merging.
    return created;
}

//==============================================================================
void AudioClipBase::setMuted (bool b)
{
    // Written only on a difference, so repeating a value causes no change notice and an unset
    // property stays unset. Many setters below use the same test.
    if (mute.get() != b)
        mute = b;
}

float AudioClipBase::limitGainDb (float dB) noexcept
{
    // NaN is handled apart because jlimit's comparisons are false for it and would hand it back
    // unchanged.
    return std::isnan (dB) ? 0.0f : juce::jlimit (minimumGainDb, maximumGainDb, dB);
}

float AudioClipBase::limitPan (float p) noexcept
{
    // Values close to the middle snap to it: 0.005 becomes 0, while 0.02 stays.
    return std::isnan (p) || std::abs (p) < 0.01f ? 0.0f : juce::jlimit (-1.0f, 1.0f, p);
}

void AudioClipBase::setGainDB (float dB)
{
    dB = limitGainDb (dB);

    if (gainDb.get() != dB)
        gainDb = dB;
}

void AudioClipBase::setPan (float newPan)
{
    newPan = limitPan (newPan);

    if (pan.get() != newPan)
        pan = newPan;
}

void AudioClipBase::setLeftChannelActive (bool b)
{
    if (b == useLeftChannel)
        return;

    // Switching left off yields right alone, even if right was off before, so the clip keeps one
    // channel. The flags follow when the property change reaches updateChannelFlags.
    channels = b ? (useRightChannel ? juce::String() : juce::String ("l")) : juce::String ("r");
}

void AudioClipBase::setRightChannelActive (bool b)
{
    if (b == useRightChannel)
        return;

    // The mirror of the left setter: switching right off on a right-only clip leaves it with left
    // alone.
    channels = b ? (useLeftChannel ? juce::String() : juce::String ("r")) : juce::String ("l");
}

//==============================================================================
double AudioClipBase::getFadeIn() const
{
    // The automatic length counts only on a side where a neighbour overlaps; elsewhere the stored
    // fade plays on. Stored values are not altered by the scaling below: fades of 1 and 3 on a 2
    // second clip play as 0.5 and 1.5.
    auto in = getAutoCrossfade() && getOverlappingClip (0) != nullptr ? autoFadeIn : fadeIn.get();
    auto out = getAutoCrossfade() && getOverlappingClip (1) != nullptr ? autoFadeOut : fadeOut.get();
    auto length = getLength();

    // Both fades as they play share the clip: scaled together when they would not fit.
    if (in + out > length && in + out > 0.0)
        return in * juce::jmax (0.0, length) / (in + out);

    return in;
}

double AudioClipBase::getFadeOut() const
{
    // Has to choose and scale exactly as getFadeIn does, or the two fades would no longer add up
    // to at most the clip's length.
    auto in = getAutoCrossfade() && getOverlappingClip (0) != nullptr ? autoFadeIn : fadeIn.get();
    auto out = getAutoCrossfade() && getOverlappingClip (1) != nullptr ? autoFadeOut : fadeOut.get();
    auto length = getLength();

    if (in + out > length && in + out > 0.0)
        return out * juce::jmax (0.0, length) / (in + out);

    return out;
}

void AudioClipBase::setFadeIn (double seconds)
{
    auto length = getLength();
    // Infinite or NaN input counts as no fade, and anything longer than the clip is cut to it.
    seconds = isFiniteNumber (seconds) ? juce::jlimit (0.0, length, seconds) : 0.0;

    if (fadeIn.get() != seconds)
        fadeIn = seconds;

    // The fade being set wins: on a 4 second clip with a fade-out of 2, a fade-in of 3 cuts the
    // fade-out to 1.
    if (seconds + fadeOut.get() > length)
        fadeOut = length - seconds;
}

void AudioClipBase::setFadeOut (double seconds)
{
    auto length = getLength();
    seconds = isFiniteNumber (seconds) ? juce::jlimit (0.0, length, seconds) : 0.0;

    if (fadeOut.get() != seconds)
        fadeOut = seconds;

    // Here the fade-out wins and the fade-in gives way, the reverse of setFadeIn.
    if (seconds + fadeIn.get() > length)
        fadeIn = length - seconds;
}

void AudioClipBase::setFadeInType (int newType)
{
    // Choosing the same type again still marks the clip changed; no property moves then, so no
    // callback would do it.
    if (fadeInType.get() != newType)
        fadeInType = newType;
    else
        markChanged();
}

void AudioClipBase::setFadeOutType (int newType)
{
    if (fadeOutType.get() != newType)
        fadeOutType = newType;
    else
        markChanged();
}

void AudioClipBase::setFadeInBehaviour (FadeBehaviour b)
{
    if (fadeInBehaviour.get() != (int) b)
        fadeInBehaviour = (int) b;
}

void AudioClipBase::setFadeOutBehaviour (FadeBehaviour b)
{
    if (fadeOutBehaviour.get() != (int) b)
        fadeOutBehaviour = (int) b;
}

void AudioClipBase::setAutoCrossfade (bool b)
{
    if (autoCrossfade.get() != b)
        autoCrossfade = b;
}

void AudioClipBase::applyMinimumFades()
{
    // Goes through the setters, which trade the fades against each other. On a clip long enough
    // for one minimum fade but not two, the later fade-out takes its length and the fade-in gets
    // the rest.
    if (fadeIn.get() < minimumFade)
        setFadeIn (minimumFade);

    if (fadeOut.get() < minimumFade)
        setFadeOut (minimumFade);
}

void AudioClipBase::checkFadeLengths()
{
    auto length = juce::jmax (0.0, getLength());
    auto storedTotal = fadeIn.get() + fadeOut.get();

    if (storedTotal > length)
    {
        // One factor taken before the first write serves both fades: 4 and 8 on a 6 second clip
        // are halved to 2 and 4. These writes can be undone, unlike the corrections at load.
        auto scale = length / storedTotal;
        fadeIn = fadeIn.get() * scale;
        fadeOut = fadeOut.get() * scale;
    }

    // The automatic fades are plain members outside the tree, so they are scaled apart from the
    // stored ones and leave no undo step.
    auto autoTotal = autoFadeIn + autoFadeOut;

    if (autoTotal > length)
    {
        auto scale = length / autoTotal;
        autoFadeIn *= scale;
        autoFadeOut *= scale;
    }
}

void AudioClipBase::updateAutoCrossfades (bool updateOthers)
{
    auto* previous = getOverlappingClip (0);
    auto* next = getOverlappingClip (1);

    // Neighbours are called with false, which stops the update from bouncing back and forth. They
    // are updated even if this clip has its own crossfade switched off, since theirs may be on.
    if (updateOthers)
    {
        if (previous != nullptr)  previous->updateAutoCrossfades (false);
        if (next != nullptr)      next->updateAutoCrossfades (false);
    }

    if (! getAutoCrossfade())
        return;

    // The fade covers the overlap: a previous clip ending at 5 and a start at 4 give 1 second.
    // Without a neighbour the stored fade is taken over.
    autoFadeIn = previous != nullptr ? previous->getEnd() - getStart() : fadeIn.get();
    autoFadeOut = next != nullptr ? getEnd() - next->getStart() : fadeOut.get();
    checkFadeLengths();
}

// Finds the audio clip to crossfade with, the next one for direction 1 and the previous one
// otherwise, going by the order of the track's clip list. Null means no track, no place in its
// list or no suitable overlap.
AudioClipBase* AudioClipBase::getOverlappingClip (int direction) const
{
    auto* ct = getClipTrack();

    if (ct == nullptr)
        return nullptr;

    auto& clips = ct->getClips();
    auto index = clips.indexOf (const_cast<AudioClipBase*> (this));

    if (index < 0)
        return nullptr;

    if (direction == 1)
    {
        // For a clip from 0 to 10, one from 9 to 12 qualifies. One from 3 to 6 is skipped because
        // it ends inside, and one starting at 9.995 because the overlap stays within the
        // tolerance.
        for (int i = index + 1; i < clips.size(); ++i)
            if (auto* other = dynamic_cast<AudioClipBase*> (clips.getUnchecked (i)))
                if (other->getStart() + crossfadeTolerance >= getStart()
                     && other->getStart() + crossfadeTolerance < getEnd()
                     && ! containsTime (other->getEnd()))
                    return other;

        return nullptr;
    }

    // Searches backwards for a clip that ends inside this one but does not start inside it: for a
    // clip from 4 to 10, one from 0 to 5 qualifies.
    for (int i = index; --i >= 0;)
        if (auto* other = dynamic_cast<AudioClipBase*> (clips.getUnchecked (i)))
            if (containsTime (other->getEnd() - crossfadeTolerance) && ! containsTime (other->getStart()))
                return other;

    return nullptr;
}

void AudioClipBase::copyFadeToAutomation (bool useFadeIn)
{
    FERVALINE_CRASH_TRACER
    auto range = useFadeIn ? juce::Range<double> (getStart(), getStart() + getFadeIn())
                           : juce::Range<double> (getEnd() - getFadeOut(), getEnd());

    auto refuse = [] (const char* reason)
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Could not create automation.") + "\r\n\r\n" + TRANS (reason));
    };

    // The range comes from the fades as they play, so an automatic crossfade can be copied as
    // well.
    if (range.isEmpty())
        return refuse ("No fade found for this clip");

    auto* track = dynamic_cast<AudioTrack*> (getTrack());

    if (track == nullptr)
        return;

    auto* volume = track->getPluginList().getVolumeAndPanFilter();
    auto* param = volume != nullptr ? volume->getVolumeParameter() : nullptr;

    if (param == nullptr)
        return refuse ("No volume filter was found for this track, please insert one and try again");

    auto& curve = param->getCurve();
    // The user is asked only if a point follows the fade's start and lies no later than its end.
    // Cancelling returns before anything has been altered.
    auto firstInside = curve.nextIndexAfter (range.getStart());

    if (firstInside < curve.getNumPoints() && curve.getPointTime (firstInside) <= range.getEnd())
        if (! ApplicationServices::get().showOkCancelBox (TRANS ("Overwrite Existing Automation?"),
                                                          TRANS ("There is already automation in this region, applying the curve will overwrite it. Is this OK?"),
                                                          TRANS ("OK"), TRANS ("Cancel")))
            return;

    auto length = range.getLength();
    // The curve's level at the full end of the fade is what the fade rises to or falls from; it
    // must be read before the merge changes the curve. With 0.7, lo is 0 and hi is 0.7.
    auto v = curve.getValueAt (useFadeIn ? range.getEnd() : range.getStart());
    auto lo = juce::jmin (0.0f, v), hi = juce::jmax (0.0f, v);
    auto type = useFadeIn ? getFadeInType() : getFadeOutType();

    // The fade as a curve of its own from 0, merged in over the fade with both ends left open.
    AutomationCurve fade;
    fade.setOwnerParameter (param);

    if (type == convexFade || type == concaveFade || type == sCurveFade)
    {
        // A curved shape is approximated by ten points at ninths of the length. A fade-out asks
        // for the gain at 1 - a, so the same shape runs backwards.
        for (int i = 0; i < 10; ++i)
        {
            auto a = (float) i / 9.0f;
            fade.addPoint (a * length, lo + (hi - lo) * getFadeCurveGain (type, useFadeIn ? a : 1.0f - a), 0.0f);
        }
    }
    else if (useFadeIn)
    {
        fade.addPoint (0.0, lo, 0.0f);
        fade.addPoint (length, hi - lo, 0.0f);
    }
    else
    {
        fade.addPoint (0.0, hi - lo, 0.0f);
        fade.addPoint (length, lo, 0.0f);
    }

    curve.mergeOtherCurve (fade, range.getStart(), range.getEnd(), 0.0, 0.0, true, true);

    if (useFadeIn)
    {
        int numNearStart = 0;

        // Counts points of the whole curve up to 9 % into the fade, which is short of the second
        // sampled point at one ninth. When there are exactly two, the curve's first point is
        // removed.
        for (int i = 0; i < curve.getNumPoints(); ++i)
            if (curve.getPointTime (i) <= range.getStart() + 0.09 * length)
                ++numNearStart;

        if (numNearStart == 2)
            curve.removePoint (0);

        // The automation now does the fading; keeping the clip's own fade would apply it twice.
        setFadeIn (0.0);
    }
    else
    {
        setFadeOut (0.0);
    }

    track->setCurrentAutomationParameter (param);
    edit.startUndoTransactionTimer();
}

//==============================================================================
bool AudioClipBase::canLoop() const
{
    return getTimeStretchMode() != TimeStretcher::melodyne;
}

bool AudioClipBase::isLooping() const
{
    // Only the length in the unit in force counts. A length left over in the other unit does not
    // make the clip loop.
    return getAutoTempo() ? loopLengthBeats.get() > 0.0 : loopLength.get() > 0.0;
}

bool AudioClipBase::isLoopingInBeats() const
{
    return isLooping() && getAutoTempo();
}

// The tempo at the clip's start, with 2 beats per second (120 bpm) when there are no tempo
// sections. The loop getters convert with this single figure, so tempo changes further along do
// not enter: 4 beats at 120 bpm are 2 seconds.
double AudioClipBase::getBeatsPerSecondAtStart() const
{
    auto& tempo = edit.getTempoSequence();
    return tempo.getSections().empty() ? 2.0 : tempo.getBeatsPerSecondAt (getStart());
}

// The tempo of the recording itself, as opposed to that of the Edit; the ratio of the two is how
// far a tempo-following clip is stretched.
double AudioClipBase::getSourceBeatsPerSecond() const
{
    auto info = getWaveInfo();
    return loopInfo.getBeatsPerSecond (info.sampleRate, info.lengthInSamples);
}

double AudioClipBase::getLoopStartBeats() const
{
    return isLoopingInBeats() ? loopStartBeats.get() : loopStart.get() * getBeatsPerSecondAtStart();
}

double AudioClipBase::getLoopStart() const
{
    return isLoopingInBeats() ? loopStartBeats.get() / getBeatsPerSecondAtStart() : loopStart.get();
}

double AudioClipBase::getLoopLengthBeats() const
{
    return isLoopingInBeats() ? loopLengthBeats.get() : loopLength.get() * getBeatsPerSecondAtStart();
}

double AudioClipBase::getLoopLength() const
{
    return isLoopingInBeats() ? loopLengthBeats.get() / getBeatsPerSecondAtStart() : loopLength.get();
}

juce::Range<double> AudioClipBase::getLoopRange() const
{
    if (isLoopingInBeats())
    {
        auto bps = getBeatsPerSecondAtStart();
        auto start = loopStartBeats.get() / bps;
        // Holds the end at or behind the start, so a negative length gives an empty range.
        return { start, juce::jmax ((loopStartBeats.get() + loopLengthBeats.get()) / bps, start) };
    }

    return { loopStart.get(), juce::jmax (loopStart.get() + loopLength.get(), loopStart.get()) };
}

void AudioClipBase::setLoopRange (juce::Range<double> range)
{
    auto start = range.getStart();
    auto length = range.getLength();

    if (getAutoTempo())
    {
        auto& tempo = edit.getTempoSequence();
        auto startBeats = start * getBeatsPerSecondAtStart();
        // The length goes through the tempo map from the clip's start, while the start position
        // uses the tempo there. At a steady 120 bpm, 1 to 3 seconds becomes a start of 2 beats and
        // a length of 4.
        auto lengthBeats = tempo.timeToBeats (getStart() + length) - tempo.timeToBeats (getStart());
        setLoopRangeBeats ({ startBeats, startBeats + lengthBeats });
        return;
    }

    // Source length as it lasts in the clip, which bounds the start; the length may reach 50 times
    // that. Without a usable source length both become 0, which switches the loop off.
    auto sourceLength = getSourceLength() / getSpeedRatio();
    sourceLength = sourceLength > 0.0 ? sourceLength : 0.0;
    start = isFiniteNumber (start) ? juce::jlimit (0.0, sourceLength, start) : 0.0;
    length = isFiniteNumber (length) ? juce::jlimit (0.0, 50.0 * sourceLength, length) : 0.0;

    if (loopStart.get() != start)       loopStart = start;
    if (loopLength.get() != length)     loopLength = length;
}

void AudioClipBase::setLoopRangeBeats (juce::Range<double> range)
{
    // The bounds come from the loop information: with 8 beats the start is held to 8 and the
    // length to 16, so a request for 20 is cut.
    auto numBeats = juce::jmax (0.0, loopInfo.getNumBeats());
    auto start = isFiniteNumber (range.getStart()) ? juce::jlimit (0.0, numBeats, range.getStart()) : 0.0;
    auto length = isFiniteNumber (range.getLength()) ? juce::jlimit (0.0, 2.0 * numBeats, range.getLength()) : 0.0;

    // An unchanged range returns before the lines below, which would reset the speed and switch
    // tempo following on.
    if (start == loopStartBeats.get() && length == loopLengthBeats.get())
        return;

    // Calls the base class directly, because this class's own setter does nothing while tempo
    // following is on and would otherwise rescale the loop.
    Clip::setSpeedRatio (1.0);

    // Tempo following first: switching it on converts a loop in seconds, which the new beat
    // values then replace instead of the other way round.
    setAutoTempo (true);

    if (loopStartBeats.get() != start)      loopStartBeats = start;
    if (loopLengthBeats.get() != length)    loopLengthBeats = length;
}

void AudioClipBase::setNumberOfLoops (int numLoops)
{
    // One pass is the shorter of the clip and its source at the current speed. A 10 second source
    // at speed 2 under an 8 second clip gives 5.
    auto oneLoop = juce::jmin (getLength(), getSourceLength() / getSpeedRatio());

    if (! (oneLoop > 0.0))
        return;

    if (getAutoTempo())
    {
        auto& tempo = edit.getTempoSequence();
        auto startBeats = getOffsetInBeats();
        auto lengthBeats = tempo.timeToBeats (getStart() + oneLoop) - getStartBeat();
        setLoopRangeBeats ({ startBeats, startBeats + lengthBeats });
    }
    else
    {
        setLoopRange ({ getOffset(), getOffset() + oneLoop });
    }

    // The offset returns to 0 because the loop now begins where the offset was. Three passes of 5
    // seconds make a clip of 15; a negative count, or a mode that cannot loop, gives length 0.
    setPosition (getStart(), oneLoop * (canLoop() ? juce::jmax (0, numLoops) : 0), 0.0);
    edit.startUndoTransactionTimer();
}

void AudioClipBase::disableLooping()
{
    // Read before the loop is cleared, since the clip is then set to show exactly one pass: a loop
    // from 2 to 6 seconds leaves a length of 4 and an offset of 2.
    auto start = getLoopStart();
    auto length = getLoopLength();

    if (getAutoTempo())
    {
        auto& tempo = edit.getTempoSequence();
        auto startBeat = getStartBeat();
        // With tempo following, both ends go through the tempo map instead of the single tempo
        // used by the getters, so changes within the loop are respected.
        auto loopStartTime = tempo.beatsToTime (startBeat + loopStartBeats.get());
        start = loopStartTime - getStart();
        length = tempo.beatsToTime (startBeat + loopStartBeats.get() + loopLengthBeats.get()) - loopStartTime;
    }

    setLoopRange ({});
    setPosition (getStart(), length, start);
    edit.startUndoTransactionTimer();
}

void AudioClipBase::setSpeedRatio (double newSpeed)
{
    // A tempo-following clip takes its speed from the tempo, so the request is ignored.
    if (getAutoTempo())
        return;

    auto start = getLoopStart();
    auto length = getLoopLength();
    auto oldSpeed = getSpeedRatio();

    Clip::setSpeedRatio (newSpeed);

    // Keeps the loop on the same part of the source: going from speed 1 to 2 turns a loop from 2
    // to 6 seconds into 1 to 3. The speed is read back, so whatever the base class settled on is
    // used.
    auto scale = oldSpeed / getSpeedRatio();
    setLoopRange ({ start * scale, (start + length) * scale });
}

bool AudioClipBase::isUndoingOrRedoing() const
{
    auto* um = getUndoManager();
    return um != nullptr && um->isPerformingUndoRedo();
}

void AudioClipBase::convertLoopForAutoTempoChange()
{
    // Undo and redo put the loop values back themselves (and would drop writes made meanwhile).
    if (isUndoingOrRedoing())
        return;

    // Called after the switch, so getAutoTempo already gives the new state and the loop is still
    // in the old unit.
    auto bps = getBeatsPerSecondAtStart();

    if (getAutoTempo())
    {
        if (loopLength.get() > 0.0)
        {
            // The new pair is written before the old one is zeroed, leaving a single pair in use.
            // At 120 bpm a start of 1 second and a length of 2 become 2 and 4 beats.
            loopStartBeats = loopStart.get() * bps;
            loopLengthBeats = loopLength.get() * bps;
            loopStart = 0.0;
            loopLength = 0.0;
        }
    }
    else if (loopLengthBeats.get() > 0.0)
    {
        loopStart = loopStartBeats.get() / bps;
        loopLength = loopLengthBeats.get() / bps;
        loopStartBeats = 0.0;
        loopLengthBeats = 0.0;
    }
}

// The time counts from the clip's start, not the Edit's, and the result is in seconds of the
// source, the unit in which marks are kept.
double AudioClipBase::editTimeToSourceTime (double t) const
{
    if (getAutoTempo())
    {
        auto sourceBps = getSourceBeatsPerSecond();
        // Edit beats are divided by the source's own tempo: 3 seconds at 120 bpm are 6 beats,
        // which a source at 90 bpm covers in 4 seconds.
        auto beat = edit.getTempoSequence().timeToBeats (getStart() + t) - getStartBeat();

        if (isLooping())
        {
            auto loopBeats = loopLengthBeats.get();
            return (std::fmod (beat, loopBeats) + loopStartBeats.get() + getOffsetInBeats()) / sourceBps;
        }

        return (beat + getOffsetInBeats()) / sourceBps;
    }

    // The remainder folds later passes onto the first: with a loop start of 1, a length of 2, no
    // offset and speed 1, time 5 gives 2.
    if (isLooping())
        return (loopStart.get() + getOffset() + std::fmod (t, loopLength.get())) * getSpeedRatio();

    // With an offset of 1 and speed 2, time 3 gives 8.
    return (getOffset() + t) * getSpeedRatio();
}

//==============================================================================
void AudioClipBase::setTimeStretchMode (TimeStretcher::Mode mode)
{
    // The same folding of modes 1 to 4 that a loaded file gets, so a caller cannot bring an old
    // mode back.
    if ((int) mode >= 1 && (int) mode <= 4)
        mode = TimeStretcher::elastiquePro;

    if (stretchMode.get() != mode)
        stretchMode = mode;

    // Comes after the new mode is stored, because canLoop judges by it.
    if (isLooping() && ! canLoop())
        disableLooping();
}

// Pitch or tempo work needs a stretcher even if none was chosen, so elastiquePro stands in. A
// changed speed alone does not bring this about.
TimeStretcher::Mode AudioClipBase::getEffectiveStretchMode() const
{
    auto mode = getTimeStretchMode();

    if (mode == TimeStretcher::disabled && (getAutoPitch() || getAutoTempo() || getPitchChange() != 0.0f))
        return TimeStretcher::elastiquePro;

    return mode;
}

void AudioClipBase::setElastiqueProOptions (const TimeStretcher::ElastiqueProOptions& options)
{
    if (elastiqueOptions.get() != options)
        elastiqueOptions = options;
}

int AudioClipBase::getTransposeSemitones (bool includeAutoPitch) const
{
    if (! getAutoPitch() || ! includeAutoPitch)
        return transpose.get();

    auto root = loopInfo.getRootNote();

    // Without a root note there is no key to follow.
    if (root < 0)
        return transpose.get();

    // Looks slightly past the start, so that a pitch change placed exactly there is the one in
    // force. Without one, 60 is taken as the key.
    auto* pitch = edit.getPitchSequence().getPitchAt (getStart() + 0.0001);
    auto d = (pitch != nullptr ? pitch->getPitch() : 60) - root;

    return LoopData::foldSemitones (d) + transpose.get();
}

void AudioClipBase::setTransposeSemiTones (int semitones)
{
    semitones = juce::jlimit (-maximumTransposeSemitones, maximumTransposeSemitones, semitones);

    if (transpose.get() != semitones)
        transpose = semitones;
}

void AudioClipBase::setPitchChange (float semitones)
{
    semitones = std::isnan (semitones) ? 0.0f : juce::jlimit (-maximumPitchChange, maximumPitchChange, semitones);

    if (pitchChange.get() != semitones)
        pitchChange = semitones;
}

void AudioClipBase::setAutoPitch (bool b)           { if (autoPitch.get() != b) autoPitch = b; }
void AudioClipBase::setAutoTempo (bool b)           { if (autoTempo.get() != b) autoTempo = b; }
void AudioClipBase::setWarpTime (bool b)            { if (warpTime.get() != b) warpTime = b; }
void AudioClipBase::setIsReversed (bool b)          { if (isReversed.get() != b) isReversed = b; }
void AudioClipBase::setEffectsVisible (bool b)      { if (effectsVisible.get() != b) effectsVisible = b; }

void AudioClipBase::setBeatSensitivity (float s)
{
    s = std::isnan (s) ? 0.5f : juce::jlimit (0.0f, 1.0f, s);

    if (beatSensitivity.get() != s)
        beatSensitivity = s;

    // Detection runs again even if the sensitivity did not change, replacing the points found
    // earlier.
    setLoopInfo (detectBeats (loopInfo, getAutoDetectBeats(), getBeatSensitivity()));
}

void AudioClipBase::setAutoDetectBeats (bool b)
{
    if (autoDetectBeats.get() != b)
        autoDetectBeats = b;

    setLoopInfo (detectBeats (loopInfo, getAutoDetectBeats(), getBeatSensitivity()));
}

// Works on a copy and returns it; the clip changes when the caller passes it to setLoopInfo.
// Points of type 1 are the detected ones and are replaced, while those of other types stay.
// Without analysis this simply strips the detected points.
LoopInfo AudioClipBase::detectBeats (const LoopInfo& source, bool analyse, float sensitivity) const
{
    FERVALINE_CRASH_TRACER
    LoopInfo result (source);

    for (int i = result.getNumLoopPoints(); --i >= 0;)
        if (result.getLoopPoint (i).type == 1)
            result.removeLoopPoint (i);

    if (! analyse)
        return result;

    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (getSourceFile(), format));

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels <= 0)
        return result;

    // A header may claim more samples than the file has; the reader then gives silence.
    auto in = juce::jmax ((juce::int64) 0, source.getInMarker());
    auto out = source.getOutMarker();

    // A negative marker means the end of the file, and one beyond the file is pulled back to it.
    if (out < 0 || out > reader->lengthInSamples)
        out = reader->lengthInSamples;

    // Less than one second of audio is not analysed: at 44100 Hz that is fewer than 44100 samples.
    if ((double) (out - in) < reader->sampleRate)
        return result;

    // Integer samples come out of the reader as floats scaled by 1 / 2^31.
    BeatDetector detector (reader->sampleRate, sensitivity);
    auto blockSize = detector.getBlockSize();
    juce::AudioBuffer<float> block ((int) reader->numChannels, blockSize);

    // Only full blocks are read; a shorter remainder before the out marker is left out.
    for (auto pos = in; pos + blockSize <= out; pos += blockSize)
    {
        reader->read (&block, 0, blockSize, pos, true, true);
        detector.processBlock (block, 0, blockSize);
    }

    // The detector counts in blocks from the in marker: with a block size of 512 and a marker at
    // 1000, beat 3 lies at sample 2536.
    for (auto beat : detector.getBeats())
        result.addLoopPoint (in + beat * blockSize, 1);

    return result;
}

bool AudioClipBase::usesTimeStretchedProxy() const
{
    auto mode = getTimeStretchMode();

    // The melodyne mode counts at unit speed as well. Other modes count when the speed differs
    // from 1, and with the mode disabled it takes tempo, key or pitch to need one.
    return getAutoTempo() || getAutoPitch() || getPitchChange() != 0.0f
            || mode == TimeStretcher::melodyne
            || (mode != TimeStretcher::disabled && differsFromUnitSpeed (getSpeedRatio()));
}

const LoopData& AudioClipBase::getLoopData()
{
    return std::as_const (*this).getLoopData();
}

// Built on demand and cached. The reference lasts until the next markChanged, so it should not be
// held across an edit.
const LoopData& AudioClipBase::getLoopData() const
{
    // Building reads the clip only; the cache is the one thing that changes.
    if (loopData == nullptr)
        loopData = std::make_unique<LoopData> (const_cast<AudioClipBase&> (*this), false, false);

    return *loopData;
}

void AudioClipBase::setLoopInfo (const LoopInfo& other)
{
    loopInfo.replaceContentsWith (other);
}

// Listed from highest to lowest, so a row is the range minus its semitones: with 24, row 0 is +24,
// row 24 is 0 and row 48 is -24.
juce::StringArray AudioClipBase::getPitchChoices() const
{
    juce::StringArray choices;
    auto range = isUsingMelodyne() ? 12 : 24;
    auto root = loopInfo.getRootNote();

    if (root < 0)
    {
        for (int n = range; n >= 1; --n)   choices.add ("+" + juce::String (n));
        choices.add ("0");
        for (int n = 1; n <= range; ++n)   choices.add ("-" + juce::String (n));
        return choices;
    }

    // Note names count from the source's root, or from the Edit's pitch at the clip's start when
    // the clip follows it.
    auto key = root;

    if (getAutoPitch())
        if (auto* pitch = edit.getPitchSequence().getPitchAt (getStart()))
            key = pitch->getPitch();

    for (int n = range; n >= 1; --n)   choices.add ("+" + juce::String (n) + " : " + getNoteNameSharpAndFlat (key + n));
    choices.add ("0 : " + getNoteNameSharpAndFlat (key));
    for (int n = 1; n <= range; ++n)   choices.add ("-" + juce::String (n) + " : " + getNoteNameSharpAndFlat (key - n));

    return choices;
}

juce::StringArray AudioClipBase::getRootNoteChoices() const
{
    // The entry for no root note comes first, so a note's row is its number plus one.
    juce::StringArray choices;
    choices.add ("<" + TRANS ("None") + ">");

    for (int note = 0; note < 12; ++note)
        choices.add (getNoteNameSharpAndFlat (note));

    return choices;
}

//==============================================================================
void AudioClipBase::getRescaledMarkPoints (juce::Array<double>& times, juce::Array<int>& indexes) const
{
    // Fills two parallel lists: times from the clip's start, and for each the index of the mark it
    // stems from. Results are added to what the caller's arrays already hold.
    auto marks = edit.getMarksForItem (getSourceID());

    if (marks.isEmpty())
        return;

    // One walk serves both kinds: seconds without tempo following, beats with it.
    auto& tempo = edit.getTempoSequence();
    auto inBeats = getAutoTempo();
    auto sourceBps = inBeats ? getSourceBeatsPerSecond() : 1.0;
    auto startBeat = getStartBeat();
    auto offset = inBeats ? getOffsetInBeats() : getOffset();
    auto clipLength = inBeats ? getEndBeat() - startBeat : getLength();

    auto add = [&] (double position, int index)
    {
        times.add (inBeats ? tempo.beatsToTime (startBeat + position) - getStart() : position);
        indexes.add (index);
    };

    // Marks are in source seconds: one at 4 seconds becomes 6 beats at a source tempo of 90 bpm,
    // or 2 seconds at speed 2.
    auto markPosition = [&] (double mark) { return inBeats ? mark * sourceBps : mark / getSpeedRatio(); };

    if (! isLooping())
    {
        // Marks outside the clip are given too, with a negative time or one past the end: position
        // 2 with an offset of 3 gives -1.
        for (int i = 0; i < marks.size(); ++i)
            add (markPosition (marks[i]) - offset, i);

        return;
    }

    auto loopStartPos = inBeats ? loopStartBeats.get() : loopStart.get();
    auto loopLengthPos = inBeats ? loopLengthBeats.get() : loopLength.get();

    juce::Array<double> inLoop;

    // Positions are taken relative to the first pass, which begins offset into the loop. A mark in
    // that skipped stretch comes out negative and shows up from the second pass on.
    for (auto m : marks)
        inLoop.add (markPosition (m) - offset - loopStartPos);

    for (int i = 0; i < inLoop.size(); ++i)
        if (inLoop[i] >= 0.0 && inLoop[i] <= loopLengthPos - offset)
            add (inLoop[i], i);

    // The first pass is shorter by the offset, later ones are whole. With loop start 1, length 4,
    // offset 1 and a 10 second clip, a mark at position 3 appears at 1, 5 and 9. The step is above
    // zero because the clip loops, so the walk ends.
    for (auto passStart = loopLengthPos - offset; passStart < clipLength; passStart += loopLengthPos)
    {
        for (int i = 0; i < inLoop.size(); ++i)
        {
            auto t = inLoop[i] + passStart + offset;

            if (t >= passStart && t < passStart + loopLengthPos && t < clipLength)
                add (t, i);
        }
    }
}

juce::Array<double> AudioClipBase::getRescaledMarkPoints() const
{
    juce::Array<double> times;
    juce::Array<int> indexes;
    getRescaledMarkPoints (times, indexes);
    return times;
}

int AudioClipBase::findNearestMark (double time) const
{
    juce::Array<double> times;
    juce::Array<int> indexes;
    getRescaledMarkPoints (times, indexes);

    auto best = -1;
    auto bestDistance = maximumLoopingLength;

    // From the last to the first, strictly nearer only: among equals the one furthest down wins.
    for (int i = times.size(); --i >= 0;)
    {
        auto distance = std::abs (times[i] - time);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = indexes[i];
        }
    }

    // An index into the item's marks, whichever pass the time fell in, or -1 when there is none.
    return best;
}

void AudioClipBase::addMark (double time)
{
    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
    {
        // Marks belong to the project item, so without a project manager or an item the call does
        // nothing.
        if (auto item = pm->getProjectItem (getSourceID()))
        {
            auto marks = item->getMarks();
            marks.add (editTimeToSourceTime (time));
            item->setMarks (marks);
        }
    }
}

void AudioClipBase::removeMark (double time)
{
    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
    {
        if (auto item = pm->getProjectItem (getSourceID()))
        {
            // The index was found in the Edit's list of marks and is applied to the item's, so the
            // two must be in the same order.
            auto index = findNearestMark (time);

            if (index >= 0)
            {
                auto marks = item->getMarks();
                marks.remove (index);
                item->setMarks (marks);
            }
        }
    }
}

void AudioClipBase::moveMark (double time)
{
    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
    {
        if (auto item = pm->getProjectItem (getSourceID()))
        {
            // The mark to move is the one nearest to the new position, as the earlier position is
            // not passed in.
            auto index = findNearestMark (time);

            if (index >= 0)
            {
                auto marks = item->getMarks();
                marks.set (index, editTimeToSourceTime (time));
                item->setMarks (marks);
            }
        }
    }
}

bool AudioClipBase::hasBwavTimeReference() const
{
    return getAudioFile().getMetadata()[juce::WavAudioFormat::bwavTimeReference].isNotEmpty();
}

void AudioClipBase::moveToBwavTimeReference()
{
    auto info = getAudioFile().getInfo();
    auto reference = info.metadata[juce::WavAudioFormat::bwavTimeReference];

    // The reference counts samples: 441000 at 44100 Hz is 10 seconds. An offset of 2 then puts the
    // start at 12, where that part of the recording belongs.
    if (reference.isNotEmpty() && info.sampleRate > 0.0)
        setPosition (reference.getLargeIntValue() / info.sampleRate + getOffset(), getLength(), getOffset());
}

//==============================================================================
juce::String AudioClipBase::canAddClipPlugin (const AudioFilter* plugin) const
{
    // The text is the reason for refusing; an empty string means the plug-in can be added.
    if (plugin == nullptr || ! plugin->allowedOnClips())
        return TRANS ("Can't add this kind of filter to a clip!");

    if (pluginList.size() >= maximumClipPlugins)
        return TRANS ("Can't add any more filters to this clip!");

    return {};
}

bool AudioClipBase::addClipPlugin (AudioFilter* plugin, SelectionManager* sm)
{
    if (canAddClipPlugin (plugin).isNotEmpty())
        return false;

    // Inserted from the plug-in's state, so later steps use the returned object and not the one
    // passed in.
    auto added = pluginList.insertFilter (plugin->state, -1);

    if (added == nullptr)
        return false;

    // Selected as soon as plug-ins are selectable objects.
    if (sm != nullptr)
        if (auto* selectable = dynamic_cast<Selectable*> (added.get()))
            sm->selectOnly (selectable);

    return true;
}

void AudioClipBase::getAllPlugins (juce::Array<AudioFilter*>& plugins) const
{
    plugins.addArray (pluginList.getFilters());
}

void AudioClipBase::sendMirrorUpdateToAllPlugins (AudioFilter& changed)
{
    for (auto* p : pluginList.getFilters())
        p->updateFromMirroredPlugin (changed);
}

juce::Array<ProjectItemID> AudioClipBase::getReferencedItems() const
{
    // A clip with takes reports those in place of its single source.
    auto takes = getTakes();
    return takes.isEmpty() ? Clip::getReferencedItems() : takes;
}

void AudioClipBase::getReferencedItems (juce::Array<ProjectItemID>& items, juce::Array<double>& startTimes,
                                        juce::Array<double>& lengths) const
{
    auto speed = getSpeedRatio();

    for (auto id : getReferencedItems())
    {
        if (getAutoTempo())
        {
            // A tempo-following clip reports the whole file. One with no sample rate is left out
            // of all three lists, which keeps them parallel.
            AudioFile file (edit.findSourceFileForItem (id));

            if (file.getSampleRate() > 0.0)
            {
                items.add (id);
                startTimes.add (0.0);
                lengths.add (file.getLengthInSeconds());
            }

            continue;
        }

        items.add (id);
        // Clip time times speed gives source time: offset 1 and length 4 at speed 2 report a start
        // of 2 and a length of 8.
        startTimes.add ((isLooping() ? getLoopStart() : getOffset()) * speed);
        lengths.add ((isLooping() ? getLoopLength() : getLength()) * speed);
    }
}

void AudioClipBase::reassignReferencedItem (ProjectItemID item, ProjectItemID newID, double newStart)
{
    if (getSourceID() == item)
        setSourceID (newID);

    // The new item begins newStart source seconds into the old one, so the clip reads that much
    // earlier: offset 5, newStart 4 and speed 2 give an offset of 3.
    auto shift = newStart / getSpeedRatio();

    if (isLooping())
        setLoopRange ({ getLoopStart() - shift, getLoopStart() - shift + getLoopLength() });
    else
        setOffset (getOffset() - shift);
}

void AudioClipBase::reassignReferencedItem (int referenceIndex, ProjectItemID newID, double newStart)
{
    juce::Array<ProjectItemID> items;
    juce::Array<double> starts, lengths;
    getReferencedItems (items, starts, lengths);

    // The index refers to the list just built, which can be shorter than the clip's items with
    // tempo following. An index out of range does nothing.
    if (juce::isPositiveAndBelow (referenceIndex, items.size()))
        reassignReferencedItem (items[referenceIndex], newID, newStart);
}

void AudioClipBase::copyPropertiesFrom (const Clip& other)
{
    auto* source = dynamic_cast<const AudioClipBase*> (&other);

    // Another kind of clip copies nothing at all, not even the base class's properties.
    if (source == nullptr)
        return;

    Clip::copyPropertiesFrom (other);

    // Written without undo. A property the source lacks is removed here, so that the default
    // applies in both clips.
    for (auto& id : { IDs::gain, IDs::pan, IDs::mute, IDs::channels, IDs::fadeIn, IDs::fadeOut,
                      IDs::fadeInType, IDs::fadeOutType, IDs::autoCrossfade, IDs::fadeInBehaviour,
                      IDs::fadeOutBehaviour, IDs::loopStart, IDs::loopLength, IDs::loopStartBeats,
                      IDs::loopLengthBeats, IDs::transpose, IDs::pitchChange, IDs::beatSensitivity,
                      IDs::elastiqueMode, IDs::elastiqueOptions, IDs::autoPitch, IDs::autoTempo,
                      IDs::warpTime, IDs::isReversed, IDs::autoDetectBeats })
    {
        if (! source->state.hasProperty (id))
            state.removeProperty (id, nullptr);
        else if (state[id] != source->state[id])
            state.setProperty (id, source->state[id], nullptr);
    }

    // Follows the properties, since a change of isReversed above mirrors this clip's markers and
    // points; the copy then replaces them.
    loopInfo.replaceContentsWith (source->loopInfo);
    Selectable::markChanged();
}

void AudioClipBase::setTrack (ClipTrack* newTrack)
{
    Clip::setTrack (newTrack);
    // The clip's plug-in list follows its node; it learns of its owner track once plug-ins ask.
}

void AudioClipBase::updateClipEffectsList()
{
    auto effectsNode = state.getChildWithName (IDs::EFFECTS);

    if (effectsNode.isValid() && canUseProxy())
    {
        // The same node keeps its object; a new one is made only when the node was replaced, as
        // can happen through undo.
        if (clipEffects == nullptr || clipEffects->state != effectsNode)
        {
            clipEffects = nullptr;
            clipEffects = std::make_unique<ClipEffects> (effectsNode, *this);

            if (clipEffectsRerenderer == nullptr)
                clipEffectsRerenderer = std::make_unique<ClipEffectsRerenderer> (*this);

            clipEffects->addListener (clipEffectsRerenderer.get());
        }
    }
    else
    {
        // The node stays in the tree if it was there, so the effects can return once the clip is
        // no longer reversed.
        clipEffects = nullptr;
    }
}

void AudioClipBase::updateClipEffects()
{
    updateClipEffectsList();

    // Without effects the source may still be their render, so the path is taken from the project
    // item again.
    if (clipEffects == nullptr)
        refreshSourceFromItem();

    markChanged();
    retryRender();
}

void AudioClipBase::enableEffects (bool enable, bool askFirst)
{
    auto* um = &edit.getUndoManager();
    auto effectsNode = state.getChildWithName (IDs::EFFECTS);

    if (enable)
    {
        if (! effectsNode.isValid())
        {
            // Appending the node reaches updateClipEffects through valueTreeChildAdded; nothing
            // more is needed here. Enabling again keeps an existing node.
            state.appendChild (ClipEffects::create(), um);
            state.setProperty (IDs::effectsVisible, true, um);
        }
    }
    else if (effectsNode.isValid())
    {
        if (askFirst && ! ApplicationServices::get().showOkCancelBox (TRANS ("Remove Clip Effects"),
                                                                       TRANS ("Are you sure you want to remove all clip effects?"),
                                                                       TRANS ("OK"), TRANS ("Cancel")))
            return;

        // Both removals can be undone together with the effects' settings, which live in the node.
        state.removeChild (effectsNode, um);
        state.removeProperty (IDs::effectsVisible, um);
    }

    edit.startUndoTransactionTimer();
}

void AudioClipBase::reverseLoopPoints()
{
    // Once the clip is reversed its own file may be the reversed render, so the length is taken
    // from the item's original file.
    auto info = getIsReversed() ? AudioFile (edit.findSourceFileForItem (getSourceID())).getInfo() : getWaveInfo();
    auto numSamples = info.lengthInSamples;

    if (numSamples == 0)
        return;

    auto ratio = getSpeedRatio();

    // With tempo following, the Edit's tempo over the source's takes the place of the speed; the
    // source tempo is held to at least 1 to keep the division sound.
    if (getAutoTempo())
        ratio = getBeatsPerSecondAtStart() / juce::jmax (1.0, loopInfo.getBeatsPerSecond (info.sampleRate, numSamples));

    auto sourceLength = getSourceLength() / ratio;

    if (isLooping())
        mirrorLoopRange (sourceLength);
    else
    {
        // Keeps the same audio in the window: from a 10 second source, length 4 and offset 1 turn
        // into offset 5. Doing it again gives 1 back.
        setOffset (sourceLength - getLength() - getOffset());
    }

    // Both markers are read before either is written, as they trade places. In 1000 samples, 100
    // and 800 become 200 and 900; an out marker of -1 stands for the end and maps to 0, and an in
    // marker of 0 maps to -1.
    auto in = loopInfo.getInMarker();
    auto out = loopInfo.getOutMarker();
    loopInfo.setInt64Property (LoopInfo::inMarkerID, out == -1 ? 0 : numSamples - out);
    loopInfo.setInt64Property (LoopInfo::outMarkerID, in == 0 ? -1 : numSamples - in);

    for (int i = 0; i < loopInfo.getNumLoopPoints(); ++i)
    {
        auto point = loopInfo.getLoopPoint (i);
        loopInfo.setLoopPoint (i, numSamples - point.position, point.type);
    }
}

void AudioClipBase::mirrorLoopRange (double sourceLength)
{
    auto loop = getLoopRange();
    auto a = loop.getStart(), b = loop.getEnd();
    // Seen from the other end of a 10 second source, a loop from 2 to 5 becomes 5 to 8.
    setLoopRange ({ sourceLength - b, sourceLength - a });

    if (b - a > 0.0)
    {
        // The reversed clip must begin where the last pass was cut off. A length of 7 with no
        // offset over a loop of 3 makes 2 1/3 passes, so the new offset is 3 x 2/3 = 2, leaving 1
        // second of the first pass.
        auto passes = (getLength() + std::fmod (getOffset(), sourceLength)) / (b - a);
        setOffset ((b - a) * (1.0 - (passes - std::floor (passes))));
    }
}

// Turns the loop range and offset but not the markers and loop points, which reverseLoopPoints
// handles. It mirrors what is stored, so a second call turns the range back.
void AudioClipBase::updateReversedPositions()
{
    if (! getIsReversed() || ! isLooping())
        return;

    const auto ratio = getSpeedRatio();
    const auto sourceLength = ratio > 0.0 ? getSourceLength() / ratio : 0.0;

    if (sourceLength > 0.0)
        mirrorLoopRange (sourceLength);
}

//==============================================================================
void AudioClipBase::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // The corrections made while the clip is built are no change of the clip: no frozen track
    // thaws and no update starts because a file held a pan of 1.5.
    if (settingUp)
        return;

    if (v == state)
    {
        static const juce::Identifier markOnly[] =
        {
            IDs::fadeIn, IDs::fadeOut, IDs::fadeInType, IDs::fadeOutType, IDs::fadeInBehaviour,
            IDs::fadeOutBehaviour, IDs::loopStart, IDs::loopLength, IDs::loopStartBeats, IDs::loopLengthBeats,
            IDs::transpose, IDs::pitchChange, IDs::elastiqueMode, IDs::autoPitch, IDs::elastiqueOptions,
            IDs::warpTime, IDs::effectsVisible
        };

        if (std::find (std::begin (markOnly), std::end (markOnly), id) != std::end (markOnly))
        {
            markChanged();
        }
        else if (id == IDs::gain || id == IDs::pan || id == IDs::mute)
        {
            // Cached values listen to the tree themselves and may be told later than this
            // callback, so they are refreshed before updateLiveLevel reads them.
            gainDb.forceUpdateOfCachedValue();
            pan.forceUpdateOfCachedValue();
            mute.forceUpdateOfCachedValue();
            updateLiveLevel();
            markChanged();
        }
        else if (id == IDs::autoCrossfade)
        {
            autoCrossfade.forceUpdateOfCachedValue();
            markChanged();
            // Posted, so the neighbours are recalculated after the change has gone through.
            asyncCaller.updateAsync (updateCrossfadesAndOthersFunction);
        }
        else if (id == IDs::autoTempo)
        {
            // Refreshed first, because the conversion asks getAutoTempo for the new state.
            autoTempo.forceUpdateOfCachedValue();
            convertLoopForAutoTempoChange();
            markChanged();
        }
        else if (id == IDs::isReversed)
        {
            isReversed.forceUpdateOfCachedValue();
            updateClipEffectsList();    // a reversed clip has no clip effects
            // Returns to the item's file before a reversed render is requested; switching reversal
            // off therefore ends with the original source.
            refreshSourceFromItem();

            // Only a clip that plays a render of its source can play it reversed.
            if (getIsReversed() && needsRender())
                updateSourceFile();

            // Undo and redo restore the loop, offset and markers on their own; mirroring here
            // would turn them round once more.
            if (! isUndoingOrRedoing())
                reverseLoopPoints();

            markChanged();

            if (! edit.isLoading())
                SelectionManager::refreshAllSelectionManagers();
        }
        else if (id == IDs::channels)
        {
            channels.forceUpdateOfCachedValue();
            updateChannelFlags();
            markChanged();
        }
        else
        {
            Clip::valueTreePropertyChanged (v, id);
        }

        return;
    }

    // Warp markers live in nodes below the clip's own; moving one, or the end marker, changes the
    // sound just as a property of the clip does.
    if ((v.hasType (IDs::WARPMARKER) && (id == IDs::warpTime || id == IDs::sourceTime))
         || (v.hasType (IDs::WARPTIME) && id == IDs::warpEndMarkerTime))
        markChanged();
    else
        Clip::valueTreePropertyChanged (v, id);
}

void AudioClipBase::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == state)
    {
        if (child.hasType (IDs::FILTER))
        {
            // A removal comes here too, once the child has left.
            if (child.getParent() == state)
                pluginList.filterNodeAdded();

            markChanged();
        }
        else if (child.hasType (IDs::EFFECTS))
            updateClipEffects();
    }
    else if (parent.hasType (IDs::LOOPINFO) || parent.hasType (IDs::LOOPPOINTS) || child.hasType (IDs::WARPMARKER))
    {
        // Loop points and warp markers that come or go alter the clip's timing, so cached loop
        // data is dropped.
        markChanged();
    }
}

void AudioClipBase::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    // Adding and removing need the same refresh: after an EFFECTS node has gone, updateClipEffects
    // finds none and drops the effects object.
    valueTreeChildAdded (parent, child);
    juce::ignoreUnused (index);
}

void AudioClipBase::valueTreeParentChanged (juce::ValueTree& v)
{
    // A clip put on another track has new neighbours. Posting the update lets it run once the tree
    // has settled.
    asyncCaller.updateAsync (updateCrossfadesAndOthersFunction);
    Clip::valueTreeParentChanged (v);
}

} // namespace fervaline_engine
