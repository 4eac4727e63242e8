#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Holds every audio format the engine reads or writes, in a fixed order, and answers which one to
    use for a file, a name or a purpose.

    Created on first use under a lock and deleted at shut-down; built completely in its constructor
    and read from any thread afterwards. Only addLameFormat changes it, on the message thread.

    Windows Media has no library on this platform: its named format is null and the lists skip
    it. The REX format is always listed; without its library it opens no file.
*/
class AudioFileFormatManager  : private juce::DeletedAtShutdown
{
public:
    static AudioFileFormatManager& getInstance();

    //==============================================================================
    /** The first of allFormats whose name equals the text exactly; the WAV format when none does. */
    juce::AudioFormat* getNamedFormat (const juce::String& formatName) const;

    /** The first of allFormats that can handle the file (by extension), or null. */
    juce::AudioFormat* findFormatFor (const juce::File&) const;

    bool canOpen (const juce::File&) const;

    /** Registers the MP3 encoder: the first object is given to the write formats (which own it), the
        second kept as the named instance. Nothing when already registered or either is null. */
    void addLameFormat (juce::AudioFormat* formatForWriting, juce::AudioFormat* namedInstance);

    //==============================================================================
    juce::AudioFormatManager& getReadFormats() noexcept             { return readFormats; }
    juce::AudioFormatManager& getWriteFormats() noexcept            { return writeFormats; }
    juce::AudioFormatManager& getMemoryMappedFormats() noexcept     { return memoryMappedFormats; }
    const juce::Array<juce::AudioFormat*>& getAllFormats() const noexcept       { return allFormats; }
    const juce::Array<juce::AudioFormat*>& getExportFormats() const noexcept    { return exportFormats; }

    juce::AudioFormat* getWavFormat() const noexcept        { return wav.get(); }
    juce::AudioFormat* getAiffFormat() const noexcept       { return aiff.get(); }
    juce::AudioFormat* getFloatFormat() const noexcept      { return floatFormat.get(); }
    juce::AudioFormat* getOggFormat() const noexcept        { return ogg.get(); }
    juce::AudioFormat* getFlacFormat() const noexcept       { return flac.get(); }
    juce::AudioFormat* getMp3Format() const noexcept        { return mp3.get(); }
    juce::AudioFormat* getRexFormat() const noexcept        { return rex.get(); }
    juce::AudioFormat* getWindowsMediaFormat() const noexcept   { return windowsMedia.get(); }
    juce::AudioFormat* getLameFormat() const noexcept       { return lame.get(); }

    /** True for the format that only writes MP3 files (skipped when opening readers). */
    bool isLameFormat (const juce::AudioFormat*) const noexcept;

    /** True for any WAV format object: the read list holds its own instances, so compare kinds,
        not pointers. */
    static bool isWavFormat (const juce::AudioFormat*) noexcept;

    /** Extension lists of the format families, for the browsers and dialogs. */
    static juce::String getWavExtensions()      { return "wav;bwav;bwf"; }
    static juce::String getAiffExtensions()     { return "aiff;aif"; }
    static juce::String getOggExtensions()      { return "ogg"; }
    static juce::String getFlacExtensions()     { return "flac"; }
    static juce::String getMp3Extensions()      { return "mp3"; }

    ~AudioFileFormatManager() override;

private:
    //==============================================================================
    AudioFileFormatManager();

    juce::AudioFormatManager readFormats, writeFormats, memoryMappedFormats;
    std::unique_ptr<juce::AudioFormat> wav, aiff, floatFormat, windowsMedia, mp3, ogg, flac, rex, lame;
    juce::Array<juce::AudioFormat*> allFormats, exportFormats;
    juce::AudioFormat* lameInWriteFormats = nullptr;

    static inline SingletonHolder<AudioFileFormatManager, SingletonPolicy::recreatable> singletonHolder;
    friend class SingletonHolder<AudioFileFormatManager, SingletonPolicy::recreatable>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileFormatManager)
};

} // namespace fervaline_engine
