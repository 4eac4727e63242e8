#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Deletes released plug-in instances later, one per 100 ms tick on the message thread, newest
    first. Tearing a plug-in down may run its own message loops or windows; while it does, an
    invisible modal component keeps every other window from taking input.

    One per process, made on first use; the plug-in manager's teardown calls shutdown(), which
    deletes what is left. Message thread only.
*/
class AsyncPluginDeleter  : private juce::Timer,
                            public juce::DeletedAtShutdown
{
public:
    static AsyncPluginDeleter* getInstance();

    /** The deleter when one exists; never makes one. */
    static AsyncPluginDeleter* getInstanceWithoutCreating();

    ~AsyncPluginDeleter() override;

    /** Takes the instance and deletes it at a later tick; null is ignored. */
    void deleteLater (std::unique_ptr<juce::AudioPluginInstance>);

    int getNumPending() const noexcept          { return (int) pending.size(); }

    /** Deletes what is pending (at most 399 rounds of 10 ms each, the rest by the destructor),
        then the deleter. */
    static void shutdown();

    /** Ticks at this period while instances are pending. */
    static constexpr int tickMs = 100;

private:
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> pending;
    bool deleting = false;

    AsyncPluginDeleter() = default;

    void timerCallback() override;
    void deleteNewest();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncPluginDeleter)
};

} // namespace fervaline_engine
