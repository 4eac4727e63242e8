#pragma once

#include "fervaline_AudioFilter.h"
#include "../audio_files/fervaline_AudioFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <array>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The sampler (type "sampler"): up to 64 sounds, each an excerpt of a media file played over a
    range of keys around a root key, resampled to the key's pitch, with its own gain and pan.
    MIDI note-ons start notes (at most 32 at once), note-offs end them with a fade of at most 100
    samples; the on-screen keyboard plays it through playNotes.

    The SOUND children of the node are the truth; the playable sounds are rebuilt from them on
    the message thread after every change: files are read there, outside soundLock, and the new
    set is swapped in under it. Voices are made with the plug-in, so playing allocates nothing.

    Owned by the Edit's plug-in cache. applyToBuffer holds soundLock for its block; the message
    thread holds it only for the swap, the keyboard and the readers.
*/
class SamplerFilter  : public AudioFilter,
                       private juce::AsyncUpdater
{
public:
    explicit SamplerFilter (const FilterCreationInfo&);
    ~SamplerFilter() override;

    static const char* getPluginName()      { return "sampler"; }

    static constexpr int maxNumSounds = 64;
    static constexpr int maxNumVoices = 32;

    //==============================================================================
    juce::String getName() const override                           { return TRANS ("Sampler"); }
    juce::String getShortName (int) const override                  { return "Smplr"; }
    juce::String getPluginType() const override                     { return getPluginName(); }
    juce::String getDescription() override                          { return TRANS ("Fervaline Sampler"); }

    /** Makes the node a copy of the preset, keeping its own type and id. */
    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override                              { allNotesOff(); }
    void applyToBuffer (const NodeRenderContext&) override;
    void reloadSourceFiles() override;

    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool canProduceOutputWithoutInput() const override              { return true; }
    bool takesAudioInput() const override                           { return true; }
    bool takesMidiInput() const override                            { return true; }
    bool requiresFixedBlockSize() const override                    { return false; }

    /** The names of the sounds whose range holds the note, joined by " + ". */
    bool getNameForMidiNote (int note, int channel, juce::String& name) override;

    void getReferencedItems (juce::Array<ProjectItemID>&, juce::Array<double>& startTimes,
                             juce::Array<double>& lengths) const override;
    void reassignReferencedItem (int index, ProjectItemID newID, double offset) override;

    //==============================================================================
    /** Appends a sound; "Can't load any more samples" when the node holds 64 children. */
    juce::String addSound (ProjectItemID, const juce::String& name, double startTime, double length, float gainDb);
    void removeSound (int index);
    void setSoundMedia (int index, ProjectItemID);
    void setSoundName (int index, const juce::String&);
    void setSoundExcerpt (int index, double startTime, double length);
    void setSoundKeyRange (int index, int keyNote, int minNote, int maxNote);
    void setSoundGains (int index, float gainDb, float pan);
    void setSoundOpenEnded (int index, bool);

    int getNumSounds() const                                        { return state.getNumChildren(); }
    juce::String getSoundName (int index) const;
    double getSoundStartTime (int index) const;
    float getSoundGainDb (int index) const;
    float getSoundPan (int index) const;
    bool isSoundOpenEnded (int index) const;
    int getKeyNote (int index) const;
    int getMinKey (int index) const;
    int getMaxKey (int index) const;

    /** The stored length, or when that is 0 the loaded sound's length. */
    double getSoundLength (int index) const;
    AudioFile getSoundFile (int index) const;

    /** Plays the keys held on the on-screen keyboard: new keys start, released ones fade. */
    void playNotes (const juce::BigInteger& keys);

    /** Ends every note at once and forgets the held keys. */
    void allNotesOff();

    /** For tests: the sounds the last rebuild made, and the notes that sound now. */
    int getNumLoadedSounds() const;
    int getNumPlayingNotes() const;

    //==============================================================================
    /** One sound: its settings and its excerpt in memory. */
    struct SamplerSound
    {
        ProjectItemID mediaId;
        juce::String name;
        int keyNote = 72, minNote = 48, maxNote = 96;
        int startSample = 0, lengthSamples = 0;
        bool openEnded = false;
        float gainDb = 0.0f, pan = 0.0f;
        double startTime = 0.0, length = 0.0;
        double fileSampleRate = 0.0;
        AudioFile audioFile;
        juce::AudioBuffer<float> audio { 2, 64 };

        /** Reads the excerpt (clamped to the file, at least 32 samples) into memory. */
        void setExcerpt (double start, double len);
        bool hasAudio() const noexcept      { return ! audioFile.isNull() && lengthSamples > 0; }
    };

private:
    //==============================================================================
    struct Voice;

    mutable juce::CriticalSection soundLock;
    std::vector<std::unique_ptr<Voice>> voices;
    juce::BigInteger heldKeys;
    juce::OwnedArray<SamplerSound> sounds;

    juce::ValueTree getSound (int index) const                      { return state.getChild (index); }
    int countPlaying() const noexcept;
    Voice* startVoice (const SamplerSound&, int key, int delay, float velocity);
    void cutKey (int key, int position);
    void releaseAll() noexcept;

    void handleAsyncUpdate() override;

    class ChildListener;
    std::unique_ptr<ChildListener> childListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerFilter)
};

} // namespace fervaline_engine
