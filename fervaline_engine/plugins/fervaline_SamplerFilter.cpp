/*
 * Plays excerpts of media files from memory in answer to MIDI and the on-screen keyboard. Edits
 * change only the state tree; a listener then schedules handleAsyncUpdate, which builds a fresh
 * set of sounds from the SOUND children and swaps it in under soundLock. applyToBuffer and
 * playNotes pick sounds by key range, start idle voices from a fixed pool and shorten those that
 * should end; applyToBuffer then mixes the active voices into the block. Voices point straight
 * into a sound's audio, so they must be stopped under the same lock before the sounds are
 * replaced.
 */
#include "fervaline_SamplerFilter.h"
#include "../audio_files/fervaline_AudioFileUtils.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"
#include "../utilities/fervaline_MidiMessageBuilders.h"

#include <cmath>
#include <limits>

namespace fervaline_engine
{

namespace
{
    // Longest release in output samples. It belongs with the 0.01 per sample in render(): 100
    // steps take the gain from 1 to 0.
    constexpr int releaseSamples = 100;
    // Silent samples kept behind the excerpt for the interpolator's look-ahead, and also the
    // shortest excerpt in file samples.
    constexpr int guardSamples = 32;
}

//==============================================================================
/** One playing note, made with the plug-in and used again. Audio thread. */
struct SamplerFilter::Voice
{
    // One per output channel, because each keeps its own history of recent input.
    juce::LagrangeInterpolator interpolators[2];
    int note = -1;
    // Below zero it counts the output samples still to wait; from zero on it is the read position
    // in source samples.
    int offset = 0;
    // Counted in output samples, unlike sourceLength.
    int samplesLeftToPlay = 0;
    float gains[2] = { 0.0f, 0.0f };
    double speedRatio = 1.0;
    // Borrowed from a SamplerSound, so it is valid only while that sound stays in the sounds
    // array.
    const juce::AudioBuffer<float>* sourceAudio = nullptr;
    int sourceLength = 0;
    // The gain the release has reached: 1 until it begins, 0 when the note is over.
    float fadeGain = 1.0f;
    bool openEnded = false;
    bool active = false;

    void start (const SamplerSound& s, int key, double outputRate, int delay, float velocity)
    {
        for (auto& i : interpolators)
            i.reset();

        note = key;
        // Velocity takes off up to 20 dB: full velocity leaves the sound's gain as it is, 0.75
        // lowers it by 5 dB.
        const float g = s.gainDb - (1.0f - velocity) * 20.0f;
        getGainsFromVolumeAndPan (getDefaultPanLaw(), decibelsToFaderPosition (g), s.pan, gains[0], gains[1]);
        // Source samples used per output sample: a key 12 above the key note gives 2 at equal
        // rates, and a 48000 Hz file on its key note gives about 1.088 at 44100 Hz.
        speedRatio = std::pow (2.0, (key - s.keyNote) / 12.0) * (s.fileSampleRate / outputRate);
        offset = -delay;
        // Turns the length into output samples: 44100 source samples at a ratio of 2 give 22051,
        // the extra one covering a fraction lost to floor.
        samplesLeftToPlay = (int) std::floor (s.lengthSamples / speedRatio) + 1;
        sourceAudio = &s.audio;
        sourceLength = s.audio.getNumSamples();
        fadeGain = 1.0f;
        openEnded = s.openEnded;
        active = true;
    }

    /** Interpolates n output samples from the source position into the block, adding. */
    int readInto (const juce::AudioBuffer<float>& source, int sourceStart, int available,
                  juce::AudioBuffer<float>& dest, int destStart, int n, float rampFrom, float rampTo)
    {
        // Never read beyond what the source holds: the interpolator looks a few samples ahead.
        const int fits = (int) std::floor ((available - sourceStart - 5) / speedRatio);
        // With 1000 source samples ahead and a ratio of 2, at most 497 output samples are made;
        // too close to the end the count becomes 0 and nothing is read.
        n = juce::jmin (n, juce::jmax (0, fits));

        if (n <= 0)
            return 0;

        int used = 0;

        for (int c = 0; c < juce::jmin (2, dest.getNumChannels()); ++c)
        {
            // A mono source feeds both outputs from its one channel.
            auto* in = source.getReadPointer (juce::jmin (c, source.getNumChannels() - 1), sourceStart);
            auto* out = dest.getWritePointer (c, destStart);

            if (rampFrom == rampTo)
            {
                used = interpolators[c].processAdding (speedRatio, in, out, n, gains[c] * rampFrom);
            }
            else
            {
                // A ramp per sample: the release fade of at most 100 samples.
                for (int i = 0; i < n; ++i)
                {
                    // From 1 to 0 over 100 samples, sample 50 gets 0.5 and the last one 0.01; the
                    // target itself is where the next block would go on. If n was cut above, the
                    // whole ramp is squeezed into what is left.
                    const float g = rampFrom + (rampTo - rampFrom) * (float) i / (float) n;
                    // The number of source samples used varies from call to call when the ratio is
                    // not whole, so the pointer moves by what the interpolator reports.
                    used = interpolators[c].processAdding (speedRatio, in, out + i, 1, gains[c] * g);
                    in += used;
                }

                used = (int) (in - source.getReadPointer (juce::jmin (c, source.getNumChannels() - 1), sourceStart));
            }
        }

        // Both interpolators were reset together and ran with the same ratio and counts, so the
        // last channel's figure serves for both.
        return used;
    }

    /** Renders the block's part of the note; false once it has finished. */
    bool render (juce::AudioBuffer<float>& dest, int start, int n)
    {
        if (offset < 0)
        {
            // A delay of 300 in blocks of 256 skips the first block whole, leaves offset at -44,
            // and starts the note at sample 44 of the next.
            const int skip = juce::jmin (n, -offset);
            start += skip;
            n -= skip;
            offset += skip;
        }

        // A note that is still waiting counts as alive.
        if (n <= 0)
            return true;

        const int m = juce::jmin (samplesLeftToPlay, n);

        if (m > 0)
        {
            offset += readInto (*sourceAudio, offset, sourceLength, dest, start, m, 1.0f, 1.0f);
            // Falls by m even when readInto made fewer samples, so the note keeps to output time
            // and reaches its release although the source ran out.
            samplesLeftToPlay -= m;
        }

        int b = n - m;

        // Either the note fills the block and its release has not begun, or the release was
        // already complete.
        if (b <= 0 || fadeGain <= 0.0f)
            return fadeGain > 0.0f;

        // The release: at most 100 samples down to silence, reading on past the end where the
        // excerpt's buffer still holds audio.
        float target = 0.0f;

        // With 40 samples left in the block the gain goes from 1 to 0.6, and the next block
        // carries on from there.
        if (b <= releaseSamples)
            target = juce::jmax (0.0f, fadeGain - 0.01f * (float) b);
        else
            b = releaseSamples;

        // Once the source is used up readInto adds nothing, but the gain still falls, so the voice
        // does finish.
        offset += readInto (*sourceAudio, juce::jmin (offset, sourceLength), sourceLength, dest, start + m, b, fadeGain, target);
        fadeGain = target;
        return fadeGain > 0.0f;
    }
};

//==============================================================================
/** Every change of the state but "process" rebuilds the sounds (later, on the message thread). */
class SamplerFilter::ChildListener  : private juce::ValueTree::Listener
{
public:
    ChildListener (SamplerFilter& o)  : owner (o), tree (o.state)     { tree.addListener (this); }
    ~ChildListener() override                                       { tree.removeListener (this); }

private:
    SamplerFilter& owner;
    // Listeners belong to the ValueTree object and not to the data it refers to, so this member
    // must live as long as the registration.
    juce::ValueTree tree;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        // A rebuild stops every note, which a change of this property must not do. Several changes
        // in a row are merged into one rebuild by the AsyncUpdater.
        if (id != IDs::process)
            owner.triggerAsyncUpdate();
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override          { owner.triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override   { owner.triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override           { owner.triggerAsyncUpdate(); }
};

//==============================================================================
void SamplerFilter::SamplerSound::setExcerpt (double start, double len)
{
    // The media id is looked up only while there is no usable file.
    if (audioFile.isNull() || audioFile.getSampleRate() <= 0.0)
        audioFile = AudioFile (mediaId);

    const double r = audioFile.isNull() ? 0.0 : audioFile.getSampleRate();

    if (r <= 0.0)
    {
        // The sound stays in the list with its name and key range, but hasAudio() is now false, so
        // no key starts it.
        audioFile = {};
        lengthSamples = 0;
        audio.clear();
        return;
    }

    fileSampleRate = r;
    const double minimum = guardSamples / r;
    const double fileLength = audioFile.getLengthInSeconds();

    // Leaves at least 32 samples to play. In a file shorter than that the limit is negative, and
    // the next line lifts it to 0.
    startTime = start < 0.0 ? 0.0 : juce::jmin (start, fileLength - minimum);
    startTime = juce::jmax (0.0, startTime);
    // A request for 3 s from 1.5 s into a 2 s file is cut to 0.5 s.
    length = len <= 0.0 ? fileLength : (len < minimum ? minimum : juce::jmin (len, fileLength - startTime));

    // A header may claim far more frames than an int counts (the file's length is only capped
    // per compressed byte): the excerpt is cut to what one buffer can hold.
    constexpr double maxFrames = (double) (std::numeric_limits<int>::max() - guardSamples);
    startSample = (int) juce::jlimit (0.0, maxFrames, std::nearbyint (r * startTime));
    lengthSamples = (int) juce::jlimit (0.0, maxFrames, std::nearbyint (r * length));

    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (audioFile.getFile(), format));

    if (reader == nullptr)
    {
        // With no reader the sound keeps its length and plays as silence.
        audio.setSize (2, lengthSamples + guardSamples, false, false, false);
        audio.clear();
        return;
    }

    audio.setSize ((int) reader->numChannels, lengthSamples + guardSamples, false, false, false);
    // Clearing first keeps the guard samples silent, and also the rest of the excerpt if a read
    // fails part of the way.
    audio.clear();

    for (int done = 0; done < lengthSamples;)
    {
        const int chunk = juce::jmin (8192, lengthSamples - done);

        // The position is widened to 64 bits before the addition, so a late start plus a long
        // excerpt cannot overflow an int.
        if (! reader->read (&audio, done, chunk, (juce::int64) startSample + done, true, true))
            break;

        done += chunk;
    }

    // An excerpt cut into the middle of a sound would click, so a first sample above 0.01 in any
    // channel brings a fade-in over 30 samples. A quiet start keeps its attack untouched.
    bool loudStart = false;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        loudStart = loudStart || std::abs (audio.getSample (c, 0)) > 0.01f;

    if (loudStart)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            audio.applyGainRamp (c, 0, juce::jmin (30, audio.getNumSamples()), 0.0f, 1.0f);
}

//==============================================================================
SamplerFilter::SamplerFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    for (int i = 0; i < maxNumVoices; ++i)
        voices.push_back (std::make_unique<Voice>());

    childListener = std::make_unique<ChildListener> (*this);
    // The listener reports later changes only; the sounds already in the state need this first
    // rebuild.
    triggerAsyncUpdate();
}

SamplerFilter::~SamplerFilter()
{
    // A queued rebuild must not run once the members start to go.
    cancelPendingUpdate();
    childListener.reset();
    deleteAutomatableParameters();
}

//==============================================================================
void SamplerFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    auto* um = getUndoManager();

    // Mended: the node keeps its own type and id, so the cache still knows it.
    for (int i = state.getNumProperties(); --i >= 0;)
    {
        auto name = state.getPropertyName (i);

        if (name != IDs::type && name != IDs::id && ! v.hasProperty (name))
            state.removeProperty (name, um);
    }

    for (int i = 0; i < v.getNumProperties(); ++i)
    {
        auto name = v.getPropertyName (i);

        if (name != IDs::type && name != IDs::id)
            state.setProperty (name, v[name], um);
    }

    state.removeAllChildren (um);

    // A node can have only one parent, so the preset's children are copied and the preset stays
    // whole.
    for (const auto& child : v)
        state.appendChild (child.createCopy(), um);
}

void SamplerFilter::initialiseFilter (const NodePrepareInfo&)
{
    // A voice's speed ratio was worked out for the sample rate at its start, so none is carried
    // over.
    allNotesOff();
}

//==============================================================================
juce::String SamplerFilter::addSound (ProjectItemID media, const juce::String& name, double startTime, double length, float gainDb)
{
    if (state.getNumChildren() >= maxNumSounds)
        return TRANS ("Can't load any more samples");

    juce::ValueTree v (IDs::SOUND);
    v.setProperty (IDs::mediaId, media.toString(), nullptr);
    v.setProperty (IDs::name, name, nullptr);
    v.setProperty (IDs::startTime, startTime, nullptr);
    v.setProperty (IDs::length, length, nullptr);
    // Two octaves either side of the key note. handleAsyncUpdate falls back to the same three
    // numbers when a property is absent.
    v.setProperty (IDs::keyNote, 72, nullptr);
    v.setProperty (IDs::minNote, 48, nullptr);
    v.setProperty (IDs::maxNote, 96, nullptr);
    v.setProperty (IDs::gainDb, (double) gainDb, nullptr);
    v.setProperty (IDs::pan, 0.0, nullptr);
    // Only this step is undoable: the properties were set before the node joined the tree, so one
    // undo takes the whole sound away. The empty string returned means success.
    state.appendChild (v, getUndoManager());
    return {};
}

void SamplerFilter::removeSound (int index)
{
    state.removeChild (index, getUndoManager());
    // The rebuild comes later; this silences the notes now.
    allNotesOff();
}

void SamplerFilter::setSoundMedia (int index, ProjectItemID media)   { getSound (index).setProperty (IDs::mediaId, media.toString(), getUndoManager()); }
void SamplerFilter::setSoundName (int index, const juce::String& n)  { getSound (index).setProperty (IDs::name, n, getUndoManager()); }
void SamplerFilter::setSoundOpenEnded (int index, bool b)            { getSound (index).setProperty (IDs::openEnded, b, getUndoManager()); }

void SamplerFilter::setSoundExcerpt (int index, double startTime, double length)
{
    auto s = getSound (index);
    // Both changes end in one rebuild, since that runs only after this call has returned to the
    // message loop.
    s.setProperty (IDs::startTime, startTime, getUndoManager());
    s.setProperty (IDs::length, length, getUndoManager());
}

void SamplerFilter::setSoundKeyRange (int index, int keyNote, int minNote, int maxNote)
{
    auto s = getSound (index);
    s.setProperty (IDs::keyNote, juce::jlimit (0, 127, keyNote), getUndoManager());
    // Limits given the wrong way round are swapped: 90 and 60 are stored as 60 and 90.
    s.setProperty (IDs::minNote, juce::jlimit (0, 127, juce::jmin (minNote, maxNote)), getUndoManager());
    s.setProperty (IDs::maxNote, juce::jlimit (0, 127, juce::jmax (minNote, maxNote)), getUndoManager());
}

void SamplerFilter::setSoundGains (int index, float gainDb, float pan)
{
    auto s = getSound (index);
    s.setProperty (IDs::gainDb, (double) juce::jlimit (-48.0f, 48.0f, gainDb), getUndoManager());
    s.setProperty (IDs::pan, (double) juce::jlimit (-1.0f, 1.0f, pan), getUndoManager());
}

// An index without a child gives an invalid tree, whose properties read as empty, 0 or false in
// these getters.
juce::String SamplerFilter::getSoundName (int index) const      { return getSound (index)[IDs::name].toString(); }
double SamplerFilter::getSoundStartTime (int index) const       { return getSound (index)[IDs::startTime]; }
float SamplerFilter::getSoundGainDb (int index) const           { return getSound (index)[IDs::gainDb]; }
float SamplerFilter::getSoundPan (int index) const              { return getSound (index)[IDs::pan]; }
bool SamplerFilter::isSoundOpenEnded (int index) const          { return getSound (index)[IDs::openEnded]; }
int SamplerFilter::getKeyNote (int index) const                 { return getSound (index)[IDs::keyNote]; }
int SamplerFilter::getMinKey (int index) const                  { return getSound (index)[IDs::minNote]; }
int SamplerFilter::getMaxKey (int index) const                  { return getSound (index)[IDs::maxNote]; }

double SamplerFilter::getSoundLength (int index) const
{
    const double stored = getSound (index)[IDs::length];

    if (stored != 0.0)
        return stored;

    const juce::ScopedLock sl (soundLock);
    // Null for an index out of range, as for a sound just added whose rebuild has not run yet.
    auto* s = sounds[index];
    return s != nullptr ? s->length : 0.0;
}

AudioFile SamplerFilter::getSoundFile (int index) const
{
    const juce::ScopedLock sl (soundLock);
    auto* s = sounds[index];
    return s != nullptr ? s->audioFile : AudioFile();
}

int SamplerFilter::getNumLoadedSounds() const
{
    const juce::ScopedLock sl (soundLock);
    return sounds.size();
}

int SamplerFilter::getNumPlayingNotes() const
{
    const juce::ScopedLock sl (soundLock);
    return countPlaying();
}

bool SamplerFilter::getNameForMidiNote (int note, int, juce::String& name)
{
    const juce::ScopedLock sl (soundLock);
    juce::StringArray names;

    for (auto* s : sounds)
        if (note >= s->minNote && note <= s->maxNote)
            names.add (s->name);

    name = names.joinIntoString (" + ");
    // True even when no sound covers the note; the name is then empty.
    return true;
}

void SamplerFilter::getReferencedItems (juce::Array<ProjectItemID>& items, juce::Array<double>& startTimes,
                                        juce::Array<double>& lengths) const
{
    // Entries follow the order of the children, so a position here is the index
    // reassignReferencedItem takes.
    for (const auto& child : state)
    {
        items.add (ProjectItemID (child[IDs::mediaId].toString()));
        startTimes.add (child[IDs::startTime]);
        lengths.add (child[IDs::length]);
    }
}

void SamplerFilter::reassignReferencedItem (int index, ProjectItemID newID, double offset)
{
    auto s = getSound (index);

    if (! s.isValid())
        return;

    s.setProperty (IDs::mediaId, newID.toString(), getUndoManager());
    // A start of 5.0 with an offset of 2.0 becomes 3.0; the length is left alone.
    s.setProperty (IDs::startTime, (double) s[IDs::startTime] - offset, getUndoManager());
}

//==============================================================================
void SamplerFilter::handleAsyncUpdate()
{
    juce::OwnedArray<SamplerSound> newSounds;

    for (const auto& child : state)
    {
        if (! child.hasType (IDs::SOUND))
            continue;

        auto* s = newSounds.add (new SamplerSound());
        s->mediaId = ProjectItemID (child[IDs::mediaId].toString());
        s->name = child[IDs::name].toString();
        // Limited again because a restored preset reaches the state without passing through the
        // setters.
        s->gainDb = juce::jlimit (-48.0f, 48.0f, (float) child[IDs::gainDb]);
        s->pan = juce::jlimit (-1.0f, 1.0f, (float) child[IDs::pan]);
        s->keyNote = juce::jlimit (0, 127, (int) child.getProperty (IDs::keyNote, 72));
        s->minNote = juce::jlimit (0, 127, (int) child.getProperty (IDs::minNote, 48));
        s->maxNote = juce::jlimit (0, 127, (int) child.getProperty (IDs::maxNote, 96));
        s->openEnded = child[IDs::openEnded];

        const double start = child[IDs::startTime], length = child[IDs::length];

        // A sound of the same media and excerpt keeps the audio already read.
        SamplerSound* old = nullptr;

        {
            const juce::ScopedLock sl (soundLock);

            // Name, keys, gain and pan play no part in the match, so changing only those does not
            // read the file again.
            for (auto* o : sounds)
                if (o->mediaId == s->mediaId && o->hasAudio() && o->startTime == start
                     && (o->length == length || (length <= 0.0 && o->length > 0.0 && o->startTime == start)))
                    old = o;

            if (old != nullptr)
            {
                s->audioFile = old->audioFile;
                s->fileSampleRate = old->fileSampleRate;
                s->startSample = old->startSample;
                s->lengthSamples = old->lengthSamples;
                s->startTime = old->startTime;
                s->length = old->length;
                // A copy of its own, because the old sound is deleted with its set at the end of
                // the rebuild.
                s->audio.makeCopyOf (old->audio);
            }
        }

        // Mended: the file is read here, outside soundLock, so a playing block never waits for the disk.
        if (old == nullptr)
            s->setExcerpt (start, length);
    }

    {
        const juce::ScopedLock sl (soundLock);
        // Voices point into the old sounds' buffers and must let go before the swap. With heldKeys
        // empty, keys still down on the keyboard count as new at the next playNotes.
        releaseAll();
        heldKeys.clear();
        sounds.swapWith (newSounds);
    }

    // The old sounds go here, outside the lock.
    newSounds.clear();
    markChanged();
}

void SamplerFilter::reloadSourceFiles()
{
    // Read again off the lock: a rebuild without the kept audio.
    {
        const juce::ScopedLock sl (soundLock);
        releaseAll();
        // With no old sounds left, handleAsyncUpdate finds nothing to reuse and reads each file
        // again.
        sounds.clear();
    }

    // Called directly, so the new set is in place on return. Until its swap there are no sounds,
    // and note-ons start nothing.
    handleAsyncUpdate();
}

//==============================================================================
int SamplerFilter::countPlaying() const noexcept
{
    // The caller holds soundLock, as for the other private helpers that touch the voices.
    int n = 0;

    for (auto& v : voices)
        if (v->active)
            ++n;

    return n;
}

// Stops the voices dead, with no release.
void SamplerFilter::releaseAll() noexcept
{
    for (auto& v : voices)
        v->active = false;
}

void SamplerFilter::allNotesOff()
{
    const juce::ScopedLock sl (soundLock);
    releaseAll();
    heldKeys.clear();
}

SamplerFilter::Voice* SamplerFilter::startVoice (const SamplerSound& s, int key, int delay, float velocity)
{
    for (auto& v : voices)
    {
        // Takes the first idle voice; a sounding note is never stolen for a new one.
        if (! v->active)
        {
            v->start (s, key, getSampleRate(), delay, velocity);
            return v.get();
        }
    }

    return nullptr;   // 32 notes sound already
}

// Ends a key's notes by shortening what they have left, so that render() runs into its release by
// itself. A voice with 5000 samples to go, cut at 200, plays 200 more and then fades. The minimum
// keeps a note that ends sooner from being lengthened, and open-ended notes play on to the end of
// their excerpt.
void SamplerFilter::cutKey (int key, int position)
{
    for (auto& v : voices)
        if (v->active && v->note == key && ! v->openEnded)
            v->samplesLeftToPlay = juce::jmin (v->samplesLeftToPlay, juce::jmax (position, 8));

    heldKeys.clearBit (key);
}

void SamplerFilter::playNotes (const juce::BigInteger& keys)
{
    const juce::ScopedLock sl (soundLock);

    // The same set sent again must not strike the keys a second time.
    if (keys == heldKeys)
        return;

    // Only keys this sampler recorded as held and now missing from the set are ended; notes of
    // other keys are left alone.
    for (auto& v : voices)
        if (v->active && ! keys[v->note] && heldKeys[v->note] && ! v->openEnded)
            v->samplesLeftToPlay = 8;

    // Goes from the top down, so when the voices run out the lowest new keys are the ones left
    // silent.
    for (int key = 127; key >= 0; --key)
        if (keys[key] && ! heldKeys[key])
            for (auto* s : sounds)
                if (key >= s->minNote && key <= s->maxNote && s->hasAudio())
                    startVoice (*s, key, 0, 0.75f);

    heldKeys = keys;
}

void SamplerFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    // Voices write at most two channels.
    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    // Held to the end of the block, so the sounds cannot be swapped while voices read from them.
    const juce::ScopedLock sl (soundLock);
    const int n = rc.bufferNumSamples;

    if (rc.midiBuffer != nullptr)
    {
        for (auto& m : *rc.midiBuffer)
        {
            // Time stamps are seconds from the block's start: 0.002 at 44100 Hz is sample 88. Late
            // ones are pulled back to the last sample.
            const int p = juce::jlimit (0, juce::jmax (0, n - 1), (int) std::nearbyint (getSampleRate() * m.getTimeStamp()));

            if (m.isNoteOn())
            {
                const int key = m.getNoteNumber();
                // Must come before the new voices start, or it would cut those too: a key struck
                // again fades its old note and begins afresh.
                cutKey (key, p);

                for (auto* s : sounds)
                {
                    // Each sound whose range holds the key takes a voice of its own. The count is
                    // checked first, so a key that gets no voice is not marked as held.
                    if (key >= s->minNote && key <= s->maxNote && s->hasAudio() && countPlaying() < maxNumVoices)
                    {
                        heldKeys.setBit (key);
                        startVoice (*s, key, p, m.getVelocity() / 127.0f);
                    }
                }
            }
            else if (m.isNoteOff (true))
            {
                // A note-on with velocity 0 arrives here too, since isNoteOn() refuses it by
                // default.
                cutKey (m.getNoteNumber(), p);
            }
            else if (isMarkerMessage (m) || m.isAllNotesOff() || m.isAllSoundOff())
            {
                // Voices render only after all messages are read, so this silences the notes from
                // the block's start; note-ons further on in the buffer still sound.
                releaseAll();
                heldKeys.clear();
            }
        }
    }

    // Voices add to what the block already holds, so the input stays audible under them. A
    // finished voice is idle again for the next block.
    for (auto& v : voices)
        if (v->active && ! v->render (*rc.destBuffer, rc.bufferStartSample, n))
            v->active = false;
}

} // namespace fervaline_engine
