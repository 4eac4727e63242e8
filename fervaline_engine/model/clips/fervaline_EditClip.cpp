/*
 * Turns the clip's source ID into a parsed summary of the source Edit, and everything the render
 * depends on into one hash. resolveSource is the centre: refreshSourceFilePath calls it directly
 * and SourceIdUpdater calls it later from the message loop. It loads the summary, then brings the
 * list of nested Edits, the wave info, the hash and finally the render up to date, in that order,
 * because the later steps read what the earlier ones stored. Afterwards a change in a listened-to
 * Edit arrives at sharedFileChanged, which collects the nested Edits again and rehashes; only a
 * different hash restarts the render.
 */
#include "fervaline_EditClip.h"
#include "../tempo/fervaline_TempoLimits.h"
#include "../edit/fervaline_XmlEdit.h"
#include "fervaline_EditRenderJob.h"
#include "fervaline_ManagedSourceRenderJob.h"
#include "../edit/fervaline_Edit.h"
#include "../export/fervaline_RenderOptions.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../tempo/fervaline_TempoSetting.h"
#include "../tempo/fervaline_TimeSigSetting.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

EditClip::EditClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : AudioClipBase (v, t, id, Type::edit),
      sourceIdUpdater (std::make_unique<SourceIdUpdater> (*this))
{
    auto* um = &edit.getUndoManager();
    copyColour.referTo (state, IDs::copyColour, um, false);
    trimToMarker.referTo (state, IDs::trimToMarker, um, false);
    renderEnabled.referTo (state, IDs::renderEnabled, um, true);
    // Stays off until initialise copies the renderEnabled setting into it.
    proxyAllowed = false;
}

EditClip::~EditClip()
{
    // Comes first, while the members are still intact for listeners that look at the clip.
    // Resetting the updater next cancels a pending call that would otherwise reach a
    // half-destroyed clip.
    notifyListenersOfDeletion();
    sourceIdUpdater.reset();

    // The summaries are reference counted and may outlive the clip, so each must forget it here.
    for (auto* x : referencedEdits)
        x->removeListener (this);

    renderOptions.reset();
}

juce::Array<ProjectItemID> EditClip::getNestedEditObjects (ProjectItemID source)
{
    // The list is both the result and the work queue, and its size is read again on each pass. If
    // A uses B and C, and B uses A, it grows from [A] to [A, B, C]; the second A is not added, so
    // the walk ends.
    juce::Array<ProjectItemID> found { source };

    // Breadth first over the list itself: each Edit is read once, whatever its sources say.
    for (int i = 0; i < found.size(); ++i)
        if (auto xml = XmlEdit::getFor (found.getUnchecked (i)))
            for (auto& nested : xml->getEditClipSources())
                found.addIfNotAlreadyThere (nested);

    return found;
}

juce::String EditClip::checkSourceForEdit (ProjectItemID source, ProjectItemID edit)
{
    const auto containsItself = TRANS ("You can't add an Edit which contains this Edit as a clip to itself");

    if (! source.isValid())
        return {};

    // An Edit as its own source is refused too: it would contain itself.
    if (source == edit)
        return containsItself;

    auto* manager = ProjectManager::getInstance();
    auto item = manager != nullptr ? manager->getProjectItem (source) : nullptr;

    if (item == nullptr || item->getLength() <= 0.0)
        return {};

    // Tested before the nested search, which skips unreadable Edits silently and would let this
    // one pass as harmless.
    if (auto xml = XmlEdit::getFor (source); xml == nullptr || xml->getXml() == nullptr)
        return TRANS ("Unable to load Edit from source file");

    auto nested = getNestedEditObjects (source);
    nested.removeFirstMatchingValue (source);

    return nested.contains (edit) ? containsItself : juce::String();
}

juce::String EditClip::getDescription()
{
    return TRANS ("Edit Clip") + " - \"" + getName() + "\"";
}

//==============================================================================
juce::BigInteger EditClip::SourceInfo::allTracks() const
{
    juce::BigInteger all;
    // Serves as a mask: bits set at or beyond numTracks are not counted as listed tracks. A
    // negative count gives an empty mask.
    all.setRange (0, juce::jmax (0, numTracks), true);
    return all;
}

int EditClip::SourceInfo::getListedTrackIndex (int position) const
{
    if (position < 0)
        return -1;

    // The position goes down only at listed tracks, because && skips the decrement for the others.
    // With tracks 1, 3 and 4 listed, position 1 drops to 0 at track 1 and matches at track 3, so 3
    // is returned.
    for (int index = 0; index < numTracks; ++index)
        if (listedTracks[index] && position-- == 0)
            return index;

    return -1;
}

//==============================================================================
struct EditClip::SourceIdUpdater  : public juce::AsyncUpdater
{
    explicit SourceIdUpdater (EditClip& c) : clip (c) {}
    ~SourceIdUpdater() override     { cancelPendingUpdate(); }
    void handleAsyncUpdate() override   { clip.resolveSource (true); }

    EditClip& clip;
};

void EditClip::initialise()
{
    // Must exist before the base initialises: that call already resolves the source, and without
    // options it would skip the track selection and leave the options out of the hash.
    renderOptions = RenderOptions::createForEditClip (*this);
    AudioClipBase::initialise();

    // Written as a negated comparison so that a NaN sample rate also counts as missing.
    if (! (waveInfo.sampleRate > 0.0) || waveInfo.lengthInSamples <= 0)
        updateWaveInfo();

    proxyAllowed = renderEnabled.get();
    sourceIdUpdater->triggerAsyncUpdate();
}

void EditClip::markChanged()
{
    // Rehashes first, so that getHash is current for whatever the base does in response.
    generateHash();
    AudioClipBase::markChanged();
}

bool EditClip::hasUsableSource() const
{
    return sourceEdit != nullptr && sourceEdit->getXml() != nullptr;
}

void EditClip::refreshSourceFilePath()
{
    resolveSource (false);
}

void EditClip::resolveSource (bool evenIfUnchanged)
{
    // A call that arrives while another is still running returns at once; the guard below clears
    // the flag again on every way out.
    if (refreshing)
        return;

    const juce::ScopedValueSetter<bool> guard (refreshing, true);
    auto source = getSourceID();

    // The base's initialise resolves the source before the clip counts as initialised, when
    // no render can start yet: the asynchronous call after it goes through all the same.
    if (initialised && source == lastSourceID && ! evenIfUnchanged)
        return;

    // Has to be worked out before lastSourceID is overwritten on the next line, or no source would
    // ever count as the first.
    const bool firstSource = ! edit.isLoading() && ! lastSourceID.isValid();
    lastSourceID = source;
    sourceEdit = XmlEdit::getFor (source);

    if (! hasUsableSource())
    {
        // There is no return here: the steps below still have to run, so that listeners of the
        // former source are dropped and the hash and wave info stop describing it.
        cancelCurrentRender();
        setSourceFile ({}, false);
    }

    // A new clip renders every track of its source; a loaded one keeps its saved selection. A
    // loaded clip that never had one (written by hand, or by an older version) gets all tracks,
    // as a repair that leaves nothing to undo.
    if (renderOptions != nullptr)
    {
        auto allTracks = hasUsableSource() ? sourceEdit->getTrackIDs() : juce::Array<ProjectItemID>();

        if (firstSource)
            renderOptions->setTrackIDs (allTracks);
        else if (! state.hasProperty (IDs::renderTracks) && ! allTracks.isEmpty())
            RenderOptions (state, nullptr).setTrackIDs (allTracks);
    }

    updateReferencedEdits();
    updateWaveInfo();
    generateHash();

    // Asked for explicitly, since generateHash does nothing about the render when the hash stayed
    // the same.
    if (hasUsableSource() && needsRender())
        updateSourceFile();

    markChanged();

    // Changes the clip's length and auto-tempo, so it is held back while the base is still
    // initialising; the asynchronous call does it then.
    if (initialised)
        updateLoopInfoFromEdit (true);
}

void EditClip::copyPropertiesFrom (const Clip& other)
{
    AudioClipBase::copyPropertiesFrom (other);

    // A property the other clip never stored is read as its default, true for renderEnabled and
    // false for the other two, matching the defaults given in the constructor.
    if (auto* e = dynamic_cast<const EditClip*> (&other))
        for (auto& id : { IDs::copyColour, IDs::trimToMarker, IDs::renderEnabled })
            state.setProperty (id, e->state.getProperty (id, id == IDs::renderEnabled), nullptr);
}

juce::String EditClip::getSourceName() const
{
    auto item = getSourceItem();
    return item != nullptr ? item->getName() : juce::String();
}

double EditClip::getSourceLength() const
{
    return hasUsableSource() ? sourceEdit->getLength() : 0.0;
}

bool EditClip::needsRender() const
{
    // A source of zero length is never rendered, although updateWaveInfo still gives the clip a
    // nominal length.
    return renderEnabled.get() && hasUsableSource() && renderOptions != nullptr && sourceEdit->getLength() > 0.0;
}

SourceRenderJob::Ptr EditClip::getRenderJob (const AudioFile& destination)
{
    if (renderOptions == nullptr)
        return {};

    EditRenderJob::SourceRender render;
    render.options = state;
    render.sourceEdit = getSourceID();
    render.silenceWhenEmpty = true;
    // The reverse flag is also part of the hash, so forward and reversed renders have different
    // hashes.
    render.reverse = getIsReversed();

    auto job = EditRenderJob::getOrCreateRenderJob (destination, render);

    if (job == nullptr)
        return {};

    job->setName (TRANS ("Creating Edit Clip") + ": " + getName());
    return new ManagedSourceRenderJob (job);
}

void EditClip::renderComplete()
{
    updateWaveInfo();
    AudioClipBase::renderComplete();
}

juce::String EditClip::getRenderMessage()
{
    auto* job = getCurrentRenderJob();

    if (job == nullptr || getAudioFile().getFile().existsAsFile())
        return {};

    auto progress = job->getProgress();

    if (progress <= 0.0f)
    {
        auto* manager = RenderManager::getInstanceWithoutCreating();
        // One running job is taken off as this clip's own: with 3 running the text says 2
        // remaining, with 1 the count is left out.
        auto waiting = manager != nullptr ? manager->countRunningJobs() - 1 : 0;
        auto text = TRANS ("Rendering referenced Edits") + "...";

        if (waiting > 0)
            text << " (" << waiting << " " << TRANS ("remaining") << ")";

        return text;
    }

    return TRANS ("Rendering Edit: ") + juce::String (juce::roundToInt (progress * 100.0f)) + "%";
}

juce::String EditClip::getClipMessage()
{
    // The first match wins, from the most basic obstacle to the least; an empty text means there
    // is nothing to report.
    if (! getSourceID().isValid())
        return TRANS ("No source set");

    if (renderOptions != nullptr && renderOptions->getTrackIDs().isEmpty())
        return TRANS ("No tracks selected to render");

    if (renderEnabled.get())
        return getRenderMessage();

    return TRANS ("Rendering disabled");
}

void EditClip::fillMissingLoopInfo()
{
    auto& info = getLoopInfo();

    // Acts only when all three values are unset, so partly filled info is kept. Filling it may
    // also change the clip's length and switches auto-tempo on.
    if (info.getNumerator() == 0 && info.getDenominator() == 0 && info.getNumBeats() == 0.0)
        updateLoopInfoFromEdit (true);
}

bool EditClip::isUsingFile (const AudioFile& file) const
{
    // The second test also claims the file that the current hash leads to, even if the clip has
    // not taken it as its source file yet.
    return AudioClipBase::isUsingFile (file)
            || file == RenderManager::makeRenderFileForHash (edit.getTempDirectory (false), hash);
}

//==============================================================================
void EditClip::setTracksToRender (const juce::Array<ProjectItemID>& ids)
{
    if (renderOptions != nullptr)
        renderOptions->setTrackIDs (ids);

    generateHash();
}

juce::int64 EditClip::generateHash()
{
    // Parts are combined with XOR, so the order of referencedEdits does not matter. That order
    // depends on history, as updateReferencedEdits keeps old entries in place and appends new
    // ones.
    juce::int64 h = 0;

    // Each source counts with its identity: two sources of one change stamp (files written in
    // the same second) must neither cancel each other nor pass for one another.
    for (auto* x : referencedEdits)
        h ^= (juce::String (x->getFile().getFullPathName()) + "|" + juce::String (x->getLastSignificantChange())).hashCode64();

    if (renderOptions != nullptr)
    {
        renderOptions->recomputeHash();
        h ^= renderOptions->getHash();
    }

    // Reversing changes the low word only.
    if (getIsReversed())
        h ^= (juce::int64) 768;

    if (h != hash)
    {
        // Stored before the retry, so that a render started from there sees the new hash. An
        // unchanged hash ends here, which lets callers rehash freely.
        hash = h;
        retryRender();
    }

    return hash;
}

void EditClip::updateReferencedEdits()
{
    juce::ReferenceCountedArray<XmlEdit> nested;

    // Checks only for a summary, not for readable XML, so the clip can go on listening to a source
    // whose file could not be parsed.
    if (sourceEdit != nullptr)
        for (auto& id : getNestedEditObjects (getSourceID()))
            if (auto x = XmlEdit::getFor (id))
                nested.addIfNotAlreadyThere (x.get());

    // Runs backwards so that removing an entry does not shift those still to be visited. Entries
    // that stay are not touched, which keeps each listener registered just once.
    for (int i = referencedEdits.size(); --i >= 0;)
    {
        if (! nested.contains (referencedEdits.getObjectPointerUnchecked (i)))
        {
            // The listener goes first: the array may hold the last reference to the summary.
            referencedEdits.getObjectPointerUnchecked (i)->removeListener (this);
            referencedEdits.remove (i);
        }
    }

    for (auto* x : nested)
    {
        if (! referencedEdits.contains (x))
        {
            referencedEdits.add (x);
            x->addListener (this);
        }
    }
}

void EditClip::sharedFileChanged (SharedFile&)
{
    // The changed Edit may have gained or lost edit clips, so the list must be renewed before it
    // is hashed.
    updateReferencedEdits();
    generateHash();
}

void EditClip::updateWaveInfo()
{
    auto length = getSourceLength();

    if (length <= 0.0)
        length = emptySourceLength;

    if (renderOptions != nullptr)
    {
        waveInfo.bitsPerSample = renderOptions->renderBitDepth.get();
        waveInfo.sampleRate = renderOptions->renderSampleRate.get();
        waveInfo.numChannels = renderOptions->renderStereo.get() ? 2 : 1;
    }

    // A source without length at 48000 Hz gets 48000 * 5.0 = 240000 samples. This must precede the
    // loop info update, which passes the rate and sample count to setBpm.
    waveInfo.lengthInSamples = (juce::int64) (waveInfo.sampleRate * length);
    updateLoopInfoFromEdit (false);
}

void EditClip::updateLoopInfoFromEdit (bool alsoAdjustLength)
{
    if (! hasUsableSource())
        return;

    auto& info = getLoopInfo();
    auto& tempo = edit.getTempoSequence();
    auto sourceLength = getSourceLength();
    // An Edit file that keeps no tempo plays at the default one once loaded; taken as none, its
    // render would last one beat and play many times too fast.
    auto sourceBpm = sourceEdit->getBpm() > 0.0 ? sourceEdit->getBpm() : TempoLimits::defaultBpm;
    double numBeats = 1.0;

    if (sourceBpm > 0.0)
    {
        // A source of 8 seconds at 120 bpm has 8 * 120 / 60 = 16 beats.
        numBeats = sourceLength * sourceBpm / 60.0;
        info.setNumBeats (numBeats);
        info.setBpm (sourceBpm, waveInfo.sampleRate, waveInfo.lengthInSamples);
    }

    if (sourceEdit->getNumerator() > 0 && sourceEdit->getDenominator() > 0)
    {
        info.setIntProperty (LoopInfo::numeratorID, sourceEdit->getNumerator());
        info.setIntProperty (LoopInfo::denominatorID, sourceEdit->getDenominator());
    }

    // Only when the source gave no time signature and none was known does the one at the clip's
    // start in the host Edit stand in.
    if (info.getNumerator() == 0 || info.getDenominator() == 0)
    {
        if (auto* timeSig = tempo.getTimeSigAt (getStart()))
        {
            info.setIntProperty (LoopInfo::numeratorID, timeSig->getNumerator());
            info.setIntProperty (LoopInfo::denominatorID, timeSig->getDenominator());
        }
    }

    auto* hostTempo = tempo.getTempoAt (getStart());

    if (info.getNumBeats() == 0.0 && hostTempo != nullptr)
        info.setNumBeats (hostTempo->getBpm() / 60.0 * getLength());

    if (alsoAdjustLength && (info.getNumerator() > 0 || info.getDenominator() > 0 || info.getNumBeats() > 0.0))
    {
        auto hostBpm = hostTempo != nullptr ? hostTempo->getBpm() : 0.0;
        auto bpm = sourceBpm > 0.0 ? sourceBpm : info.getBeatsPerSecond (waveInfo.sampleRate, waveInfo.lengthInSamples) * 60.0;

        // Keeps the number of beats: 10 seconds at 120 bpm are 20 beats, which take 10 * 120 / 60
        // = 20 seconds in a host at 60 bpm. From 400 bpm upwards the length is left alone.
        if (hostBpm > 0.0 && bpm > 0.0 && bpm < 400.0)
            setLength (sourceLength * bpm / hostBpm, true);

        info.setNumBeats (numBeats);
        setAutoTempo (true);
    }

    if (sourceEdit->getPitch() > 0)
        info.setIntProperty (LoopInfo::rootNoteID, sourceEdit->getPitch());
}

ProjectItem::Ptr EditClip::createCopyOfSource()
{
    auto* manager = ProjectManager::getInstance();

    if (auto item = manager != nullptr ? manager->getProjectItem (getSourceID()) : nullptr)
        return item->createCopy();

    return {};
}

double EditClip::getEffectiveSpeedRatio()
{
    const auto& blocks = getLoopData().getBlocks();
    return blocks.empty() ? getSpeedRatio() : (double) blocks.front().speedRatio;
}

void EditClip::renderEnabledChanged()
{
    // The cached value listens to the same tree and may be told after this clip, so without the
    // forced update the lines below could act on the old setting.
    renderEnabled.forceUpdateOfCachedValue();
    proxyAllowed = renderEnabled.get();
    // Calls the base version directly, so that switching rendering off does not rehash and thereby
    // retry a render.
    AudioClipBase::markChanged();

    if (renderEnabled.get())
    {
        generateHash();
        // Needed even after hashing: if nothing changed while rendering was off, the hash is the
        // same and starts nothing.
        updateSourceFile();
    }
    else
    {
        // Stops the job only; unlike a lost source, this does not clear the source file.
        cancelCurrentRender();
    }
}

void EditClip::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // The tree is compared too, so a property of that name on a child tree goes to the base like
    // any other.
    if (v == state && id == IDs::renderEnabled)
        renderEnabledChanged();
    else
        AudioClipBase::valueTreePropertyChanged (v, id);
}

} // namespace fervaline_engine
