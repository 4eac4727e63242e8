#pragma once

#include "fervaline_ARAWrapperFunctions.h"
#include "fervaline_MelodyneInstanceFactory.h"
#include "../../selection/fervaline_SelectableListener.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <string>

namespace fervaline_engine
{

class ARADocument;
class AudioClipBase;
class Edit;
class MelodyneFileReader;

//==============================================================================
/**
    Connects one mode-5 audio clip to its Edit's ARA document: a plug-in instance of its own bound
    to the document as the clip's playback renderer, and the three model objects that describe
    the clip to the plug-in (audio source: the file; audio modification: the plug-in's edits of
    it; playback region: where and how long the clip plays).

    The objects are keyed by the file's modification time, the clip's id and the file's hash: a
    move or trim under the same key only updates the region's times, a new key rebuilds all three.
    Updates asked for off the message thread or during a drag run at the first 100 ms tick
    after it. While the plug-in analyses the source, the clip's node is not ready to render.

    Owned by the clip's MelodyneFileReader. Message thread; isAnalysing from any thread.
*/
class ARAClipPlayer  : private SelectableListener
{
public:
    ARAClipPlayer (Edit&, MelodyneFileReader&, AudioClipBase&);
    ~ARAClipPlayer() override;

    /** Binds a plug-in to the Edit's document and builds the model; false without a document,
        a plug-in, or a playback region (the plug-in refused the source or modification, or the
        update was deferred: wasDeferred). */
    bool initialise();

    /** True when the last initialise found no region only because its update waits for a drag
        to end (or for the message thread). */
    bool wasDeferred() const noexcept;

    /** Brings the model up to date with the clip now, or at the next tick after a drag. */
    void updateContent();

    /** The notes the plug-in found in the source, on channel 1 at the source's seconds. */
    juce::MidiMessageSequence getAnalysedMIDISequence() const;

    /** The bound plug-in (not counted), or null. */
    VSTPlugin* getPlugin() const noexcept;

    AudioClipBase& getClip() const noexcept                     { return clip; }
    bool hasPlaybackRegion() const noexcept                     { return regionAndSource != nullptr && regionAndSource->region != nullptr; }

    /** True while the plug-in still analyses the source's tempo or signatures. */
    bool isAnalysing() const noexcept                           { return analysing.load (std::memory_order_relaxed); }
    bool hasContentAnalyser() const noexcept                    { return contentAnalyser != nullptr; }

    /** The key the model was last built for (0 before the first build). */
    juce::int64 getContentKey() const noexcept                  { return contentKey; }

    /** The clip's key now: file modification time (ms) ^ clip id ^ file hash. */
    juce::int64 computeContentKey() const;

    /** The region's properties as the clip's times give them now. */
    ARA::ARAPlaybackRegionProperties createRegionProperties() const;

    //==============================================================================
    /** The three model objects of one content key, created in order and destroyed in reverse. */
    struct PlaybackRegionAndSource
    {
        PlaybackRegionAndSource (ARAClipPlayer&, const std::string& persistentID);
        ~PlaybackRegionAndSource();

        ARAClipPlayer& owner;
        ARADocument& document;
        std::unique_ptr<AudioSourceWrapper> sourceWrapper;
        ARA::ARAAudioSourceRef source = nullptr;
        ARA::ARAAudioModificationRef modification = nullptr;
        ARA::ARAPlaybackRegionRef region = nullptr;
        ARA::ARAAudioSourceProperties sourceProperties {};
        ARA::ARAAudioModificationProperties modificationProperties {};
        std::string sourceName, sourcePersistentID, modificationPersistentID;

        void updateRegion();

        JUCE_DECLARE_NON_COPYABLE (PlaybackRegionAndSource)
    };

    const PlaybackRegionAndSource* getRegionAndSource() const noexcept  { return regionAndSource.get(); }

private:
    //==============================================================================
    struct ContentUpdater;
    struct ModelUpdater;
    struct ContentAnalyser;

    /** Brackets changes to ARA objects; with stopModelUpdates the model updater pauses across it. */
    struct EditingScope
    {
        EditingScope (ARAClipPlayer&, bool stopModelUpdates);
        ~EditingScope();

        ARAClipPlayer& owner;
        const bool stopModelUpdates;
        const bool opened;
    };

    std::unique_ptr<ContentAnalyser> contentAnalyser;
    MelodyneFileReader& reader;
    AudioClipBase& clip;
    Edit& edit;
    std::unique_ptr<MelodyneInstanceFactory::Binding> binding;
    std::unique_ptr<PlaybackRegionAndSource> regionAndSource;
    juce::int64 contentKey = 0;
    std::unique_ptr<ContentUpdater> contentUpdater;
    std::unique_ptr<ModelUpdater> modelUpdater;
    std::atomic<bool> analysing { false };

    ARADocument* getDocument() const;
    bool isDragInProgress() const;
    void internalUpdateContent();
    void recreateTrack();
    void updateAnalysingFlag();

    void selectableObjectChanged (Selectable*) override;
    void selectableObjectAboutToBeDeleted (Selectable*) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARAClipPlayer)
};

} // namespace fervaline_engine
