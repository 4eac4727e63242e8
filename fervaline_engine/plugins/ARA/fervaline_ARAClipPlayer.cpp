/*
 * Mirrors one audio clip into an ARA plug-in's document as an audio source, a modification of it
 * and a playback region. Setup creates the plug-in, binds it to the Edit's document and then asks
 * for a content update, which runs at once or waits on a timer until a drag ends. An update
 * compares a key computed from the file and clip: the same key refreshes the region's placement, a
 * new one rebuilds all three objects. Changes to the plug-in's model are bracketed by an editing
 * scope, and teardown goes from the timers through the region to the binding, because each stage
 * uses the next. Two further timers poll the plug-in for model changes and for unfinished
 * analysis.
 */
#include "fervaline_ARAClipPlayer.h"
#include "fervaline_ARADocument.h"
#include "fervaline_ARADocumentHolder.h"
#include "../../model/clips/fervaline_AudioClipBase.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

using namespace ARA;

//==============================================================================
/** Runs a deferred update at the first tick with no drag going on. */
struct ARAClipPlayer::ContentUpdater  : public juce::Timer
{
    explicit ContentUpdater (ARAClipPlayer& p) : owner (p)     { startTimer (100); }

    void timerCallback() override
    {
        if (owner.isDragInProgress())
            return;

        // The timer stops before the update runs, so wasDeferred() is already false during it, and
        // a deferral requested meanwhile is not cancelled afterwards. The object itself stays
        // alive and can be started again by updateContent().
        stopTimer();
        owner.internalUpdateContent();
    }

    ARAClipPlayer& owner;
};

/** Tells the plug-in of the model's changes every 3 s while it exists. */
struct ARAClipPlayer::ModelUpdater  : public juce::Timer
{
    explicit ModelUpdater (ARAClipPlayer& p) : owner (p)       { startTimer (3000); }

    void timerCallback() override
    {
        if (auto* document = owner.getDocument())
            document->getController()->notifyModelUpdates (document->getControllerRef());
    }

    ARAClipPlayer& owner;
};

/** Watches whether the plug-in still analyses the source, every 100 ms. */
struct ARAClipPlayer::ContentAnalyser  : public juce::Timer
{
    explicit ContentAnalyser (ARAClipPlayer& p) : owner (p)
    {
        // Sets the flag at once, so that it is not stale until the first tick.
        owner.updateAnalysingFlag();
        startTimer (100);
    }

    void timerCallback() override       { owner.updateAnalysingFlag(); }

    ARAClipPlayer& owner;
};

//==============================================================================
ARAClipPlayer::EditingScope::EditingScope (ARAClipPlayer& p, bool stop)
    : owner (p), stopModelUpdates (stop),
      opened ([&p]
      {
          // Editing opens only when a document exists, is not being restored and has a musical
          // context. The answer is kept in a member so that the destructor ends editing just when
          // the constructor began it.
          auto* document = p.getDocument();
          return document != nullptr && ! document->isRestoring() && document->getMusicalContext() != nullptr;
      }())
{
    if (stopModelUpdates)
        owner.modelUpdater.reset();

    if (opened)
        owner.getDocument()->beginEditing();
}

ARAClipPlayer::EditingScope::~EditingScope()
{
    if (opened)
        if (auto* document = owner.getDocument())
            document->endEditing();

    // The timer is made again even if editing was never opened, and after endEditing(), so it
    // starts outside the editing bracket.
    if (stopModelUpdates)
        owner.modelUpdater = std::make_unique<ModelUpdater> (owner);
}

//==============================================================================
ARAClipPlayer::PlaybackRegionAndSource::PlaybackRegionAndSource (ARAClipPlayer& p, const std::string& persistentID)
    : owner (p), document (*p.getDocument()),
      sourceWrapper (std::make_unique<AudioSourceWrapper> (p.clip)),
      modificationPersistentID (persistentID)
{
    auto& controller = *document.getController();
    const auto ref = document.getControllerRef();
    const auto& file = sourceWrapper->getAudioFile();

    // An unreadable file gives a source of rate 0 and no channels; the plug-in decides.
    sourceName = file.getFile().getFileName().toStdString();
    sourcePersistentID = (juce::String (file.getHash()) + "_" + p.clip.itemID.toString()).toStdString();
    // The properties hold raw pointers into the two strings, which are therefore members and have
    // to be filled in first. Changing either string later could leave these pointers dangling.
    sourceProperties = { sizeof (ARAAudioSourceProperties), sourceName.c_str(), sourcePersistentID.c_str(),
                         juce::jmax ((juce::int64) 0, file.getLengthInSamples()), juce::jmax (0.0, file.getSampleRate()),
                         juce::jmax (0, file.getNumChannels()), kARAFalse };

    source = controller.createAudioSource (ref, sourceWrapper->getHostRef(), &sourceProperties);

    // Each object is created from the one before, so a refusal ends the chain here. The destructor
    // tests each handle separately and so copes with a partly built chain.
    if (source == nullptr)
        return;

    modificationProperties = { sizeof (ARAAudioModificationProperties), sourceName.c_str(), modificationPersistentID.c_str() };
    modification = controller.createAudioModification (ref, source, reinterpret_cast<ARAAudioModificationHostRef> (&p.edit),
                                                       &modificationProperties);

    if (modification == nullptr)
        return;

    const auto properties = owner.createRegionProperties();
    region = controller.createPlaybackRegion (ref, modification, reinterpret_cast<ARAPlaybackRegionHostRef> (&p.edit), &properties);

    if (region == nullptr)
        return;

    if (auto* extension = p.binding != nullptr ? p.binding->extensionInstance : nullptr)
        if (auto* renderer = extension->playbackRendererInterface)
            renderer->addPlaybackRegion (extension->playbackRendererRef, region);

    // The plug-in may read samples from here on, which is why access is granted after the whole
    // chain exists and the renderer knows the region.
    controller.enableAudioSourceSamplesAccess (ref, source, kARATrue);
    updateRegion();
}

ARAClipPlayer::PlaybackRegionAndSource::~PlaybackRegionAndSource()
{
    auto& controller = *document.getController();
    const auto ref = document.getControllerRef();

    // Sample access is withdrawn before anything is dismantled. The objects then go in reverse
    // order of creation, as the region refers to the modification and the modification to the
    // source.
    if (source != nullptr)
        controller.enableAudioSourceSamplesAccess (ref, source, kARAFalse);

    if (region != nullptr)
    {
        // The renderer has to let go of the region before it is destroyed. This reads the owner's
        // binding, so the binding must outlive this object.
        if (auto* extension = owner.binding != nullptr ? owner.binding->extensionInstance : nullptr)
            if (auto* renderer = extension->playbackRendererInterface)
                renderer->removePlaybackRegion (extension->playbackRendererRef, region);

        controller.destroyPlaybackRegion (ref, region);
    }

    if (modification != nullptr)
        controller.destroyAudioModification (ref, modification);

    if (source != nullptr)
    {
        controller.enableAudioSourceSamplesAccess (ref, source, kARAFalse);
        controller.destroyAudioSource (ref, source);
    }
}

void ARAClipPlayer::PlaybackRegionAndSource::updateRegion()
{
    if (region == nullptr)
        return;

    const auto properties = owner.createRegionProperties();
    document.getController()->updatePlaybackRegionProperties (document.getControllerRef(), region, &properties);
}

//==============================================================================
ARAClipPlayer::ARAClipPlayer (Edit& e, MelodyneFileReader& r, AudioClipBase& c)
    : reader (r), clip (c), edit (e)
{
    edit.addSelectableListener (this);
}

ARAClipPlayer::~ARAClipPlayer()
{
    // The listener and the timers go first, so that no callback can reach the player while the
    // rest is taken down.
    edit.removeSelectableListener (this);
    contentAnalyser.reset();
    modelUpdater.reset();
    contentUpdater.reset();

    if (auto* plugin = getPlugin())
    {
        plugin->getWindowState().closeWindow();

        if (auto* instance = plugin->getAudioPluginInstance())
            instance->releaseResources();
    }

    if (getDocument() != nullptr && regionAndSource != nullptr)
    {
        EditingScope scope (*this, false);
        regionAndSource.reset();
    }

    regionAndSource.reset();
    // Released after the region, whose destructor still looks up the renderer through it.
    binding.reset();
}

ARADocument* ARAClipPlayer::getDocument() const
{
    // May be null, without a holder or while the holder has no document, so callers check the
    // result.
    auto* holder = edit.getARADocument();
    return holder != nullptr ? holder->getDocumentIfCreated() : nullptr;
}

VSTPlugin* ARAClipPlayer::getPlugin() const noexcept
{
    return binding != nullptr ? binding->plugin.get() : nullptr;
}

bool ARAClipPlayer::isDragInProgress() const
{
    // A held mouse button counts as a drag even when the transport has not been told of one.
    return edit.getTransport().isUserDragging() || ApplicationServices::get().isMouseButtonDown();
}

//==============================================================================
bool ARAClipPlayer::initialise()
{
    auto* holder = edit.getARADocument();
    auto* document = holder != nullptr ? holder->getPimpl().document.get() : nullptr;

    if (document == nullptr)
        return false;

    auto plugin = MelodyneInstanceFactory::getInstance().createPlugin (edit);

    if (plugin == nullptr)
        return false;

    binding = MelodyneInstanceFactory::getInstance().bindToDocument (*plugin, document->getControllerRef());

    if (binding == nullptr)
        return false;

    // During a drag this merely schedules the work, so a first call then returns without a region.
    // wasDeferred() lets the caller tell that from a failure.
    updateContent();
    return hasPlaybackRegion();
}

bool ARAClipPlayer::wasDeferred() const noexcept
{
    // The updater outlives its tick, so its existence alone proves nothing; a running timer is
    // what marks a pending update.
    return contentUpdater != nullptr && contentUpdater->isTimerRunning();
}

void ARAClipPlayer::updateContent()
{
    if (juce::MessageManager::existsAndIsCurrentThread() && ! isDragInProgress())
    {
        // Drops any pending deferral, since the update made now covers it.
        contentUpdater.reset();
        internalUpdateContent();
        return;
    }

    // Repeated requests share one timer. A running one is left alone, because starting it again
    // would push its tick back and a steady stream of calls could keep delaying the update.
    if (contentUpdater == nullptr)
        contentUpdater = std::make_unique<ContentUpdater> (*this);
    else if (! contentUpdater->isTimerRunning())
        contentUpdater->startTimer (100);
}

juce::int64 ARAClipPlayer::computeContentKey() const
{
    // Combines modification time, clip ID and file hash by exclusive or. With small numbers, time
    // 12, ID 5 and hash 3 give 10; time 13 gives 11, which triggers a rebuild. The clip's start,
    // length and offset are left out, so moving or trimming it does not by itself change the key.
    const auto& file = clip.getAudioFile();
    return file.getFile().getLastModificationTime().toMilliseconds() ^ clip.itemID.getRawID() ^ file.getHash();
}

ARAPlaybackRegionProperties ARAClipPlayer::createRegionProperties() const
{
    const auto speed = clip.getSpeedRatio();
    auto* document = getDocument();

    // The first pair of times lies in the modification, the second on the Edit's timeline. At
    // speed 1.5, an offset of 2 s and a length of 4 s select 6 s of material from 3 s onwards,
    // played within 4 s. All transformations the factory supports are requested, or none without a
    // factory.
    return { sizeof (ARAPlaybackRegionProperties), binding != nullptr && binding->factory != nullptr ? binding->factory->supportedPlaybackTransformationFlags : 0,
             clip.getOffset() * speed, clip.getLength() * speed, clip.getStart(), clip.getLength(),
             document != nullptr ? document->getMusicalContext() : nullptr };
}

void ARAClipPlayer::internalUpdateContent()
{
    if (getDocument() == nullptr)
        return;

    // Both polling timers stop before the region and source they ask about are touched.
    contentAnalyser.reset();
    modelUpdater.reset();

    const auto key = computeContentKey();

    if (key == contentKey)
    {
        if (regionAndSource != nullptr)
        {
            EditingScope scope (*this, true);
            regionAndSource->updateRegion();
        }
    }
    else
    {
        // Stored before recreateTrack(), which turns it into the persistent ID of the new
        // modification.
        contentKey = key;
        EditingScope scope (*this, true);
        recreateTrack();
    }

    // Also covers the path where the key matched but there was no region, on which no editing
    // scope restarted the timer.
    modelUpdater = std::make_unique<ModelUpdater> (*this);

    if (contentAnalyser == nullptr)
        contentAnalyser = std::make_unique<ContentAnalyser> (*this);
}

void ARAClipPlayer::recreateTrack()
{
    // The old objects are set aside and destroyed after the new ones are made. The inner scope
    // passes false because the scope in internalUpdateContent() already handles the model timer.
    auto old = std::move (regionAndSource);
    regionAndSource = std::make_unique<PlaybackRegionAndSource> (*this, std::to_string (contentKey));

    if (old != nullptr)
    {
        EditingScope scope (*this, false);
        old.reset();
    }
}

void ARAClipPlayer::updateAnalysingFlag()
{
    auto* document = getDocument();
    bool incomplete = false;

    if (document != nullptr && regionAndSource != nullptr && regionAndSource->source != nullptr)
    {
        auto& controller = *document->getController();
        const auto ref = document->getControllerRef();
        // Either kind of content still being analysed sets the flag. Notes are not asked about, so
        // a cleared flag does not promise that getAnalysedMIDISequence() finds any.
        incomplete = controller.isAudioSourceContentAnalysisIncomplete (ref, regionAndSource->source, kARAContentTypeBarSignatures) != 0
                      || controller.isAudioSourceContentAnalysisIncomplete (ref, regionAndSource->source, kARAContentTypeTempoEntries) != 0;
    }

    analysing.store (incomplete, std::memory_order_relaxed);
}

void ARAClipPlayer::selectableObjectChanged (Selectable*)
{
    // Reacts to any change the Edit reports, whichever object it names, by refreshing the musical
    // context that the region properties point to.
    if (auto* document = getDocument())
        document->updateMusicalContext();
}

//==============================================================================
juce::MidiMessageSequence ARAClipPlayer::getAnalysedMIDISequence() const
{
    juce::MidiMessageSequence sequence;
    auto* document = getDocument();

    if (document == nullptr || regionAndSource == nullptr || regionAndSource->source == nullptr)
        return sequence;

    auto& controller = *document->getController();
    const auto ref = document->getControllerRef();
    const auto source = regionAndSource->source;

    // Without finished note content the result is an empty sequence, the same as without a
    // document or source.
    if (controller.isAudioSourceContentAvailable (ref, source, kARAContentTypeNotes) == 0)
        return sequence;

    auto contentReader = controller.createAudioSourceContentReader (ref, source, kARAContentTypeNotes, nullptr);

    if (contentReader == nullptr)
        return sequence;

    const auto count = controller.getContentReaderEventCount (ref, contentReader);

    for (ARAInt32 i = 0; i < count; ++i)
    {
        auto* note = static_cast<const ARAContentNote*> (controller.getContentReaderDataForEvent (ref, contentReader, i));

        // The plug-in's data is not trusted further than MIDI can carry it.
        if (note == nullptr || note->pitchNumber == kARAInvalidPitchNumber
             || note->pitchNumber < 0 || note->pitchNumber > 127
             || ! std::isfinite (note->startPosition) || note->startPosition < 0.0)
            continue;

        // Volume is scaled to the MIDI range and clamped: 0.8 gives 101.6, rounded to 102, while
        // 1.2 gives 152 and is held at 127.
        const auto velocity = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (note->volume * 127.0f));
        // A negative or non-finite duration becomes 0, so the note-off never comes before its
        // note-on. Times are passed on as the plug-in reports them, without the clip's start,
        // offset or speed.
        const auto duration = std::isfinite (note->noteDuration) ? juce::jmax (0.0, note->noteDuration) : 0.0;
        sequence.addEvent (juce::MidiMessage::noteOn (1, note->pitchNumber, velocity), note->startPosition);
        sequence.addEvent (juce::MidiMessage::noteOff (1, note->pitchNumber, (juce::uint8) 0), note->startPosition + duration);
    }

    // The loop skips bad notes with continue rather than returning, so the reader is released here
    // on every path that created one.
    controller.destroyContentReader (ref, contentReader);
    // Links each note-on to its note-off, which adding the events separately does not do.
    sequence.updateMatchedPairs();
    return sequence;
}

} // namespace fervaline_engine
