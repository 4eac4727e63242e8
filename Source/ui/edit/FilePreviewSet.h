#pragma once

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_core/juce_core.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    A page that plays audio previews, as the edit window's FilePreviewSet sees it: so that
    "Play All" and "Stop All" reach every page at once.
*/
class FilePreviewSetCallback
{
public:
    virtual ~FilePreviewSetCallback() = default;

    /** The set stopped previews (this page's among them, maybe): the page shows its state again. */
    virtual void previewsChanged() = 0;
    virtual void startPreview() = 0;
    virtual void stopPreview() = 0;
    virtual bool isPreviewing() = 0;
};

//==============================================================================
/**
    The previews of one edit window's side-panel pages. Selecting it shows "Play All" and
    "Stop All" in the properties panel.

    Owned by the edit window; the pages register themselves while they live. Message thread only.
*/
class FilePreviewSet  : public fervaline_engine::Selectable
{
public:
    explicit FilePreviewSet (fervaline_engine::Edit& e) : edit (e) {}
    ~FilePreviewSet() override;

    fervaline_engine::Edit& getEdit() const noexcept        { return edit; }

    void addCallback (FilePreviewSetCallback*);
    void removeCallback (FilePreviewSetCallback*);
    const juce::Array<FilePreviewSetCallback*>& getCallbacks() const noexcept  { return callbacks; }

    /** Stops every preview, then starts every one. */
    void restartAllPreviews();
    void stopAllPreviews();

    /** Stops every preview, then tells every page. */
    void stopPreviewsAndNotify();

    /** Stops the previews that are playing, then tells those pages. A call made from inside one
        of those stops or notifications is ignored. */
    void stopActivePreviews();

    /** Restarts the previews that are playing, together: all stop, then all start. A call made
        from inside one of those starts is ignored. */
    void restartActivePreviews();

    juce::String getDescription() override                  { return "File Previews"; }

private:
    fervaline_engine::Edit& edit;
    juce::Array<FilePreviewSetCallback*> callbacks;
    bool restarting = false, stopping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePreviewSet)
};
