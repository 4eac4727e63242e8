#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>

namespace fervaline_engine
{

/** The node a plug-in chain builds over its input: one node per plug-in in chain order (the
    noise flag going to the first). The tracks, folders and the master section all build their
    plug-in stage here. Message thread. */
inline AudioNode* createPluginStage (AudioFilterList& list, AudioNode* input, bool addAntiDenormalNoise)
{
    return list.createAudioNode (input, addAntiDenormalNoise);
}

} // namespace fervaline_engine
