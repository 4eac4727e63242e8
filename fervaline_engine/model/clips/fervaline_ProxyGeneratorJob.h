#pragma once

#include "fervaline_ProxyRenderingInfo.h"
#include "../../audio_files/fervaline_AudioProxyGenerator.h"
#include "../../selection/fervaline_Selectable.h"

#include <memory>

namespace fervaline_engine
{

class AudioClipBase;
class AudioFileWriter;

//==============================================================================
/**
    Writes a clip's proxy: the source copied into a WAV file at its own speed (for sources the
    cache cannot map), or the clip's whole audio stretched, pitched and looped from its start
    (ProxyRenderingInfo). The audio goes into "temp_proxy_<random hex>" beside the proxy and is
    moved onto it only when complete, so a failed or cancelled job leaves the earlier file as it
    was and no temporary file.

    Made on the message thread from the clip's settings, then owned by the background job pool
    through the AudioProxyGenerator. The render reads nothing of the clip; when the proxy is in
    place the clip (if it still lives) is told on the message thread, so that playback picks it up.
*/
class ProxyGeneratorJob  : public AudioProxyGenerator::GeneratorJob
{
public:
    ProxyGeneratorJob (const AudioFile& source, const AudioFile& proxy, AudioClipBase&, bool timeStretched);
    ~ProxyGeneratorJob() override;

    /** Renders into a temporary file and moves it onto the proxy; false (logged) when that fails. */
    bool render() override;
    bool writesProxyInPlace() const override    { return false; }

    /** Writes the proxy's audio into the file: a WAV of the source's rate, at least 16 bits, with
        the source's metadata unless it came from an AIFF file. */
    bool renderToFile (const AudioFile& destination);

    /** Copies the source into the writer in blocks of 65536 frames. */
    bool renderNormalSpeed (AudioFileWriter&);

    static constexpr int normalSpeedBlockSize = 65536;

private:
    //==============================================================================
    const AudioFile source;
    std::unique_ptr<ProxyRenderingInfo> renderingInfo;
    SafeSelectable<AudioClipBase> clip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProxyGeneratorJob)
};

} // namespace fervaline_engine
