#include "../fervaline_AllocationProbeCheck.h"
#include "fervaline_TestPluginBundles.h"

// The helper replaces the allocation functions of its own process and renders warmed hosted
// modules through their chain nodes: stereo and mono sources into the gain module, a dry copy
// mixed back in, and the MIDI module hearing notes and the silencing marker. Its control widens
// through AudioBuffer::setSize and must be seen allocating.
TEST (VSTPluginRendering, WarmedHostedModulesAllocateNothingPerBlock)
{
    using fervaline_test::TestPluginBundles;
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("vst_plugin_allocations", 120000,
        { "stereo", "mono", "dry", "midi" },
        { TestPluginBundles::gain().getFullPathName(), TestPluginBundles::midi().getFullPathName() });
}

// The main process's side of a block that the hosting child runs (the audio thread's call):
// warmed, it allocates nothing, with or without MIDI.
TEST (VSTPluginRendering, ABlockThroughTheHostingChildAllocatesNothingOnTheCallingThread)
{
    using fervaline_test::TestPluginBundles;
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("hosting_child_allocations", 120000,
        { "audio", "midi" },
        { TestPluginBundles::gain().getFullPathName(), fervaline_test::getHelperProgram ("plugin_hosting_child").getFullPathName() });
}
