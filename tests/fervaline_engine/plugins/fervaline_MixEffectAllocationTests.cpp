#include "fervaline_AllocationProbeCheck.h"

// The helper replaces the allocation functions of its own process and renders a warmed chain of
// reverb, delay, chorus, phaser, pitch shifter and low/high-pass for mono and stereo sources,
// with their settings moved half-way (lines growing, a new stretcher); its control widens
// through AudioBuffer::setSize and must be seen allocating.
TEST (MixEffectRendering, WarmedEffectsAllocateNothingPerBlockEvenAfterTheirSettingsMove)
{
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("mix_effect_allocations", 120000,
        { "mono", "stereo" });
}
