/*
 * Supplies thumbnail tests with audio whose samples they choose themselves, and with a fixture
 * that keeps all files in scratch folders. The fixture's writeWav places files in the folder that
 * SetUp creates and leaves the writing to writeFloatWav, which also works without the fixture.
 */
#pragma once

#include <support/fervaline_TestSupport.h>

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_FervalineThumbnailCache.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

#include <functional>

namespace fervaline_test
{

using SampleFunction = std::function<float (int channel, int frame)>;

/** A 32-bit float WAV (replacing the file), so that levels reach the summary exactly. */
inline juce::File writeFloatWav (const juce::File& f, int numChannels, int numFrames, SampleFunction sample,
                                 double rate = 44100.0)
{
    // A JUCE FileOutputStream opens an existing file at its end, so without this the new audio
    // would be added after the old.
    f.deleteFile();
    juce::AudioBuffer<float> buffer (numChannels, numFrames);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (c, i, sample (c, i));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), rate,
                                                                          (unsigned int) numChannels, 32, {}, 0));
    EXPECT_NE (writer, nullptr);

    // The expectation above records a failure but does not stop the function, so a null writer
    // must still be skipped here.
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, numFrames);

    return f;
}

//==============================================================================
/** Scratch app data (so the thumbnails folder is the test's own) and a folder for audio files. */
class ThumbnailTest  : public ScratchAppDataTest
{
protected:
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        // Runs after the scratch app data is in place, so that a holder created from now on uses
        // the test's folders and not those of an earlier test.
        fervaline_engine::TempFolderHolder::resetForTests();
        folder = appDataFolder.getChildFile ("audio");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // The reverse order of SetUp: the holder is dropped while the folders it refers to are
        // still set up.
        fervaline_engine::TempFolderHolder::resetForTests();
        ScratchAppDataTest::TearDown();
    }

    juce::File writeWav (const juce::String& name, int numChannels, int numFrames, SampleFunction sample,
                         double rate = 44100.0)
    {
        return writeFloatWav (folder.getChildFile (name), numChannels, numFrames, sample, rate);
    }

    static fervaline_engine::FervalineThumbnailCache& thumbnailCache()
    {
        return fervaline_engine::AudioFileManager::getInstance().getThumbnailCache();
    }

    static juce::AudioFormatManager& readFormats()
    {
        return fervaline_engine::AudioFileFormatManager::getInstance().getReadFormats();
    }

    juce::File folder;
};

} // namespace fervaline_test
