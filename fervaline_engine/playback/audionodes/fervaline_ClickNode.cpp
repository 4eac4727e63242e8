/*
 * Lists the beat times of the tempo sequence once, then plays a sample or a MIDI note for each
 * beat that a rendered window reaches. Preparing loads the sounds or the note numbers and places
 * nextBeat; renderSection moves nextBeat to its window before playing and leaves it at the first
 * beat not yet reached, so continuous playback hardly has to search. The setters at the end store
 * a setting and restart the transports.
 */
#include "fervaline_ClickNode.h"
#include "fervaline_ClickSounds.h"
#include "fervaline_EditWindowDriver.h"
#include "../fervaline_TransportControl.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tempo/fervaline_TempoPosition.h"
#include "../../model/tempo/fervaline_TempoSequence.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace fervaline_engine
{

namespace
{
    constexpr int defaultBigNote = 37, defaultLittleNote = 76;

    const EngineSetting& sampleKey (bool big)   { return big ? SettingKeys::clickTrackSampleBig : SettingKeys::clickTrackSampleSmall; }
    const EngineSetting& noteKey (bool big)     { return big ? SettingKeys::clickTrackMidiNoteBig : SettingKeys::clickTrackMidiNoteLittle; }

    /** The beat within its bar (0 = the bar's first beat) at the position, also before time 0,
        where the sections' own bar count stops being periodic. */
    int wholeBeatInBar (const TempoPosition& pos)
    {
        auto& s = pos.getTempoPositionSection();
        const auto numerator = juce::jmax (1, s.numerator);
        // fmod keeps the sign of its first argument. In 4/4 at 2 beats per second with a bar line
        // at 0, time -0.5 gives -1, and adding 4 makes it beat 3, the last of the bar before.
        auto beats = std::fmod ((pos.getTime() - s.firstBarLineTime) * s.beatsPerSecond, (double) numerator);

        if (beats < 0.0)
            beats += numerator;

        // Rounding absorbs small errors in the time: 3.9999 becomes 4, and the remainder turns
        // that into beat 0 of the next bar.
        return juce::roundToInt (beats) % numerator;
    }
}

//==============================================================================
ClickNode::ClickNode (bool isMidi, Edit& e, double endTime)
    : edit (&e), midiMode (isMidi)
{
    // Covers twice the Edit's length but at least an hour, cut at endTime. A 600 s Edit gives
    // 3600, or 700 when endTime is 700.
    const auto limit = juce::jmin (juce::jmax (2.0 * e.getLength(), 3600.0), endTime);
    auto& tempo = e.getTempoSequence();

    if (! tempo.getSections().empty())
    {
        TempoPosition pos (tempo);
        pos.setTempoPositionTime (1.0e-10);

        // Each step goes back by the numerator of the section reached so far, so a change of time
        // signature on the way is followed.
        for (int i = 0; i < 8; ++i)
            pos.advanceTempoPosition (-(double) juce::jmax (1, pos.getTempoPositionSection().numerator));

        while (pos.getTime() < limit)
        {
            // The size before the add is the index this beat is about to get, so the bit must be
            // set first.
            if (wholeBeatInBar (pos) == 0)
                barStarts.setBit (beatTimes.size());

            beatTimes.add (pos.getTime());
            pos.advanceTempoPosition (1.0);
        }
    }

    // Added even when there are no tempo sections, so the list is never empty and renderSection
    // can clamp nextBeat to a valid index.
    beatTimes.add (endSentinel);
}

ClickNode::~ClickNode() = default;

void ClickNode::getNodeProperties (NodeProperties& props)
{
    props.hasAudio = props.hasAudio || ! midiMode;
    props.hasMidi = props.hasMidi || midiMode;
    props.numberOfChannels = juce::jmax (1, props.numberOfChannels);
}

bool ClickNode::purgeSubNodes (bool keepAudio, bool keepMidi)
{
    // There are no inputs to purge; the answer depends on the mode alone.
    return (keepMidi && midiMode) || (keepAudio && ! midiMode);
}

void ClickNode::releaseResources()
{
    bigClick.reset();
    littleClick.reset();
}

void ClickNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    // The loaded clicks are resampled to one rate, so a new rate discards them. At an unchanged
    // rate they are kept and not decoded again.
    if (info.sampleRate != sampleRate)
    {
        sampleRate = info.sampleRate;
        releaseResources();
    }

    if (midiMode)
    {
        bigNote = getClickTrackMidiNote (true);
        littleNote = getClickTrackMidiNote (false);
    }
    else
    {
        if (bigClick == nullptr)     bigClick = loadClick (true, sampleRate);
        if (littleClick == nullptr)  littleClick = loadClick (false, sampleRate);
    }

    // The list's size stands for no beat after the start time; renderSection clamps it back into
    // range.
    nextBeat = beatTimes.size();

    for (int i = 0; i < beatTimes.size(); ++i)
    {
        if (beatTimes.getUnchecked (i) > info.startTime)
        {
            nextBeat = i;
            break;
        }
    }
}

std::unique_ptr<juce::AudioBuffer<float>> ClickNode::loadClick (bool big, double rate)
{
    const juce::String path (getClickTrackSampleFile (big));

    // An empty or relative path goes straight to the built-in sound, as does a file that is
    // missing, unreadable or not decodable.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);
        juce::MemoryBlock bytes;

        if (file.existsAsFile() && file.loadFileAsData (bytes))
            if (auto decoded = decodeClick (bytes.getData(), bytes.getSize(), rate))
                return decoded;
    }

    return big ? decodeClick (ClickSounds::bigClickWav, (size_t) ClickSounds::bigClickWavSize, rate)
               : decodeClick (ClickSounds::littleClickWav, (size_t) ClickSounds::littleClickWavSize, rate);
}

std::unique_ptr<juce::AudioBuffer<float>> ClickNode::decodeClick (const void* data, size_t size, double rate)
{
    // Written as a negated comparison so that a NaN rate is refused too.
    if (data == nullptr || size == 0 || ! (rate > 0.0))
        return {};

    juce::WavAudioFormat wav;
    // The stream reads the caller's bytes without copying them. That works because all reading is
    // finished before this function returns.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->numChannels < 1 || reader->bitsPerSample < 1)
        return {};

    // The header's length is not trusted: no more frames than the bytes can hold.
    const auto frameBytes = (juce::int64) reader->numChannels * ((reader->bitsPerSample + 7) / 8);
    const auto fileFrames = juce::jmin (reader->lengthInSamples, (juce::int64) size / juce::jmax ((juce::int64) 1, frameBytes));
    const auto ratio = reader->sampleRate / rate;
    // The ratio is the file's rate over the target rate. 882 frames at 44100 Hz played at 48000 Hz
    // give a ratio of 0.91875 and a length of 960.
    const auto length = (int) ((double) fileFrames / ratio);

    if (length <= 0)
        return {};

    const auto numChannels = (int) reader->numChannels;
    // The source takes over the reader. The resampler merely refers to the source, so it is
    // declared after it and destroyed before it.
    juce::AudioFormatReaderSource source (reader.release(), true);
    juce::ResamplingAudioSource resampler (&source, false, numChannels);
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, rate);

    auto buffer = std::make_unique<juce::AudioBuffer<float>> (numChannels, length);
    buffer->clear();
    resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer.get(), 0, length));
    resampler.releaseResources();
    return buffer;
}

//==============================================================================
float ClickNode::getClickGain (float level) noexcept
{
    return level < 0.2f ? 0.2f : juce::jmin (level, 1.0f);
}

void ClickNode::renderAdding (const NodeRenderContext& rc)
{
    if (rc.playHead == nullptr || rc.playHead->isScrubbing() || rc.playHead->getSpeed() == 0.0)
        return;

    EditWindowDriver::render (rc, [this] (const NodeRenderContext& c, double a, double b) { renderSection (c, a, b); });
}

void ClickNode::renderSection (const NodeRenderContext& rc, double a, double b)
{
    const auto gain = getClickGain (edit->clickLevel.get());
    const bool emphasise = edit->clickEmphasiseBars.get();
    const auto numBeats = beatTimes.size();
    // The highest index is the sentinel's. The two walks below then move on to the window, or back
    // after a loop or a jump: with beats at 0, 0.5, 1 and 1.5 and a window starting at 0.6, both
    // end at the beat at 1.
    nextBeat = juce::jlimit (0, numBeats - 1, nextBeat);

    while (nextBeat < numBeats - 1 && a > beatTimes.getUnchecked (nextBeat))
        ++nextBeat;

    while (nextBeat > 1 && a < beatTimes.getUnchecked (nextBeat - 1))
        --nextBeat;

    auto isAccented = [&] (int i) { return emphasise && barStarts[i]; };

    if (midiMode)
    {
        if (rc.midiBuffer == nullptr)
            return;

        // A gain of 0.2 gives velocity 25 and a gain of 1 gives 127. The gain's lower bound keeps
        // the velocity above 0, which MIDI treats as a note-off.
        const auto velocity = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (gain * 127.0f));

        for (; nextBeat < numBeats && beatTimes.getUnchecked (nextBeat) < b; ++nextBeat)
        {
            const auto t = beatTimes.getUnchecked (nextBeat);

            if (t >= a)
            {
                auto m = juce::MidiMessage::noteOn (10, isAccented (nextBeat) ? bigNote : littleNote, velocity);
                // Message times count from the window's start, moved by the context's offset: a
                // beat 0.005 s into the window with an offset of 0.002 is stamped 0.007.
                m.setTimeStamp ((t - a) + rc.midiBufferOffset);
                rc.midiBuffer->add (m);
            }
        }

        return;
    }

    if (rc.destBuffer == nullptr)
        return;

    // From the click before: one that began before this block plays its rest.
    for (--nextBeat; nextBeat < numBeats && (nextBeat < 0 || beatTimes.getUnchecked (nextBeat) < b); ++nextBeat)
    {
        // Stepping back from the first beat gives -1, which has no click; the loop just goes on to
        // beat 0.
        if (nextBeat < 0)
            continue;

        const auto* click = isAccented (nextBeat) ? bigClick.get() : littleClick.get();

        if (click == nullptr)
            continue;

        // A negative u means the click began before this window. At 48000 Hz, a beat 0.01 s before
        // the window gives u = -480, so v = 0 and w = 480: a 960-sample click has 480 samples
        // left, and a block of 256 plays 256 of them.
        const auto u = juce::roundToInt ((beatTimes.getUnchecked (nextBeat) - a) * sampleRate);
        const auto v = juce::jmax (u, 0);
        const auto w = juce::jmax (-u, 0);
        const auto count = juce::jmin (rc.bufferNumSamples - v, click->getNumSamples() - w);

        if (count <= 0)
            continue;

        // Destination channels beyond the click's own repeat its last channel, so a mono click
        // reaches every output.
        for (int ch = rc.destBuffer->getNumChannels(); --ch >= 0;)
            rc.destBuffer->addFrom (ch, rc.bufferStartSample + v, *click,
                                    juce::jmin (ch, click->getNumChannels() - 1), w, count, gain);
    }
}

//==============================================================================
juce::String ClickNode::getClickTrackSampleFile (bool big)
{
    return GlobalFunctions::getSettingValue (sampleKey (big)).toString();
}

void ClickNode::setClickTrackSampleFile (bool big, const juce::String& path)
{
    // Stored before the restart, because loadClick reads the setting while a graph is being
    // prepared.
    GlobalFunctions::setSettingValue (sampleKey (big), path);
    TransportControl::restartAllTransports (false);
}

int ClickNode::getClickTrackMidiNote (bool big)
{
    const auto fallback = big ? defaultBigNote : defaultLittleNote;
    const auto text = GlobalFunctions::getSettingValue (noteKey (big)).toString().trim();

    // getIntValue would turn text without digits into 0, a valid note, so such text is rejected
    // first. A value such as -5 passes here and fails the range check below.
    if (text.isEmpty() || ! text.trimCharactersAtStart ("-").containsOnly ("0123456789"))
        return fallback;

    const auto note = text.getIntValue();
    return juce::isPositiveAndBelow (note, 128) ? note : fallback;
}

void ClickNode::setClickTrackMidiNote (bool big, int note)
{
    // The number is stored as given; a value outside 0 to 127 is replaced by the default when it
    // is read.
    GlobalFunctions::setSettingValue (noteKey (big), juce::String (note));
    TransportControl::restartAllTransports (false);
}

} // namespace fervaline_engine
