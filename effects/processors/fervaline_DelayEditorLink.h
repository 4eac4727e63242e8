#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace fervaline
{

//==============================================================================
/**
    What a delay shares with its editor: the host's last position (for the synced knobs) behind
    `positionLock`, and the output callback (the editor's waveform) behind `outputCallbackLock`.

    The audio thread only tries the locks: a block that finds the editor holding one skips that
    hand-over instead of waiting. The callback runs on the audio thread with its lock held, so a
    callback cleared by setOutputCallback is never called after that call returns.
*/
class DelayEditorLink
{
public:
    using OutputCallback = std::function<void (const juce::AudioBuffer<float>&)>;

    DelayEditorLink();

    /** Message thread: a copy of the last block's position. */
    juce::AudioPlayHead::CurrentPositionInfo getLastPositionInfo() const;

    /** Message thread: installs (or, given none, removes) the callback; waits for a call in
        progress. */
    void setOutputCallback (OutputCallback);

    /** The lock the callback runs under: the editor's waveform copies its samples out under it. */
    juce::SpinLock& getOutputCallbackLock() noexcept    { return outputCallbackLock; }

    /** Audio thread, once per block after processing. */
    void publish (const juce::AudioPlayHead::CurrentPositionInfo&, const juce::AudioBuffer<float>& processed);

private:
    juce::SpinLock outputCallbackLock;
    OutputCallback outputCallback;
    juce::CriticalSection positionLock;
    juce::AudioPlayHead::CurrentPositionInfo lastPositionInfo;

    JUCE_DECLARE_NON_COPYABLE (DelayEditorLink)
};

} // namespace fervaline
