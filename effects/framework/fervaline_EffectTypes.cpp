#include "fervaline_PluginType.h"

#include <effects/processors/fervaline_BitCrusherAudioProcessor.h>
#include <effects/processors/fervaline_BusCompressorAudioProcessor.h>
#include <effects/processors/fervaline_ChorusAudioProcessor.h>
#include <effects/processors/fervaline_CompressorAudioProcessor.h>
#include <effects/processors/fervaline_CrossoverAudioProcessor.h>
#include <effects/processors/fervaline_DelayDesignerAudioProcessor.h>
#include <effects/processors/fervaline_DuckerAudioProcessor.h>
#include <effects/processors/fervaline_EqualiserAudioProcessor.h>
#include <effects/processors/fervaline_FlangerAudioProcessor.h>
#include <effects/processors/fervaline_GateExpanderAudioProcessor.h>
#include <effects/processors/fervaline_LimiterAudioProcessor.h>
#include <effects/processors/fervaline_MonoStereoAudioProcessor.h>
#include <effects/processors/fervaline_ReverbAudioProcessor.h>
#include <effects/processors/fervaline_StereoDelayAudioProcessor.h>
#include <effects/processors/fervaline_StereoMonoAudioProcessor.h>
#include <effects/processors/fervaline_TapeDelayAudioProcessor.h>

namespace fervaline
{

// The suite's effects in the registry's order, one static type object a line. Explicit, as the
// objects of a static library that nothing refers to are left out of the program, and with them
// any object that would register itself.
void createEffectTypes()
{
    static PluginType<BitCrusherAudioProcessor> crusher;
    static PluginType<ChorusAudioProcessor> chorus;
    static PluginType<CompressorAudioProcessor> compressor;
    static PluginType<CrossoverAudioProcessor> crossover;
    static PluginType<DelayDesignerAudioProcessor> echoAtelier;
    static PluginType<EqualiserAudioProcessor> equaliser;
    static PluginType<FlangerAudioProcessor> flanger;
    static PluginType<ReverbAudioProcessor> spanhall8;
    static PluginType<StereoDelayAudioProcessor> stereoDelay;
    static PluginType<TapeDelayAudioProcessor> tapeDelay;
    static PluginType<DuckerAudioProcessor> ducker;
    static PluginType<BusCompressorAudioProcessor> busCompressor;
    static PluginType<GateExpanderAudioProcessor> gateExpander;
    static PluginType<LimiterAudioProcessor> limiter;
    static PluginType<MonoStereoAudioProcessor> monoStereo;
    static PluginType<StereoMonoAudioProcessor> stereoMono;
}

} // namespace fervaline
