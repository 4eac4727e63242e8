/*
 * Runs the render dialog of an Edit, with live previews and the final render sharing one job at a
 * time. Changing an option cancels the job, deletes its output and, with automatic rendering on,
 * starts a countdown that leads to startRender(). "Render" takes the same path without the first
 * wait and writes the destination. When a final job succeeds, renderJobFinished() schedules
 * closeWhenIdle(), which deletes the dialog once no job is left, and the destructor reports the
 * outcome and gives the Edit back to playback. finalRender says what is wanted, renderingPreview
 * what the current job writes, and renderRequested whether the results are to be kept.
 */
#include "GeneralExporter.h"
#include "RenderOptionProperties.h"
#include "ThumbnailProgressComp.h"
#include "../DialogueContentPane.h"
#include "../StandardButton.h"
#include "../propertypanels/FilePropertyComp.h"
#include "../tags/AddToLibraryDialogue.h"

#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

using namespace fervaline_engine;

namespace
{
    // Takes the place of the dialogue when set. It lives outside the class because the offer is
    // made after the dialog has been deleted.
    std::function<void (const juce::File&)> libraryOffer;

    void offerToLibrary (const juce::File& file)
    {
        if (libraryOffer != nullptr)
            libraryOffer (file);
        else
            showAddToLibraryDialogue (file);
    }

    // How long a live preview waits after a change of options, and how often a waiting render
    // looks whether the previous job has ended.
    constexpr int liveRenderDelayMs = 1000;
    constexpr int dialogColumns = 24, dialogColumnWidth = 30;

    // The base class needs this count before the request member is set, so the raw pointer is
    // used; null, or a request without options, gets the full 11 rows.
    int getNumRowsFor (const RenderRequest* request)
    {
        if (request != nullptr && request->options != nullptr)
        {
            const auto type = request->options->getRenderType();

            if (type == RenderOptions::clipRender || type == RenderOptions::trackRender)
                return 8;
        }

        return 11;
    }

    /** The key a row's display text stands for: render options and the dialog's own rows. */
    PropertyId findKey (const juce::String& displayText)
    {
        // Rows pass their display text, not their id, so the ids are searched for the one that
        // shows as this text; the first match wins. Unmatched text is returned as it is, and
        // isRenderOptionProperty() decides what becomes of it.
        for (auto& text : RenderPropertyIds::getAll())
            if (PropertyId (text).getDisplayText() == displayText)
                return text;

        return displayText;
    }

    bool isKey (const juce::String& displayText, const char* id)
    {
        return displayText == PropertyId (id).getDisplayText();
    }
}

//==============================================================================
int GeneralExporter::showExportDialog (bool isModal, EditViewState& view, RenderRequest* request)
{
    // The dialog deletes itself when it closes. It uses a passed request up to the end of its
    // destructor, so the caller must keep that request alive as long, also after this call has
    // returned.
    auto* dialog = new GeneralExporter (view, request);
    juce::Component::SafePointer<GeneralExporter> safe (dialog);

    // "Render" pressed at once may already have closed it.
    if (safe != nullptr)
        safe->launchModal();

   #if JUCE_MODAL_LOOPS_PERMITTED
    if (isModal && safe != nullptr)
        safe->runModalLoop();
   #else
    juce::ignoreUnused (isModal);
   #endif

    return 0;
}

GeneralExporter::GeneralExporter (EditViewState& view, RenderRequest* requestToUse)
    : OkCancelDialogBox (TRANS ("Render"), TRANS ("Cancel"), TRANS ("Render"),
                         dialogColumns, getNumRowsFor (requestToUse), dialogColumnWidth),
      viewState (view),
      edit (view.edit)
{
    // Nothing plays the Edit while the dialog holds it.
    edit.isRendering = true;
    edit.getTransport().freePlaybackContext();
    TransportControl::stopAllTransports (true);

    // request points at the caller's object or at our own, and the rest of the code does not tell
    // them apart; only our own is freed here.
    if (requestToUse != nullptr)
    {
        request = requestToUse;
    }
    else
    {
        ownedRequest = std::make_unique<RenderRequest> (RenderOptions::createForEditExport (edit));
        request = ownedRequest.get();
    }

    if (request->rememberSettings)
    {
        // The stored defaults replace options of the request, so the hash is worked out again
        // afterwards. The destructor saves both settings back.
        autoRender = (bool) GlobalFunctions::getUserSetting (SettingKeys::autoRender);
        request->options->loadTypeDefaults();
        request->options->recomputeHash();
    }

    // okButtonPressed() shrinks numRows to 2; this copy lets renderJobFinished() restore the full
    // height after a failed render.
    fullNumRows = numRows;
    buildProperties();

    // A render asked for at once needs no preview first.
    if (autoRender && ! request->renderImmediately)
        startRender();

    // Last, because it relies on the options, the row count and the rows set up above.
    if (request->renderImmediately)
        okButtonPressed();
}

void GeneralExporter::launchModal()
{
    launch();

    // Called whenever the modal state ends, whoever ended it. The call can come after the dialog
    // has been deleted, hence the SafePointer.
    struct DismissWatcher  : public juce::ModalComponentManager::Callback
    {
        explicit DismissWatcher (GeneralExporter& d) : dialog (&d) {}

        void modalStateFinished (int) override
        {
            if (dialog != nullptr)
                dialog->dismissedByOthers();
        }

        juce::Component::SafePointer<GeneralExporter> dialog;
    };

    // The manager owns the callback. It attaches one to a component that is already modal, so
    // launch() has to come first.
    juce::ModalComponentManager::getInstance()->attachCallback (this, new DismissWatcher (*this));
}

void GeneralExporter::dismissedByOthers()
{
    // The dialog's own ways out set closing before they leave the modal state, so their end is not
    // taken for a dismissal.
    if (closing)
        return;

    // The program is closing its windows and the Edit goes with them: the render stops now, as
    // at shut-down, instead of after its next report.
    closing = true;
    // Sends the destructor down its cancelling branch: the files are deleted, nothing is offered
    // to the library and no message is shown.
    renderRequested = false;

    if (job != nullptr)
    {
        // Removed first, so that the end of the job is not reported to a dialog that is about to
        // be deleted.
        job->removeListener (this);

        // The manager may already be gone at shut-down and is not created again for this. The wait
        // for a running job lasts ten seconds at most.
        if (auto* backgroundJobs = BackgroundJobManager::getInstanceWithoutCreating())
            backgroundJobs->getPool().removeJob (job.get(), true, 10000);

        job->cancelJob();
        job = nullptr;
    }

    delete this;
}

void GeneralExporter::setLibraryOffer (std::function<void (const juce::File&)> offer)
{
    libraryOffer = std::move (offer);
}

GeneralExporter::~GeneralExporter()
{
    // Set before anything else, so that a job reporting its failure from here on does not bring
    // the rows back.
    closing = true;
    stopCountdown();
    cancelPendingUpdate();

    // The preview is this dialog's own temporary file and goes however the dialog ends.
    if (renderingPreview)
        previewFile.deleteFile();

    if (renderRequested)
    {
        // Asked once this dialog has gone, so that two modal dialogs never overlap.
        if (request->options->addRenderToLibrary.get())
        {
            // Every written file: a read-only project, or an Edit outside one, lists none of them.
            auto rendered = request->resultFiles;

            // Files known both as items and as written files are offered once. The list is copied
            // into the callback, since the request may be gone when it runs, and a file that has
            // disappeared by then is passed over.
            for (auto* item : request->resultItems)
                rendered.addIfNotAlreadyThere (item->getSourceFile());

            juce::MessageManager::callAsync ([rendered]
            {
                for (auto& file : rendered)
                    if (file.existsAsFile())
                        offerToLibrary (file);
            });
        }
    }
    else
    {
        cancelRender();
    }

    if (request->rememberSettings)
    {
        // Saved after a cancelled render too, so the next dialog starts with the settings last
        // seen here.
        request->options->saveTypeDefaults();
        GlobalFunctions::setUserSetting (SettingKeys::autoRender, autoRender);
    }

    if (job != nullptr)
        job->removeListener (this);

    if (renderRequested)
        tellUserHowItEnded();

    exitModalState (0);
    setVisible (false);

    closeRetrier = nullptr;
    job = nullptr;

    // The rows go before the options they read.
    getPropertySet().clear();
    clearContentComponent();
    ownedRequest = nullptr;

    // Undoes what the constructor did to the Edit. The flag is cleared before the playback context
    // is brought back, and an Edit that is still loading gets no context from here.
    edit.isRendering = false;

    if (! edit.isLoading())
        edit.getTransport().updatePlaybackContext (false);
}

void GeneralExporter::tellUserHowItEnded()
{
    if (! ApplicationServices::get().hasActiveMainWindow())
        return;

    // "Render Complete" only for a render that ran and succeeded.
    juce::String message;

    // The order decides: an error text names the cause and beats the general messages, and a count
    // of zero means that no job could be made at all.
    if (errorText.isNotEmpty())
        message = errorText;
    else if (numRendersStarted == 0)
        message = TRANS ("Didn't find any audio to render");
    else if (lastRenderSucceeded)
        message = TRANS ("Render Complete");
    else
        message = TRANS ("Couldn't render");

    ApplicationServices::get().showBubbleMessage (message);
}

//==============================================================================
void GeneralExporter::buildProperties()
{
    auto& set = getPropertySet();
    set.clear();

    const auto& self = set.getSelection();
    // With 11 rows the options take rows 0 to 7, the switch row 8, and the progress, error and
    // preparing components share rows 9 and 10. With the 8 rows of clips and tracks, the options
    // take 0 to 4 and the switch sits in row 4, in the right half.
    const int r = getNumRows();
    auto addProgressRow = [&]
    {
        set.addComponent (new ThumbnailProgressComp (renderThumbnailId, TRANS ("Render Progress"), self), 0, r - 2, dialogColumns, 2);
    };

    if (finalRender)
    {
        addProgressRow();
    }
    else
    {
        SelectableList editOnly;
        editOnly.add (&edit);
        addRenderOptionProperties (viewState, *request->options, set, editOnly, { 0, 0, dialogColumns, r - 3 });

        addProgressRow();
        set.addComponent (new ErrorPropertyComp (self), 0, r - 2, dialogColumns, 2);
        set.addComponent (new PreparingPropertyComp (self), 0, r - 2, dialogColumns, 2);

        const auto type = request->options->getRenderType();
        const bool forTracks = type == RenderOptions::clipRender || type == RenderOptions::trackRender;

        // For notes the switch stays clear of "Reverse" in the last six columns.
        set.addButtonPropertyWithTarget (renderAutoId, TRANS ("Enables automatic rendering when options are changed"),
                                         StandardButton::plainButton, 12, forTracks ? r - 4 : r - 3,
                                         forTracks ? 12 : 6, 1, nullptr, 0.4f, nullptr);
    }

    createContent();
}

//==============================================================================
juce::StringArray GeneralExporter::getButtonNames()
{
    juce::StringArray names (TRANS ("Cancel"));

    // Once the final render has been asked for there is nothing more to start, so "Cancel" is left
    // alone.
    if (! finalRender)
        names.add (TRANS ("Render"));

    return names;
}

juce::var GeneralExporter::getProperty (const juce::String& name)
{
    // The dialog's own rows are tested before the render options, and an unknown name gives an
    // empty value. The thumbnail follows the file being written: the temporary preview or the
    // destination.
    if (isKey (name, renderErrorsId))       return errorText;
    if (isKey (name, renderThumbnailId))    return (renderingPreview ? previewFile : request->options->getDestinationFile()).getFullPathName();
    if (isKey (name, preparingRenderId))    return preparing;
    if (isKey (name, renderAutoId))         return autoRender;

    auto key = findKey (name);

    if (isRenderOptionProperty (key))
        return getRenderOptionProperty (*request->options, key);

    return {};
}

void GeneralExporter::setProperty (const juce::String& name, const juce::var& value)
{
    if (isKey (name, preparingRenderId))
    {
        setPreparing ((bool) value);
        return;
    }

    if (isKey (name, renderAutoId))
    {
        // Switching on starts a preview after the usual wait. Switching off stops nothing: a
        // preview already running goes on to its end.
        autoRender = (bool) value;

        if (autoRender)
            restartRender (true);

        return;
    }

    if (auto key = findKey (name); isRenderOptionProperty (key))
        setOptionProperty (key, value);
}

void GeneralExporter::setOptionProperty (const PropertyId& key, const juce::var& value)
{
    // A change of options takes back an earlier "Render" or a close that is still waiting, and the
    // dialog is in preview mode again.
    closeRetrier = nullptr;
    finalRender = false;
    renderRequested = false;

    const bool changesOutput = isRenderOutputProperty (key);

    // The running job was made from the old options, so it is stopped before they change. Options
    // that do not affect the output leave it running.
    if (changesOutput)
        cancelRender();

    auto& options = *request->options;
    setRenderOptionProperty (key, options, value);

    if (auto* row = dynamic_cast<FilePropertyComp*> (getPropertySet().findComponent (key.getDisplayText())))
        row->refresh();

    // Posted instead of done here: the change may come from one of the rows, and buildProperties()
    // removes them all.
    if (options.takeRebuildFlag())
        postMessage (new AsyncMessage (AsyncMessage::rebuildRows));

    if (autoRender && changesOutput)
        restartRender (true);
}

//==============================================================================
void GeneralExporter::restartRender (bool waitFirst)
{
    // The output of the previous render goes first, so that no file made with older options is
    // left beside the new one.
    deleteRenderedFiles();
    errorText.clear();
    setPreparing (true);

    // Without the wait the countdown's step runs now, as if the second were over.
    if (waitFirst)
        startCountdown (liveRenderDelayMs);
    else
        countdownEnded();
}

void GeneralExporter::setPreparing (bool isPreparing)
{
    preparing = isPreparing;
    refreshContent();
}

void GeneralExporter::countdownEnded()
{
    // If a cancelled preview is still running when "Render" is pressed, this comes round every
    // 1000 ms until renderJobFinished() has cleared job, and then the render starts.
    stopCountdown();

    if (job != nullptr)
        startCountdown (liveRenderDelayMs);     // one render at a time: the stopped one reports its end first
    else
        startRender();
}

juce::File GeneralExporter::makePreviewFile() const
{
    // Outside the project: nothing of a preview lands in Exported/ under the export's name.
    auto folder = fervaline_engine::getTempFolderHolder() != nullptr ? fervaline_engine::getTempFolderHolder()->getTempFolder()
                                                                     : juce::File::getSpecialLocation (juce::File::tempDirectory);
    // For a destination "Song.wav" the preview is "Render preview of Song.wav", with a number
    // added when that name is taken.
    const auto destination = request->options->getDestinationFile();
    return folder.getNonexistentChildFile ("Render preview of " + destination.getFileNameWithoutExtension(),
                                           destination.getFileExtension(), false);
}

void GeneralExporter::startRender()
{
    setPreparing (false);
    // Fixed for the life of the job. finalRender can still turn true while a preview runs, and
    // renderJobFinished() tells the two apart by comparing them.
    renderingPreview = ! finalRender;

    if (renderingPreview)
    {
        previewFile = makePreviewFile();
        job = request->options->makeRenderJob (viewState, previewFile);
    }
    else
    {
        keepDestinationOfOthersSafe();
        job = request->options->makeRenderJob (viewState);
    }

    // No job means there is nothing to render: a preview then leaves the dialog open, while a
    // final render closes it. The success flag is reset so that an earlier result does not stand
    // for this job.
    if (job != nullptr)
    {
        ++numRendersStarted;
        lastRenderSucceeded = false;
        job->addListener (this);
        refreshContent();
    }
    else if (finalRender)
    {
        triggerAsyncUpdate();   // nothing to render: closes and says so
    }
}

void GeneralExporter::keepDestinationOfOthersSafe()
{
    // A render replaces its destination as it starts. A file this dialog did not write (the
    // user's, or another render's) goes through the options' rule for existing files first:
    // into the trash when the user agrees, else a fresh name is chosen.
    auto& options = *request->options;
    const auto destination = options.getDestinationFile();

    if (! destination.existsAsFile() || request->resultFiles.contains (destination))
        return;

    // Setting the same path again is what applies that rule. The name may be another one
    // afterwards, so the hash and the file row are brought up to date.
    options.setDestinationPath (destination.getFullPathName());
    options.recomputeHash();

    if (auto* row = dynamic_cast<FilePropertyComp*> (getPropertySet().findComponent (PropertyId (RenderPropertyIds::file).getDisplayText())))
        row->refresh();
}

void GeneralExporter::cancelRender()
{
    // job stays set after this; renderJobFinished() clears it when the job reports its end, and
    // countdownEnded() and closeWhenIdle() wait for that.
    if (job != nullptr)
        job->cancelJob();

    deleteRenderedFiles();
}

void GeneralExporter::deleteRenderedFiles()
{
    for (auto* item : request->resultItems)
    {
        // The path comes from the item, so the file is deleted before the item leaves its project.
        // An item without a project just loses its file.
        item->getSourceFile().deleteFile();

        if (auto project = item->findOwningProject())
            project->removeProjectItem (false, item->getID());
    }

    // These can be the same files as above; deleting one that is already gone does no harm.
    for (auto& f : request->resultFiles)
        f.deleteFile();

    // Emptied so that a second call finds nothing. An option change with automatic rendering makes
    // two calls, through cancelRender() and then restartRender().
    request->resultItems.clear();
    request->resultFiles.clear();
}

void GeneralExporter::renderJobStarted (RenderManager::Job& started)
{
    // A report from a job that is no longer the current one must not clear the current error.
    if (&started != job.get())
        return;

    errorText.clear();
    postMessage (new AsyncMessage (AsyncMessage::renderStarted));
}

void GeneralExporter::renderJobFinished (RenderManager::Job& finished, bool succeeded)
{
    // Done before the check below, so that a job that is no longer current lets go of the dialog
    // as well.
    finished.removeListener (this);

    if (&finished != job.get())
        return;

    // A preview that ended after "Render" was pressed is not the render asked for: what it
    // wrote goes, and the render to the destination follows.
    const bool superseded = renderingPreview && finalRender;

    // The results go into the request, where the caller finds them and deleteRenderedFiles() looks
    // for what to remove. Those of a superseded preview are deleted at once and do not get that
    // far.
    if (auto* editJob = dynamic_cast<EditRenderJob*> (&finished))
    {
        if (superseded)
        {
            for (auto& f : editJob->getWrittenFiles())
                f.deleteFile();
        }
        else
        {
            request->resultText = editJob->getLastTaskMessage();
            request->resultItems = editJob->getCreatedItems();
            request->resultFiles = editJob->getWrittenFiles();
            errorText = editJob->getErrorText();
        }
    }

    if (! superseded)
        lastRenderSucceeded = succeeded;

    if (finalRender && ! renderingPreview)
    {
        // The close is asynchronous, so by the time closeWhenIdle() runs, job has been cleared
        // below.
        if (succeeded)
        {
            triggerAsyncUpdate();
        }
        else if (! closing && renderRequested)
        {
            // The rows come back with the error, so that the user can put it right.
            finalRender = false;
            // Without this, closing the dialog after the failure would count as a finished render
            // and be announced.
            renderRequested = false;
            numRows = fullNumRows;
            createContent();
            postMessage (new AsyncMessage (AsyncMessage::rebuildRows));
        }
    }

    // Last, since the job is read up to here. The null is the sign that the next render may start
    // or the dialog may close.
    job = nullptr;
    postMessage (new AsyncMessage (AsyncMessage::renderFinished));
}

void GeneralExporter::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const AsyncMessage*> (&message))
    {
        if (m->code == AsyncMessage::renderStarted || m->code == AsyncMessage::renderFinished)
            refreshContent();
        else if (m->code == AsyncMessage::rebuildRows)
            buildProperties();
    }
}

//==============================================================================
void GeneralExporter::okButtonPressed()
{
    // Drops a close that was still waiting for a job, so that it cannot end the dialog under the
    // new render.
    closeRetrier = nullptr;
    renderRequested = true;

    // The live preview wrote a temporary file: the render the user asks for writes the
    // destination (the preview's job gives way to it).
    if (job != nullptr && renderingPreview)
        job->cancelJob();

    // Set before restartRender(), which can reach startRender() within the call, and that picks
    // the destination or a preview file by this flag.
    finalRender = true;
    restartRender (false);
    postMessage (new AsyncMessage (AsyncMessage::rebuildRows));

    // From now on only the progress row and "Cancel".
    numRows = 2;
    createContent();
}

void GeneralExporter::closeButtonPressed()
{
    if (job != nullptr)
        job->cancelJob();

    deleteRenderedFiles();
    // Cleared so that the cancelled job's report does not bring the rows back, and so that the
    // destructor shows no message.
    renderRequested = false;
    request->cancelled = true;

    // A text the request already has is kept; otherwise the caller gets the last error or the
    // plain notice.
    if (request->resultText.isEmpty())
        request->resultText = errorText.isNotEmpty() ? errorText : TRANS ("The render was cancelled");

    closeWhenIdle();
}

void GeneralExporter::handleAsyncUpdate()
{
    closeWhenIdle();
}

void GeneralExporter::closeWhenIdle()
{
    if (closeRetrier == nullptr)
        closeRetrier = std::make_unique<CloseRetrier> (*this);

    // With a job still set nothing is closed yet: the retrier stays alive and the dialog waits for
    // renderJobFinished().
    if (job == nullptr)
    {
        closeRetrier->stopTimer();

        // Out of the button's or the window's call first, then gone.
        closing = true;
        exitModalState (0);
        setVisible (false);

        // If the dialog is deleted some other way first, or this is queued twice, the pointer is
        // null by then and the delete does nothing.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<GeneralExporter> (this)]
        {
            delete safe.getComponent();
        });
    }
}
