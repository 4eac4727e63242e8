#pragma once

#include "fervaline_PluginSlaveProcess.h"
#include "fervaline_SharedMemoryManager.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The hosting child's side of the segment: its call threads run the main process's calls
    (opcodes 0-37) on the host's plug-ins, and it carries the plug-ins' own calls back to the
    main process (opcodes 38-41, as PluginSlaveProcess::Owner).

    Every call into an instance is marked in the crash log's calls in progress, so that a fault
    in it names the plug-in. A block index the call names that is out of range, or a plug-in id
    the host does not know, leaves the record's results as posted: the master reads its
    defaults. Calls flagged for the message thread (creation, deletion, names, state) run there
    while their call thread waits.

    Made by the host once connected; lives as long as it.
*/
class SlaveSharedMemoryManager  : public FervalineArgsSharedMemoryManager,
                                  public PluginSlaveProcess::Owner
{
public:
    SlaveSharedMemoryManager (const juce::String& segmentName, PluginSlaveProcess& host);
    ~SlaveSharedMemoryManager() override;

    bool handleCall (FervalineArgs&) override;

    /** Runs one of the master's calls on the host and writes its results into the record. */
    void dispatchCall (FervalineArgs&);

    /** How long a plug-in's call waits for the main process before it takes the default. */
    static constexpr double callbackTimeoutMs = 2000.0;

    //==============================================================================
    void parameterChanged (juce::int64 pluginID, int parameterIndex, float newValue) override;
    bool getPlayHeadPosition (juce::int64 pluginID, juce::AudioPlayHead::PositionInfo&) override;
    juce::int64 getTempoAt (juce::int64 pluginID, juce::int64 samplePosition) override;
    int getAutomationState (juce::int64 pluginID) override;

private:
    PluginSlaveProcess& host;

    void processBlock (PluginSlaveProcess::Plugin&, FervalineArgs&);
    PoolBlock* findMemoryBlock (const FervalineArgs&, int offset) const noexcept;
    FervalineArgs makeCallback (SlaveCallOpcode, juce::int64 pluginID) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlaveSharedMemoryManager)
};

} // namespace fervaline_engine
