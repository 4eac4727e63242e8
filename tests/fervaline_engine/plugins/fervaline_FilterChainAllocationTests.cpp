#include "fervaline_AllocationProbeCheck.h"

// The helper replaces the allocation functions of its own process and renders warmed plug-in
// chains (plain and fine-grain, mono widened to stereo and stereo, with MIDI and jumps; the
// equaliser and compressor with new band settings mid-way; a compressor keyed from another
// track through the side-chain wires, -1 when its receive node found no send),
// printing "mode count" lines; its control widens through AudioBuffer::setSize.
TEST (FilterChainRendering, WarmedChainsAllocateNothingPerBlock)
{
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("filter_chain_allocations", 60000,
        { "plain-mono", "plain-stereo", "fine-mono", "fine-stereo", "mix-mono", "mix-stereo", "sidechain-mono", "sidechain-stereo" });
}
