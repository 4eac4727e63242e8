#include "fervaline_AllocationProbeCheck.h"

// The helper replaces the allocation functions of its own process and renders a track's
// warmed fader (following two parent VCAs, one automated, scaling MIDI) and meter for mono and
// stereo sources, printing "mode count" lines; its control widens through AudioBuffer::setSize.
TEST (FaderRendering, WarmedFadersAndMetersAllocateNothingPerBlock)
{
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("fader_allocations", 60000,
        { "mono", "stereo" });
}
