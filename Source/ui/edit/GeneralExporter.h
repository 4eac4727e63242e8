#pragma once

#include "RenderRequest.h"
#include "../OkCancelDialogBox.h"
#include "../propertypanels/PropertyComp.h"

#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

class SpinningWaitComponent;

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
}

//==============================================================================
/**
    The "Render" dialog: the render options of one request as a grid of rows, a progress row
    under them and a "Render Automatically" switch. With the switch on it renders in the
    background as soon as it opens and again a second after each change of an option that
    alters the output (a live preview), so "Render" then only waits for that render; with it
    off, "Render" starts the render. At most one render runs at a time, and only the files its
    own renders wrote are ever deleted: the output of live renders the user did not confirm
    goes when the dialog closes.

    While it is open the Edit is marked as rendering and has no playback context. Made by
    showExportDialog; it deletes itself when it closes, once its render has reported its
    completion. Message thread only (renders run on the render manager's pool and report here).
*/
class GeneralExporter  : public OkCancelDialogBox,
                         private fervaline_engine::RenderManager::Job::Listener,
                         private juce::AsyncUpdater,
                         private fervaline_engine::CountdownTimer,
                         private juce::MessageListener
{
public:
    /** Opens a dialog for the view's Edit: with a request, on its options (left to the caller);
        without one, on an export of the whole Edit of its own. With isModal the call returns
        when the dialog has closed (always 0; the request tells what happened), else at once. */
    static int showExportDialog (bool isModal, fervaline_engine::EditViewState&, RenderRequest*);

    /** Who offers a rendered file to the library once the dialog has gone after "Render" with
        "Add to Library" on: the Add to Library dialog unless set (tests record the files). */
    static void setLibraryOffer (std::function<void (const juce::File&)>);

    /** The dialog's rows and lifecycle: see showExportDialog. */
    GeneralExporter (fervaline_engine::EditViewState&, RenderRequest*);
    ~GeneralExporter() override;

    //==============================================================================
    /** The texts of the dialog's own rows. */
    static constexpr const char* renderErrorsId     = "Render Errors";
    static constexpr const char* renderThumbnailId  = "Render Thumbnail";
    static constexpr const char* preparingRenderId  = "Preparing Render";
    static constexpr const char* renderAutoId       = "Render Automatically";

    /** The codes the dialog posts to itself. */
    struct AsyncMessage  : public juce::Message
    {
        enum Code { renderStarted = 0, renderFinished = 1, rebuildRows = 2 };

        explicit AsyncMessage (int c) : code (c) {}
        const int code;
    };

    class ErrorPropertyComp;
    class PreparingPropertyComp;
    class CloseRetrier;

    //==============================================================================
    /** "Cancel", and "Render" until the final render has been asked for. */
    juce::StringArray getButtonNames() override;
    juce::var getProperty (const juce::String& propertyName) override;
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;

    /** "Render": stops a live preview's render (a temporary file, never the destination) and
        renders to the destination at once; only the progress row stays, and the dialog closes
        when that render succeeds. */
    void okButtonPressed() override;

    /** "Cancel" and the window's close button: stops the render, deletes what this dialog's
        renders wrote and closes once the render has reported its end. */
    void closeButtonPressed() override;

    //==============================================================================
    RenderRequest& getRequest() const noexcept                  { return *request; }
    fervaline_engine::RenderManager::Job* getJob() const noexcept   { return job.get(); }
    bool isPreparing() const noexcept                           { return preparing; }
    bool isFinalRender() const noexcept                         { return finalRender; }
    bool isAutoRendering() const noexcept                       { return autoRender; }
    const juce::String& getErrorText() const noexcept           { return errorText; }

    /** Shows the dialog, modal without blocking. When something else ends that modal state (the
        program closing its windows), the dialog stops its render at once and goes, so that
        nothing of it outlives the Edit. */
    void launchModal();

    /** The number of render jobs this dialog has started (each live render counts). */
    int getNumRendersStarted() const noexcept                   { return numRendersStarted; }

private:
    //==============================================================================
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::Edit& edit;
    RenderRequest* request = nullptr;
    std::unique_ptr<RenderRequest> ownedRequest;
    fervaline_engine::RenderManager::JobPtr job;
    juce::String errorText;
    std::unique_ptr<CloseRetrier> closeRetrier;
    bool preparing = false, finalRender = false, renderRequested = false, autoRender = true;
    bool lastRenderSucceeded = false, closing = false, renderingPreview = false;
    juce::File previewFile;
    int numRendersStarted = 0, fullNumRows = 0;

    friend class CloseRetrier;

    void buildProperties();
    void setPreparing (bool);
    void restartRender (bool waitFirst);
    void startRender();
    juce::File makePreviewFile() const;
    void cancelRender();
    void deleteRenderedFiles();
    void closeWhenIdle();
    void keepDestinationOfOthersSafe();
    void setOptionProperty (const PropertyId&, const juce::var& newValue);
    void tellUserHowItEnded();
    void dismissedByOthers();

    void renderJobStarted (fervaline_engine::RenderManager::Job&) override;
    void renderJobFinished (fervaline_engine::RenderManager::Job&, bool succeeded) override;
    void handleMessage (const juce::Message&) override;
    void countdownEnded() override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralExporter)
};

//==============================================================================
/** The row that shows what went wrong in the last render ("Render Errors"), in red, centred;
    empty shows nothing, so that the progress row under it stays visible. Takes no clicks. */
class GeneralExporter::ErrorPropertyComp  : public PropertyComp
{
public:
    explicit ErrorPropertyComp (const fervaline_engine::SelectableList&);

    void refresh() override;
    void paint (juce::Graphics&) override;

    const juce::String& getMessage() const noexcept             { return message; }

private:
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ErrorPropertyComp)
};

//==============================================================================
/** The row that spins while a render is scheduled but not yet started ("Preparing Render"). */
class GeneralExporter::PreparingPropertyComp  : public PropertyComp
{
public:
    explicit PreparingPropertyComp (const fervaline_engine::SelectableList&);
    ~PreparingPropertyComp() override;

    void refresh() override;
    void resized() override;

    SpinningWaitComponent& getSpinner() const noexcept          { return *spinner; }

private:
    std::unique_ptr<SpinningWaitComponent> spinner;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreparingPropertyComp)
};

//==============================================================================
/** Deletes its dialog on the first 50 ms tick at which the dialog has no render job left. */
class GeneralExporter::CloseRetrier  : public juce::Timer
{
public:
    explicit CloseRetrier (GeneralExporter&);

    void timerCallback() override;

private:
    GeneralExporter& dialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseRetrier)
};
