#include "fervaline_PluginType.h"

#include <effects/processors/fervaline_BitCrusherAudioProcessor.h>
#include <effects/processors/fervaline_ChorusAudioProcessor.h>
#include <effects/processors/fervaline_FlangerAudioProcessor.h>
#include <effects/processors/fervaline_MonoStereoAudioProcessor.h>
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
    static PluginType<FlangerAudioProcessor> flanger;
    static PluginType<StereoDelayAudioProcessor> stereoDelay;
    static PluginType<TapeDelayAudioProcessor> tapeDelay;
    static PluginType<MonoStereoAudioProcessor> monoStereo;
    static PluginType<StereoMonoAudioProcessor> stereoMono;
}

} // namespace fervaline
