#include "fervaline_PluginType.h"

#include <effects/processors/fervaline_BusCompressorAudioProcessor.h>
#include <effects/processors/fervaline_CompressorAudioProcessor.h>
#include <effects/processors/fervaline_DuckerAudioProcessor.h>
#include <effects/processors/fervaline_GateExpanderAudioProcessor.h>
#include <effects/processors/fervaline_LimiterAudioProcessor.h>

namespace fervaline
{

// The suite's effects in the registry's order, one static type object a line. Explicit, as the
// objects of a static library that nothing refers to are left out of the program, and with them
// any object that would register itself.
void createEffectTypes()
{
    static PluginType<CompressorAudioProcessor> compressor;
    static PluginType<DuckerAudioProcessor> ducker;
    static PluginType<BusCompressorAudioProcessor> busCompressor;
    static PluginType<GateExpanderAudioProcessor> gateExpander;
    static PluginType<LimiterAudioProcessor> limiter;
}

} // namespace fervaline
