#pragma once

#include "fervaline_Renderer.h"

#include <fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h>

namespace fervaline_engine
{

class AudioNode;
class Edit;

/** Builds the offline graph of the tracks the params allow (all when they name none): every
    processing audio track once, through the track it feeds when that one is rendered too or
    through its rendered submix folder, the side-chain sources of rendered plug-ins processed
    but not heard, all summed in double precision; with includeMasterPlugins, the master chain,
    master volume and the Edit's fades over it. The params' forRendering is set here. The caller
    owns the result; null when no track contributed. Message thread.

    When the user allows more than one processor the sum may use the mixer threads: its mixer
    hands a block to them only while they measurably render it faster (MixerHandOffDecision), so
    that more processors never make a render slower. */
AudioNode* createRenderingAudioNode (const CreateAudioNodeParams&, Edit&, bool includeMasterPlugins);

/** The same for a render's parameters: their tracks and clips, their plug-in, master and
    anti-denormal choices, over their Edit (which must be set). */
AudioNode* createRenderingAudioNode (const Renderer::Parameters&);

} // namespace fervaline_engine
