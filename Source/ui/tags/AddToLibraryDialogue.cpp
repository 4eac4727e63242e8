/*
 * Turns a source file, or the source of a clip, into a tagged WAV loop and registers it with the
 * loop library. The constructor reads the source's tags and, for a known loop, its name; pressing
 * OK freezes every choice into request, and the object then runs itself as a job. runJob touches
 * just request and writeResult, which is how the worker and the message thread hand data to each
 * other. finishOnMessageThread reads writeResult, registers the file and sets the caller's
 * resultFile. The two free functions at the end wrap this in a modal run and act on the resulting
 * file.
 */
#include "AddToLibraryDialogue.h"

#include "ui/propertypanels/CustomPropertyComp.h"
#include "ui/propertypanels/PropertyId.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfoWavChunk.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

namespace
{

    ApplicationServices& services()     { return ApplicationServices::get(); }

    // A clip takes precedence: with one given, the file passed in is ignored, and it is in fact
    // still empty when the clip version of showAddToLibraryDialogue calls.
    juce::File getSource (AudioClipBase* clip, const juce::File& file)
    {
        return clip != nullptr ? clip->getSourceFile() : file;
    }

    int getWritableBitDepth (int bits)
    {
        // Depths outside these four fall back to 24, so a 12-bit or 64-bit source is written with
        // 24 bits.
        return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits : 24;
    }

    /** The loop info a written loop carries: the whole file is the loop, with the chosen tags. */
    LoopInfo createWrittenLoopInfo (const LoopInfo& info, const juce::StringArray& tags)
    {
        // Works on a copy, so the info passed in keeps its own markers and tags. The markers must
        // restart because the audio is cut: a span of 1000 to 5000 becomes a file of 4000 samples,
        // whose loop runs from 0 to its end (-1).
        LoopInfo written (info.getStateCopy(), nullptr, false);
        written.setInMarker (0);
        written.setOutMarker (-1);
        written.clearTags();
        written.addTags (tags);
        return written;
    }
}

//==============================================================================
AddToLibraryDialogue::AddToLibraryDialogue (juce::File& result, AudioClipBase* clipToAdd)
    : OkCancelDialogBox (TRANS ("Add to Library"), TRANS ("Cancel"), TRANS ("OK"), 24, 17, 26),
      ThreadPoolJobWithProgress ("Add to Library"),
      resultFile (result), clip (clipToAdd)
{
    const auto source = getSource (clip, resultFile);
    juce::StringArray tags;

    if (auto item = loopLibrary->findLoop (source.getFullPathName()); item.isValid())
    {
        loopName = source.getFileNameWithoutExtension();
        // An update writes WAV data over the source, so it is offered only for a .wav that can be
        // written. A loop stored as .aif, or a read-only one, starts with createNew set. For a
        // source the library does not hold, createNew keeps its default of true and loopName stays
        // empty until the user types one.
        createNew = (source.existsAsFile() && ! source.hasWriteAccess())
                      || ! source.hasFileExtension ("wav");
        tags = getTags (item);
    }
    else
    {
        tags = LoopLibrary::getTagsFromFile (source);
    }

    // A loop is offered the loop library's tags, not the preset and plug-in categories.
    tagManager.setActiveLibraries ({ &loopLibrary.getObject() });

    // Unknown tags join the vocabulary before selectTags runs, so that each selected tag also has
    // a button in the cloud.
    for (auto& tag : tags)
        if (! tagManager.getAllTags().contains (tag))
            tagManager.addUserTag (tag);

    tagManager.selectTags (tags);
    tagComponent.updateTags();

    auto& set = getPropertySet();
    set.addStringProperty (nameRow, TRANS ("The name for the loop"), 0, 0, 24, 1, false, false, 8.0f);
    auto* tagsRowComp = new CustomPropertyComp (tagsRow, {}, set.getSelection(), 8.0f);
    tagsRowComp->setContentComponent (&tagComponent);
    // The rows are stacked by hand: the name takes row 0, the tags start at row 1 and are 14 high,
    // so the new-tag box goes at 1 + 14 = 15. Changing one height means moving the rows below it.
    set.addComponent (tagsRowComp, 0, 1, 24, 14);
    set.addStringProperty (newTagRow, TRANS ("Type in a new tag to add and press enter"), 0, 15, 24, 1, false, false, 8.0f);
    createContent();
}

AddToLibraryDialogue::~AddToLibraryDialogue()
{
    removeFromManager();

    // The rows go before the component one of them shows.
    getPropertySet().clear();
    clearContentComponent();
}

//==============================================================================
juce::var AddToLibraryDialogue::getProperty (const juce::String& name)
{
    if (isRow (name, nameRow))
        return loopName;

    // The new-tag box reads back as empty, which is what lets refreshContent clear it after a tag
    // was added.
    return juce::String();
}

void AddToLibraryDialogue::setProperty (const juce::String& name, const juce::var& value)
{
    if (isRow (name, nameRow))
    {
        // Only a real change of name switches to a new file. The switch is one way: typing the old
        // name again leaves createNew true, so the update question is not asked.
        if (value.toString() != loopName)
        {
            loopName = value.toString();
            createNew = true;
        }

        return;
    }

    if (! isRow (name, newTagRow))
        return;

    const auto tag = tagManager.addUserTag (value.toString());

    if (tag.isEmpty())
        return;

    // With false the tag joins the current selection; true would make it the only selected one.
    tagManager.selectTag (tag, false);
    tagComponent.updateTags();

    // The dialogue may be deleted before the queued call runs, so the lambda holds a SafePointer
    // and does nothing once that is null.
    juce::Component::SafePointer<AddToLibraryDialogue> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->refreshContent();
    });
}

void AddToLibraryDialogue::closeButtonPressed()
{
    exitModalState (0);
    setVisible (false);
}

void AddToLibraryDialogue::okButtonPressed()
{
    // Characters not allowed in file names are dropped, so "Kick: 1/2" becomes "Kick 12". A name
    // made only of such characters or spaces ends up empty, and the dialogue stays open for
    // another try.
    const auto legalName = juce::File::createLegalFileName (loopName).trim();

    if (legalName.isEmpty())
    {
        services().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Error"), TRANS ("You must enter a file name"));
        return;
    }

    const auto source = getSource (clip, resultFile);
    const auto folder = LoopLibrary::getUserLoopPaths (true);

    request.source = source;
    request.tags = tagManager.getSelectedTags();

    // The question appears only while createNew is false. Its second button means "create new",
    // not "abort", so declining still writes a loop. If getNewLoopFile returns no file, the empty
    // target is turned into an error by writeLoopFile.
    if (! createNew && services().showOkCancelBox (TRANS ("Update loop"), TRANS ("Do you want to update this loop or create a new one?"),
                                                   TRANS ("Update"), TRANS ("Create new")))
        request.target = source;
    else
        request.target = getNewLoopFile (folder, legalName);

    // The clip's loop info is read here, on the message thread that owns it.
    if (clip != nullptr)
        request.loopInfo = LoopInfo (clip->getLoopInfo().getStateCopy(), nullptr, false);
    else
        request.loopInfo = LoopInfo (AudioFile (source).getInfo().loopInfo, nullptr, false);

    exitModalState (1);
    setVisible (false);
    // Playback stops before the write, since an update replaces a file that a transport may be
    // reading.
    TransportControl::stopAllTransports (false);

    // finishOnMessageThread reads writeResult straight afterwards, so this relies on the job being
    // over when the call returns. request must not change in the meantime.
    services().runTaskWithProgressBar (*this);
    finishOnMessageThread();
}

AddToLibraryDialogue::JobStatus AddToLibraryDialogue::runJob()
{
    // A failed write still finishes the job normally; the failure travels in writeResult. That
    // starts out as a failure too, so a job that never ran is not mistaken for a written loop.
    writeResult = writeLoopFile (request);
    return jobHasFinished;
}

void AddToLibraryDialogue::finishOnMessageThread()
{
    if (writeResult.failed())
    {
        // A source no reader opens gives nothing to add, as before; anything else the user hears of.
        if (! writeResult.getErrorMessage().startsWith ("unreadable"))
            services().showWarningMessage (TRANS ("Unable to add Loop"),
                                           TRANS ("There was a problem creating the loop, ensure you have write access to your User Loops Path and try again"));

        logError ("the loop was not written: " + writeResult.getErrorMessage());
        return;
    }

    const auto& target = request.target;
    // The loop has to be in the library before findLoop can return the item that receives the
    // tags.
    loopLibrary->addLoop (target);

    if (! request.tags.isEmpty())
        if (auto item = loopLibrary->findLoop (target.getFullPathName()); item.isValid())
            setTags (item, request.tags);

    // This writes through to the caller's variable, and only on success. After a cancel or a
    // failure the caller still has what it passed in.
    resultFile = target;
}

//==============================================================================
juce::File AddToLibraryDialogue::getNewLoopFile (const juce::File& folder, const juce::String& loopName)
{
    const auto name = juce::File::createLegalFileName (loopName).trim();

    if (name.isEmpty())
        return {};

    // Built by hand: getChildFile would read a name starting with "~" as the home folder.
    auto inFolder = [&folder] (const juce::String& fileName)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
    };

    auto candidate = inFolder (name + ".wav");

    // Numbering starts at 2: with "Kick.wav" and "Kick (2).wav" present, the result is "Kick
    // (3).wav".
    for (int n = 2; candidate.exists(); ++n)
        candidate = inFolder (name + " (" + juce::String (n) + ").wav");

    // The path was joined as text, so the parent is checked against the folder. An empty folder,
    // for example, fails here and gives no file.
    return candidate.getParentDirectory() == folder ? candidate : juce::File();
}

juce::StringPairArray AddToLibraryDialogue::createLoopMetadata (const juce::StringPairArray& sourceMetadata,
                                                                const LoopInfo& info, const juce::StringArray& tags,
                                                                double sampleRate, juce::int64 lengthInSamples)
{
    auto metadata = sourceMetadata;
    const auto rootNote = info.getRootNote();

    metadata.set ("acid one shot", "0");
    // A root note of -1 means none is set, so the flag becomes "0" while the note itself is still
    // stored as -1.
    metadata.set ("acid root set", rootNote == -1 ? "0" : "1");
    metadata.set ("acid stretch", "1");
    metadata.set ("acid disk based", "0");
    metadata.set ("acid root note", juce::String (rootNote));
    metadata.set ("acid beats", juce::String (info.getNumBeats()));
    metadata.set ("acid denominator", juce::String (info.getDenominator()));
    metadata.set ("acid numerator", juce::String (info.getNumerator()));
    // Beats per second times 60 gives the tempo in beats per minute: 2.0 is stored as 120.
    metadata.set ("acid tempo", juce::String (info.getBeatsPerSecond (sampleRate, lengthInSamples) * 60.0));

    metadata.set (LoopInfo::metadataKey, createWrittenLoopInfo (info, tags).toMetadataText());

    return metadata;
}

juce::Result AddToLibraryDialogue::writeLoopFile (const LoopFileRequest& r)
{
    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (r.source, format));

    if (reader == nullptr)
        return juce::Result::fail ("unreadable source " + r.source.getFullPathName());

    if (r.target == juce::File())
        return juce::Result::fail ("no file name for the loop");

    auto metadata = reader->metadataValues;
    // The source's own chunk is merged first, so that the values set by createLoopMetadata replace
    // the old ones under the same keys.
    LoopInfoWavChunk::addToMetadata (r.source, metadata);
    metadata = createLoopMetadata (metadata, r.loopInfo, r.tags, reader->sampleRate, reader->lengthInSamples);

    // Both markers are held within the file. With 100000 samples, an in marker of 20000 and an out
    // marker of -1 give 80000 samples; an out marker of 50000 gives 30000.
    const auto start = juce::jlimit ((juce::int64) 0, reader->lengthInSamples, r.loopInfo.getInMarker());
    const auto outMarker = r.loopInfo.getOutMarker();
    const auto end = outMarker < 0 ? reader->lengthInSamples : juce::jmin (outMarker, reader->lengthInSamples);

    // The temporary file is deleted when this object goes out of scope, so each early return below
    // leaves the target as it was.
    juce::TemporaryFile temp (r.target);
    bool written = false;

    {
        // The writer lives in its own block because its destructor completes the WAV header. The
        // loop-info chunk can be added only to a finished file.
        std::unique_ptr<juce::AudioFormatWriter> writer (AudioFileUtils::createWriterFor (temp.getFile(),
                                                             AudioFileFormatManager::getInstance().getWavFormat(),
                                                             (int) reader->numChannels, reader->sampleRate,
                                                             getWritableBitDepth ((int) reader->bitsPerSample),
                                                             metadata, 0));
        if (writer == nullptr)
            return juce::Result::fail ("no writer for " + temp.getFile().getFullPathName());

        // An empty span counts as written and leaves a WAV with metadata but no audio.
        written = end <= start || writer->writeFromAudioReader (*reader, start, end - start);
    }

    // Closed before the move: an update writes over the file it read.
    reader = nullptr;

    if (! written)
        return juce::Result::fail ("the audio could not be written to " + temp.getFile().getFullPathName());

    // The toolkit's WAV writer drops the loop-info key; it goes into a chunk of its own.
    if (! LoopInfoWavChunk::write (temp.getFile(), createWrittenLoopInfo (r.loopInfo, r.tags)))
        return juce::Result::fail ("the loop info could not be written to " + temp.getFile().getFullPathName());

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("could not move the loop over " + r.target.getFullPathName());

    return juce::Result::ok();
}

//==============================================================================
void showAddToLibraryDialogue (AudioClipBase* clip)
{
    if (clip == nullptr)
        return;

    // Starts empty, so a cancel, a failed write or a build without modal loops all end at the
    // existsAsFile test below.
    juce::File result;

   #if JUCE_MODAL_LOOPS_PERMITTED
    {
        AddToLibraryDialogue dialog (result, clip);
        dialog.launch();
        dialog.runModalLoop();
    }
   #endif

    // The modal loop dispatches other events too, so the clip may have been deleted while the
    // dialogue was open.
    if (! result.existsAsFile() || ! Selectable::isSelectableValid (clip))
        return;

    // After an update in place the clip already uses this file, and only its markers need
    // resetting.
    if (! clip->getSourceFile().getFullPathName().equalsIgnoreCase (result.getFullPathName()))
        clip->setSourceFile (result, true);

    LoopInfo reset (clip->getLoopInfo().getStateCopy(), nullptr, false);
    reset.setInMarker (0);
    reset.setOutMarker (-1);
    clip->getLoopInfo().replaceContentsWith (reset);

    // The new file starts where the old loop began.
    if (! clip->isLooping())
        clip->setOffset (0.0);

    SelectionManager::refreshManagersShowing (clip);
}

juce::File showAddToLibraryDialogue (const juce::File& file)
{
    // The variable is both input and output: the dialogue takes its source from it and overwrites
    // it once a loop was written.
    auto result = file;

   #if JUCE_MODAL_LOOPS_PERMITTED
    AddToLibraryDialogue dialog (result, nullptr);
    dialog.launch();
    dialog.runModalLoop();
   #endif

    return result;
}
