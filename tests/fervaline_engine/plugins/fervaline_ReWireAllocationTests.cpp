#include "fervaline_AllocationProbeCheck.h"

// The helper renders a ReWire device over the fake library: one user with MIDI, two users
// sharing it, and playback stopping with notes sounding; its control has the device's own
// MIDI land in an array with no room.
TEST (ReWireRendering, TheDeviceAllocatesNothingPerBlock)
{
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("rewire_allocations", 60000,
        { "single", "shared", "stopping" });
}
