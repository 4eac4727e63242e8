/*
 * Builds the lists of audio formats and picks one by name, by file or by kind. The three format
 * managers own the objects registered with them, while a second set of instances is held by the
 * named pointers, and allFormats only points at that set. Look-ups walk allFormats from the front,
 * so the order fixed in the constructor decides which format wins when several match. The MP3
 * encoder joins later through addLameFormat.
 */
#include "fervaline_AudioFileFormatManager.h"
#include "fervaline_FloatAudioFormat.h"
#include "formats/fervaline_RexAudioFormat.h"

namespace fervaline_engine
{

AudioFileFormatManager& AudioFileFormatManager::getInstance()
{
    auto* m = singletonHolder.get();
    jassert (m != nullptr); // null only for a call from inside the constructor
    return *m;
}

AudioFileFormatManager::AudioFileFormatManager()
{
    // registerFormat takes ownership, so each list needs objects of its own; true marks the list's
    // default format.
    readFormats.registerFormat (new juce::WavAudioFormat(), true);
    readFormats.registerFormat (new juce::AiffAudioFormat(), false);
    readFormats.registerFormat (new FloatAudioFormat(), false);
    readFormats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    readFormats.registerFormat (new juce::FlacAudioFormat(), false);
    readFormats.registerFormat (new RexAudioFormat(), false);
    readFormats.registerFormat (new juce::MP3AudioFormat(), false);

    writeFormats.registerFormat (new juce::WavAudioFormat(), true);
    writeFormats.registerFormat (new juce::AiffAudioFormat(), false);
    writeFormats.registerFormat (new FloatAudioFormat(), false);
    writeFormats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    writeFormats.registerFormat (new juce::FlacAudioFormat(), false);

    memoryMappedFormats.registerFormat (new juce::WavAudioFormat(), true);
    memoryMappedFormats.registerFormat (new juce::AiffAudioFormat(), false);
    memoryMappedFormats.registerFormat (new FloatAudioFormat(), false);

    wav = std::make_unique<juce::WavAudioFormat>();
    aiff = std::make_unique<juce::AiffAudioFormat>();
    floatFormat = std::make_unique<FloatAudioFormat>();
    ogg = std::make_unique<juce::OggVorbisAudioFormat>();
    flac = std::make_unique<juce::FlacAudioFormat>();
    mp3 = std::make_unique<juce::MP3AudioFormat>();
    rex = std::make_unique<RexAudioFormat>();

    for (auto* f : { wav.get(), aiff.get(), floatFormat.get(), ogg.get(), flac.get(), rex.get(), windowsMedia.get(), mp3.get() })
        if (f != nullptr)
            allFormats.add (f);

    exportFormats.addArray ({ wav.get(), aiff.get(), ogg.get(), flac.get() });
}

AudioFileFormatManager::~AudioFileFormatManager()
{
    singletonHolder.clear (this);
}

juce::AudioFormat* AudioFileFormatManager::getNamedFormat (const juce::String& formatName) const
{
    for (auto* f : allFormats)
        if (f->getFormatName() == formatName)
            return f;

    // A name that matches nothing still yields a usable format, so a result does not prove that
    // the name was known.
    return wav.get();
}

juce::AudioFormat* AudioFileFormatManager::findFormatFor (const juce::File& file) const
{
    for (auto* f : allFormats)
        if (f->canHandleFile (file))
            return f;

    return nullptr;
}

bool AudioFileFormatManager::canOpen (const juce::File& file) const
{
    return findFormatFor (file) != nullptr;
}

void AudioFileFormatManager::addLameFormat (juce::AudioFormat* formatForWriting, juce::AudioFormat* namedInstance)
{
    if (lame != nullptr || formatForWriting == nullptr || namedInstance == nullptr)
        return;

    lame.reset (namedInstance);
    // writeFormats will own this object; the raw pointer is kept so that isLameFormat can
    // recognise it as well as the named instance. Neither goes into allFormats, so getNamedFormat
    // and findFormatFor do not return them.
    lameInWriteFormats = formatForWriting;
    writeFormats.registerFormat (formatForWriting, false);
    exportFormats.add (formatForWriting);
}

bool AudioFileFormatManager::isLameFormat (const juce::AudioFormat* f) const noexcept
{
    // Until addLameFormat has run both members are null, and without the first test a null
    // argument would match them.
    return f != nullptr && (f == lame.get() || f == lameInWriteFormats);
}

bool AudioFileFormatManager::isWavFormat (const juce::AudioFormat* format) noexcept
{
    return dynamic_cast<const juce::WavAudioFormat*> (format) != nullptr;
}

} // namespace fervaline_engine
