/*
 * Renders a WAV proxy for a clip's source audio as a background job. The constructor takes what it
 * needs from the clip, so rendering itself works only from the source file and the stored
 * settings. render writes to a temporary sibling file, moves it onto the proxy and then notifies
 * the clip on the message thread. renderToFile picks either the stretched render or a plain block
 * copy, and both feed the same writer and progress value.
 */
#include "fervaline_ProxyGeneratorJob.h"
#include "fervaline_AudioClipBase.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "../../audio_files/fervaline_AudioFileWriter.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

ProxyGeneratorJob::ProxyGeneratorJob (const AudioFile& sourceFile, const AudioFile& proxyFile,
                                      AudioClipBase& c, bool timeStretched)
    : GeneratorJob (proxyFile),
      source (sourceFile),
      clip (&c)
{
    setName (TRANS ("Creating Proxy") + ": " + c.getName());

    // A null renderingInfo is what later selects the normal speed copy.
    if (timeStretched)
        renderingInfo = c.createProxyRenderingInfo();
}

ProxyGeneratorJob::~ProxyGeneratorJob()
{
    // The task list may still ask for progress until the base lets go of the manager.
    removeFromManager();
}

bool ProxyGeneratorJob::render()
{
    FERVALINE_CRASH_TRACER
    const auto& proxyFile = proxy.getFile();
    // The random name keeps two jobs for the same proxy from writing to one temporary file, and
    // staying in the same folder keeps the move on one volume.
    juce::Random random;
    auto temporary = proxyFile.getSiblingFile ("temp_proxy_" + juce::String::toHexString (random.nextInt64())
                                               + proxyFile.getFileExtension());

    auto ok = renderToFile (AudioFile (temporary));

    if (ok)
    {
        // The earlier proxy goes only once a complete replacement exists. A failed move clears ok,
        // so the clip is not notified.
        proxy.deleteFile();
        ok = temporary.moveFileTo (proxyFile);
    }

    // Runs on both outcomes: after a successful move nothing is left at this path, after a failure
    // it removes the partial file.
    AudioFile (temporary).deleteFile();
    AudioFileManager::getInstance().releaseFile (proxy);

    if (ok)
    {
        // The lambda holds its own copies because the job may be gone by the time it runs.
        juce::MessageManager::callAsync ([c = clip, p = proxy]
        {
            if (auto* audioClip = c.get())
                audioClip->proxyRendered (p);
        });
    }
    else if (! shouldExit())
    {
        // A cancelled job also ends with ok false, but that is not an error and is not logged.
        logError ("Could not create the proxy " + proxyFile.getFileName()
                  + " of " + source.getFile().getFullPathName());
    }

    return ok;
}

bool ProxyGeneratorJob::renderToFile (const AudioFile& destination)
{
    // The rate test below is a negated comparison so that a NaN rate is refused too.
    auto info = source.getInfo();

    // An empty source has nothing to play from a proxy either.
    if (info.format == nullptr || ! (info.sampleRate > 0.0) || info.numChannels <= 0 || info.lengthInSamples <= 0)
        return false;

    auto metadata = info.metadata;

    if (metadata.getValue ("MetaDataSource", "None") == "AIFF")
        metadata.clear();   // AIFF metadata does not belong in a WAV file

    // The writer is opened with the channel count the chosen path will deliver, which for a
    // stretched proxy can differ from the source's.
    auto numChannels = renderingInfo != nullptr ? ProxyRenderingInfo::getNumProxyChannels (info.numChannels)
                                                : info.numChannels;

    auto ok = false;

    {
        // Bit depth is raised to 16 but never lowered: an 8-bit source gives a 16-bit proxy, a
        // 24-bit one stays at 24.
        AudioFileWriter writer (destination, AudioFileFormatManager::getInstance().getWavFormat(), numChannels,
                                info.sampleRate, juce::jmax (16, info.bitsPerSample), metadata, 0);

        if (! writer.isOpen())
            return false;

        ok = renderingInfo != nullptr ? renderingInfo->render (source, writer, this, progress)
                                      : renderNormalSpeed (writer);
        // Closed on failure too, since render moves or deletes the file right after this method
        // returns.
        writer.closeForWriting();
    }

    return ok;
}

bool ProxyGeneratorJob::renderNormalSpeed (AudioFileWriter& writer)
{
    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (source.getFile(), format));

    if (reader == nullptr || reader->numChannels == 0)
        return false;

    const auto numChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;

    // Integer samples go through as integers: the toolkit's float path reads and writes them with
    // different scales, which would take one step off every sample above half scale.
    const bool asIntegers = ! reader->usesFloatingPointData && reader->bitsPerSample <= 24;
    juce::AudioBuffer<float> buffer (numChannels, normalSpeedBlockSize);
    // Stays empty on the float path, which uses only the buffer above. The vectors are never
    // resized afterwards, so the pointers collected below remain valid.
    std::vector<std::vector<int>> integers (asIntegers ? (size_t) numChannels : 0,
                                            std::vector<int> ((size_t) normalSpeedBlockSize));
    std::vector<int*> integerChannels;

    for (auto& c : integers)
        integerChannels.push_back (c.data());

    juce::int64 position = 0;

    while (position < length)
    {
        if (shouldExit())
            return false;

        // The minimum is taken in 64 bits before narrowing, so a very long remainder cannot
        // overflow an int. A source of 150000 frames is copied as 65536, 65536 and 18928.
        auto num = (int) juce::jmin ((juce::int64) normalSpeedBlockSize, length - position);

        if (asIntegers)
        {
            if (! reader->read (integerChannels.data(), numChannels, position, num, false))
                return false;

            if (! writer.appendBuffer (const_cast<const int**> (integerChannels.data()), num))
                return false;
        }
        else
        {
            if (! reader->read (&buffer, 0, num, position, true, true))
                return false;

            if (! writer.appendBuffer (buffer, num))
                return false;
        }

        position += num;
        // length is above zero whenever the loop runs, so this never divides by zero.
        progress = juce::jlimit (0.0f, 1.0f, (float) ((double) position / (double) length));
    }

    // A cancel that arrives during the last block still counts as failure, so render keeps the
    // earlier proxy.
    return ! shouldExit();
}

} // namespace fervaline_engine
