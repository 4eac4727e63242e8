#pragma once

#include "TagComponent.h"

#include "projects/LoopLibrary.h"
#include "ui/OkCancelDialogBox.h"

#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

namespace fervaline_engine { class AudioClipBase; }

//==============================================================================
/**
    "Add to Library": makes a loop of the user's loop library from an audio file or a clip's
    audio. The user names the loop and picks its tags; OK writes a WAV file into the user loop
    folder (from the loop info's in marker to its out marker) with ACID loop data and the
    program's loop info, adds it to the loop library and gives the item the tags. For a file
    that is a loop already, OK may instead update that loop in place.

    Every file is written to a temporary file beside its target and moved over it, so a failed
    or interrupted write never leaves a half loop, and an update keeps the old loop until the
    new one is whole.

    Made and run modally by showAddToLibraryDialogue; it runs itself as a job under the main
    window's progress bar. Message thread, apart from runJob.
*/
class AddToLibraryDialogue  : public OkCancelDialogBox,
                              public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    /** For the clip's source (a null clip: for the file in resultFile); resultFile becomes the
        written loop when one was written. */
    AddToLibraryDialogue (juce::File& resultFile, fervaline_engine::AudioClipBase* clip);
    ~AddToLibraryDialogue() override;

    static constexpr const char* nameRow = "The name for the loop";
    static constexpr const char* tagsRow = "Existing tags in the library to add";
    static constexpr const char* newTagRow = "Type in a new tag to add and press enter";

    const juce::String& getLoopName() const noexcept        { return loopName; }
    bool willCreateNewFile() const noexcept                 { return createNew; }
    TagManager& getTagManager() noexcept                    { return tagManager; }
    TagComponent<TagManager>& getTagComponent() noexcept    { return tagComponent; }

    //==============================================================================
    /** What the writer puts into a loop file. */
    struct LoopFileRequest
    {
        juce::File source, target;
        fervaline_engine::LoopInfo loopInfo;
        juce::StringArray tags;
    };

    /** Writes the source's audio from the loop info's in to its out marker (all of it for an
        out marker of -1; nothing when out is before in) as a WAV file at the target, with the
        source's channels, rate and bits, its metadata, the ACID keys and the loop info (in 0,
        out -1, the tags). Through a temporary file beside the target. The reader is opened
        before anything is written, so the target may be the source. */
    static juce::Result writeLoopFile (const LoopFileRequest&);

    /** The metadata of a written loop: the source's, with the ACID keys and the loop info set. */
    static juce::StringPairArray createLoopMetadata (const juce::StringPairArray& sourceMetadata,
                                                     const fervaline_engine::LoopInfo& loopInfo,
                                                     const juce::StringArray& tags,
                                                     double sampleRate, juce::int64 lengthInSamples);

    /** A file in the folder named after the loop with ".wav" that does not exist yet ("name.wav",
        "name (2).wav", ...); none when the name gives no legal file name. Never outside the folder. */
    static juce::File getNewLoopFile (const juce::File& folder, const juce::String& loopName);

    //==============================================================================
    juce::var getProperty (const juce::String& propertyName) override;
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    void okButtonPressed() override;
    void closeButtonPressed() override;

    /** @internal */
    JobStatus runJob() override;
    /** @internal */
    float getProgress() override                            { return 0.0f; }

private:
    void finishOnMessageThread();

    juce::File& resultFile;
    fervaline_engine::AudioClipBase* clip;
    juce::SharedResourcePointer<LoopLibrary> loopLibrary;
    TagManager tagManager;
    TagComponent<TagManager> tagComponent { tagManager };
    juce::String loopName;
    bool createNew = true;

    LoopFileRequest request;
    juce::Result writeResult { juce::Result::fail ("not written") };
    bool sourceUnreadable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddToLibraryDialogue)
};

/** Runs the dialogue on the clip's audio; a loop written is then the clip's source, with its
    loop info's markers reset (in 0, out -1). */
void showAddToLibraryDialogue (fervaline_engine::AudioClipBase* clip);

/** Runs the dialogue on the file; the loop written, or the file unchanged. */
juce::File showAddToLibraryDialogue (const juce::File& file);
