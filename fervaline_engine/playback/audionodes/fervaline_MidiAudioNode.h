#pragma once

#include "fervaline_AudioNode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Plays a MIDI clip's sequence into the block's MIDI buffer: velocities scaled by the clip's live
    level, the controller state and held notes restored after a jump, note-offs at the loop end, and
    note-offs with "reset all controllers" and "all notes off" once when the clip is muted.

    Made by the clip on the message thread (with a copy of its sequence) and owned by the playback
    tree; renders on the audio or a render thread. Level and mute are read through the clip's
    atomics once per block; either pointer may be null (0 dB, not muted).
*/
class MidiAudioNode  : public AudioNode
{
public:
    /** Times in the sequence are seconds from the clip's start; note pairs are matched here.
        controllerChannel 1-16 is restored after jumps, 0 restores none. */
    MidiAudioNode (const juce::MidiMessageSequence&, int controllerChannel, double clipStart, double clipEnd,
                   const std::atomic<float>* levelDb, const std::atomic<bool>* mute);
    ~MidiAudioNode() override;

    //==============================================================================
    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override      {}
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override                                    {}
    void visitNodes (Visitor&) override;
    bool isReadyToRender() override                                     { return true; }
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    /** How far into the block re-sent held notes go (after the restored controllers). */
    static constexpr double heldNoteDelay = 1.0e-4;

private:
    //==============================================================================
    void renderSection (const NodeRenderContext&, double a, double b);
    void addStopMessages (juce::Array<juce::MidiMessage>&, double time, double stamp) const;
    void addHeldNotes (juce::Array<juce::MidiMessage>&, double time, double stamp) const;
    void moveIndexTo (double time) noexcept;
    bool isMuted() const noexcept       { return mute != nullptr && mute->load (std::memory_order_relaxed); }

    juce::MidiMessageSequence sequence;
    const juce::Range<double> clipRange;
    const int controllerChannel;
    int currentIndex = 0;
    const std::atomic<float>* const level;
    const std::atomic<bool>* const mute;
    bool lastMuted;
    int channelsWithNotes = 0;   // bit (channel - 1) set for channels holding a note-on

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAudioNode)
};

} // namespace fervaline_engine
