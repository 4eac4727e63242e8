#pragma once

#include "../../model/tempo/fervaline_TempoPosition.h"
#include "fervaline_ExtraVSTCallbacks.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

class Edit;
class PlayHead;
struct NodeRenderContext;

//==============================================================================
/**
    Where playback is, as a hosted module asks it: the block's edit time and play state (set by
    the plug-in for each block), where the transport last started, the tempo and time signature
    there, the quarter-note positions of the time, its bar and the loop, and the frame rate the
    Edit shows.

    Made by the plug-in at each preparation with the playback context's play head. update runs
    on the audio thread inside the plug-in's process lock; getPosition on the thread the module
    calls it from (normally the same); the lock keeps time and play state together.
*/
class VSTPlayHead  : public juce::AudioPlayHead
{
public:
    VSTPlayHead (Edit&, PlayHead*, double sampleRate);

    /** The block's time and play state; without a block, time 0 and stopped. */
    void update (const NodeRenderContext*);

    /** The time and play state of one section of a block, for a renderer that splits its blocks. */
    void setSection (double editTime, bool playing);

    juce::Optional<PositionInfo> getPosition() const override;

private:
    Edit& edit;
    PlayHead* playHead;
    const double sampleRate;
    mutable TempoPosition positionCursor, loopStartCursor, loopEndCursor;
    juce::CriticalSection lock;
    double time = 0.0;
    bool isPlaying = false;

    JUCE_DECLARE_NON_COPYABLE (VSTPlayHead)
};

//==============================================================================
/** The Edit's answers to a module's tempo and automation questions. */
class EditVSTCallbacks  : public ExtraVSTCallbacks
{
public:
    explicit EditVSTCallbacks (Edit& e)  : edit (e) {}

    /** The tempo in force at the sample position (at the device's rate), bpm × 10000. */
    juce::int64 getTempoAt (juce::int64 samplePosition) override;

    /** 1 off, 2 read, 3 write, 4 read and write. */
    int getAutomationState() override;

private:
    Edit& edit;
};

} // namespace fervaline_engine
