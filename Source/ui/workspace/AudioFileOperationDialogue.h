#pragma once

#include "../OkCancelDialogBox.h"

#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

//==============================================================================
/** What one audio file operation is asked to do. */
struct AudioOpSettings
{
    enum class Operation { none, trimSilence, normalise, makeMono, changeSampleRate, changeBitDepth, reverse };

    Operation operation = Operation::none;
    int channelChoice = 0;              // 0 average, 1 left, 2 right
    float trimThresholdDb = -90.0f;
    bool trimStart = true, trimEnd = true;
    int newSampleRate = 0;
    int newBitDepth = 0;
    float peakLevelDb = 0.0f;           // above 0 dB counts as 0 dB
};

//==============================================================================
/**
    Changes one audio file in place: writes the result to a "temp" file beside the source,
    reads it back whole, and only then renames it over the source (a rename, so the source is
    either the old file or the new one, never half of either). An Ogg Vorbis source is
    re-encoded from a WAV intermediate into a second temporary file, renamed the same way. A
    FLAC source, and a source in a format nothing here writes, is kept: the result becomes a new
    file beside it (getResultFile) for the item to point at. Loop, cue and time-reference
    metadata follow trims, reversals and rate changes; points that fall outside are dropped.

    Runs once under a progress bar (runJob on a pool thread); the caller reads the outcome and
    calls finishOnMessageThread.
*/
class AudioOpTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    AudioOpTask (const juce::File& source, const AudioOpSettings&);
    ~AudioOpTask() override;

    JobStatus runJob() override;
    float getProgress() override                    { return progress; }
    bool canCancel() override                       { return true; }

    /** Empty on success, "cancelled" after a stop, else the text to show. */
    const juce::String& getError() const noexcept   { return error; }

    /** The file that holds the result: the source, or the new file beside a kept source. */
    const juce::File& getResultFile() const noexcept { return resultFile; }

    /** Shows the error (not a cancel), re-points the item at a new file and has the open Edits
        and the audio-file manager read the changed files. Message thread. */
    void finishOnMessageThread (fervaline_engine::ProjectItem*);

    /** Writes the temporary file in this format instead of the one chosen (tests: a writer that fails). */
    void setWriteFormatForTests (juce::AudioFormat* f) noexcept     { writeFormatOverride = f; }

    static constexpr int blockSize = 65536;

    /** The metadata of a result: loop and cue positions (and a BWF time reference) moved as
        the operation moves the audio; loops and cues that no longer lie within it dropped. */
    static juce::StringPairArray mapMetadata (const juce::StringPairArray&, AudioOpSettings::Operation,
                                              juce::int64 trimStart, juce::int64 newLength, juce::int64 oldLength,
                                              double rateRatio);

private:
    struct Context;

    const juce::File source;
    const AudioOpSettings settings;
    juce::File temporary, resultFile;
    juce::AudioFormat* writeFormat = nullptr;
    juce::AudioFormat* writeFormatOverride = nullptr;
    std::atomic<float> progress { 0.0f };
    juce::String error;
    bool sourceKept = false;

    juce::String performOp();
    juce::String monoise (Context&);
    juce::String trim (Context&);
    juce::String changeRate (Context&);
    juce::String changeBits (Context&);
    juce::String normalise (Context&);
    juce::String reverse (Context&);
    juce::String putResultInPlace();
    bool shouldStop (juce::int64 done, juce::int64 total, float from = 0.0f, float share = 1.0f);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioOpTask)
};

//==============================================================================
/**
    "Basic Audio File Operations": picks one operation and its settings for an audio item's
    file; "Render" asks, then runs an AudioOpTask under the progress bar. Message thread.
*/
class AudioFileOperationDialogue  : public OkCancelDialogBox
{
public:
    explicit AudioFileOperationDialogue (fervaline_engine::ProjectItem::Ptr);
    ~AudioFileOperationDialogue() override;

    const juce::StringArray& getOperationNames() const noexcept     { return operationNames; }
    const juce::StringArray& getSampleRateChoices() const noexcept  { return sampleRateChoices; }
    const juce::StringArray& getBitDepthChoices() const noexcept    { return bitDepthChoices; }
    const juce::File& getSourceFile() const noexcept                { return sourceFile; }

    /** The settings the rows hold now. */
    AudioOpSettings getSettings() const;

    void createProperties();

    juce::var getProperty (const juce::String& propertyName) override;
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    void okButtonPressed() override;
    void closeButtonPressed() override;

private:
    fervaline_engine::ProjectItem::Ptr item;
    juce::File sourceFile;
    juce::StringArray operationNames, channelChoices, bitDepthChoices, sampleRateChoices;
    int operationType = 0, channelChoice = 0, newBitDepthIndex = 0, newSampleRateIndex = 0;
    float trimThresholdDb = -90.0f, peakLevelDb = 0.0f;
    bool trimStart = true, trimEnd = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileOperationDialogue)
};

/** Shows the dialogue for the item (which it then owns), or "Couldn't parse this file
    correctly" for a file that cannot be read. */
void showAudioFileOperationDialogue (fervaline_engine::ProjectItem&);
