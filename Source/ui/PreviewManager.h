#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }
class FilePreviewPlayer;

//==============================================================================
/**
    The register of every preview: the live file players, the preview Edits that play in step
    (the first is the one a new preview follows), and the one strip preview (the audition of a
    clip while the mouse drags along its strip).

    Players add and remove themselves; the audio strips drive the strip preview (setStripToPreview
    and startPreviewAt on press and drag, deleteStripPreview when a drag leaves the strip,
    endDrag on release). Created on first use, deleted at shut-down after stopping everything.
    Message thread only.
*/
class PreviewManager  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (PreviewManager, fervaline_engine::SingletonPolicy::recreatable)
    ~PreviewManager() override;

    class StripPreview;

    //==============================================================================
    /** Silences everything: the strip preview goes and every player unloads (before recording). */
    void stopAllPreviews();

    /** Previews this strip (a no-op when it is the previewed one already); null ends the strip
        preview. A clip whose file can't play gives none. */
    void setStripToPreview (juce::Component* strip);
    void deleteStripPreview();
    juce::Component* getPreviewedStrip() const;
    StripPreview* getStripPreview() const noexcept          { return stripPreview.get(); }

    /** Forwarded to the strip preview, if any. */
    void startPreviewAt (double editTime);
    void endDrag();

    //==============================================================================
    /** The preview Edits playing in step, oldest first. */
    const juce::Array<fervaline_engine::Edit*>& getSyncedEdits() const noexcept    { return syncedEdits; }
    fervaline_engine::Edit* getSyncReference() const noexcept                      { return syncedEdits.getFirst(); }
    void addSyncedEdit (fervaline_engine::Edit&);
    void removeSyncedEdit (fervaline_engine::Edit&);

    const juce::Array<FilePreviewPlayer*>& getPlayers() const noexcept              { return players; }

    /** @internal */
    void addPlayer (FilePreviewPlayer&);
    /** @internal */
    void removePlayer (FilePreviewPlayer&);

private:
    //==============================================================================
    PreviewManager();

    std::unique_ptr<StripPreview> stripPreview;
    juce::Array<FilePreviewPlayer*> players;
    juce::Array<fervaline_engine::Edit*> syncedEdits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewManager)
};
