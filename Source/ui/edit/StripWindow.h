#pragma once

#include "CursorComponent.h"
#include "MarkInOutComponent.h"
#include "StripWindowLayout.h"
#include "TimeBar.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>

#include <functional>
#include <map>
#include <vector>

namespace fervaline_engine
{
    class EditViewState;
    class SelectionManager;
    class TransportControl;
}

class BrowserPanel;
class ClipboardPanel;
class FilePreviewSet;
class MarkerPanel;
class NotificationPanel;
class Panel;
class SearchPanel;
class TracksPanel;
class TrackComponentHolder;
class ZoomComponent;
class CurrentQuantiseLevelComp;
class MidiLearnTransport;

//==============================================================================
/**
    The edit window of one Edit tab: the time bar, the track stack, the zoom bars, the item
    panel, the side panels with their handle, the filter-area handle, the play cursor and the two
    mark lines, the snap-resolution box and, on demand, the plug-in selector and the MIDI-learn
    overlay. It lays them all out from its size, the "sidePanelPosition" setting and the view
    state (StripWindowLayout), turns wheel and pinch gestures into scrolling and zooming, warns
    when MIDI input goes unheard, and follows the Edit through its TreeWatcher.

    Made by the Edit tab with the Edit's view state, its transport and the tab's selection
    manager; the Edit must outlive it. Components inside find it with findFor. Message thread.
*/
class StripWindow  : public juce::Component,
                     public juce::ChangeListener,
                     public fervaline_engine::MidiLearn::Listener,
                     public fervaline_engine::Edit::WastedMidiMessagesListener
{
public:
    StripWindow (fervaline_engine::EditViewState&, fervaline_engine::TransportControl&,
                 fervaline_engine::SelectionManager&);
    ~StripWindow() override;

    class TreeWatcher;
    class PluginSelectorDeleter;
    class SidePanel;
    class ItemVisibilityPanel;
    class UprightResizeComponent;

    /** The first StripWindow among the component and its parents, or null. */
    static StripWindow* findFor (juce::Component*);

    //==============================================================================
    /** Lays everything out; openness is the side-panel area's opening (0 closed, 1 open, between
        while it slides), negative for no side-panel area at all. */
    void updateLayout (float openness);

    /** Places the cursor and mark lines from the view's times and refreshes the view state's
        time per pixel. */
    void updateMarkerPositions();

    /** The view's visible range changed: the time bar, the lanes, the zoom bar and the lines follow. */
    void visibleRangeChanged();

    /** Scales the track heights by the factor, keeping the track under the mouse where it is. */
    void zoomTracksVertically (float factor);

    /** The side-panel area as a share of the window, 0.15 .. 0.40 ("sidePanelsWidth" 0 .. 1). */
    void setSidePanelsProportion (float);
    float getSidePanelsProportion() const;

    /** Where the track stack's plug-in area begins, 0.40 .. 0.95 of its width ("filterAreaWidth"). */
    void setFilterAreaProportion (float);
    float getFilterAreaProportion() const;

    /** Shows the plug-in selector over the track stack, or hides it; a hidden selector is deleted
        by its deleter once no drag is running (the drag may have started from it). */
    void showPluginSelector (bool show);
    juce::Component* getPluginSelector() const noexcept     { return pluginSelector.get(); }

    /** Whether a drag runs in the window's drag container (asked by the selector's deleter). */
    std::function<bool()> isDragInProgress;

    //==============================================================================
    /** A new side panel with its pages in their fixed order: Files, Tracks, Search,
        Notifications, Markers, Clipboard. */
    std::unique_ptr<SidePanel> createSidePanel();

    /** A new panel after that one (null: after the last), its slot's page copied from the one
        before; it grows out of a sliver as the count change animates the slots. */
    SidePanel* addSidePanel (SidePanel* after);

    /** The last panel only hides the strip; any other leaves its slot and shrinks to nothing,
        then is deleted. */
    void closeSidePanel (SidePanel*);

    /** Moves every panel to its slot (and the closing ones to nothing) over 333 ms. */
    void animateSidePanelSlots();

    /** Slides the strip open (openness sin (p pi / 2)) or shut (1 - p) over 333 ms. */
    void animateSidePanelArea();

    /** Where each panel's slot lies in the side-panel container. */
    std::vector<juce::Rectangle<int>> getSidePanelSlotTargets() const;
    const juce::OwnedArray<SidePanel>& getClosingSidePanels() const noexcept { return closingSidePanels; }

    /** Inside an Edit tab: the hover zone "panel" at the strip's edge for that place (0 left,
        1 right, 2 top; other places leave its areas alone). Run after every layout. */
    void updatePanelHoverZone (int position);
    static constexpr const char* panelHoverZone = "panel";

    /** The page openers. Each opens the side panels (when asked to show), finds the slot's first
        page of its kind and, when showing, makes it the slot's page; the page, or null when the
        slot has none. The openers without arguments show the page of the first slot. The slot
        must exist. */
    BrowserPanel* showBrowserPanel (bool show, int slot);
    TracksPanel* showTracksPanel();
    SearchPanel* showSearchPanel();
    NotificationPanel* showNotificationPanel();
    MarkerPanel* showMarkerPanel();
    ClipboardPanel* showClipboardPanel();

    /** The slots hold no presets page and no marketplace page: these open the side panels and
        return null. */
    Panel* showPresetsPanel();
    Panel* showMarketplaceBrowserPanel();

    /** Opens the page a script names: "files" (the Files page of the first slot), "presets",
        "tracks", "search", "notifications", "markers" or "clipboard"; false for any other name
        (exact, with case). */
    bool showPanel (const juce::String& name);
    static bool isPanelName (const juce::String& name);

    /** Opens the search page and includes (option not 0) or leaves out the library "loop",
        "preset" or "plugin" in its search; false for any other name or without a search page. */
    bool showLibrary (const juce::String& type, int option);
    bool enableSearchLibrary (const juce::String& name, bool enabled)  { return showLibrary (name, enabled ? 1 : 0); }

    /** Opens the search page on that library alone of the tag filter (included, opened, no tags
        selected) and types the text into its search box. */
    void searchForPlugins (const juce::String& text);
    void searchForLoops (const juce::String& text);

    /** Stops the preview of each slot's current page. */
    void stopPreviewsInPanels();

    /** The selected files of each slot's current page, in slot order (duplicates kept). */
    juce::Array<juce::File> getSelectedFilesInPanels() const;

    /** Whether the Files page of that slot is the slot's shown page and shows that folder. */
    bool isBrowserShowingFolder (int slot, const juce::File& folder) const;

    /** Shows the Files page of that slot and opens the folder in it. */
    void showFolderInBrowser (int slot, const juce::File& folder);

    /** The previews of the side-panel pages ("Play All", "Stop All"). */
    FilePreviewSet& getFilePreviewSet() const noexcept                      { return *filePreviewSet; }

    /** Asks the watcher to refresh the input displays at its next update. */
    void requestInputDisplayUpdate();

    //==============================================================================
    fervaline_engine::Edit& getEdit() const noexcept                        { return edit; }
    fervaline_engine::EditViewState& getEditViewState() const noexcept      { return viewState; }
    fervaline_engine::TransportControl& getTransport() const noexcept       { return transport; }
    fervaline_engine::SelectionManager& getSelectionManager() const noexcept { return selectionManager; }
    TimeBar& getTimeBar() noexcept                                          { return timeBar; }
    TrackComponentHolder& getTrackStack() const noexcept                    { return *trackStack; }
    TreeWatcher& getTreeWatcher() const noexcept                            { return *treeWatcher; }
    CursorComponent& getCursor() const noexcept                             { return *cursor; }
    MarkInOutComponent& getMarkIn() const noexcept                          { return *markIn; }
    MarkInOutComponent& getMarkOut() const noexcept                         { return *markOut; }
    CurrentQuantiseLevelComp& getSnapResolutionBox() const noexcept         { return *snapResolutionBox; }
    const juce::OwnedArray<SidePanel>& getSidePanels() const noexcept       { return sidePanels; }
    juce::Component& getSidePanelContainer() const noexcept                 { return *sidePanelContainer; }
    ItemVisibilityPanel& getItemPanel() const noexcept                      { return *itemPanel; }
    UprightResizeComponent& getFilterAreaResizer() const noexcept           { return *filterAreaResizer; }
    UprightResizeComponent& getPanelAreaResizer() const noexcept            { return *panelAreaResizer; }
    ZoomComponent& getHorizontalZoom() const noexcept                       { return *horizontalZoom; }
    ZoomComponent& getVerticalZoom() const noexcept                         { return *verticalZoom; }
    juce::Button& getZoomToFitButton() const noexcept                       { return *zoomToFitButton; }
    MidiLearnTransport* getMidiLearnTransport() const noexcept              { return midiLearnTransport.get(); }

    /** The layout of the last updateLayout. */
    const StripWindowLayout& getLastLayout() const noexcept                 { return lastLayout; }

    /** How often visibleRangeChanged ran (the watcher's one update per burst shows in it). */
    int getNumVisibleRangeChanges() const noexcept                          { return numVisibleRangeChanges; }

    //==============================================================================
    /** While the comp editor of a track edits, clip drags leave the lanes alone. */
    bool isCompEditing = false;

    /** A file import waiting for its drop to finish: where it goes and how deep the nested
        import calls run (the last one to finish places the clips). */
    struct PendingImport
    {
        double dropTime = 0.0;
        fervaline_engine::ProjectItemID trackID;
        int nestingCount = 0;
    };

    PendingImport pendingImport;

    //==============================================================================
    /** The millisecond clock of the MIDI-loss warning's quiet time (the system's by default). */
    using Clock = std::function<juce::int64()>;
    void setClock (Clock c)                                                 { clock = c ? std::move (c) : Clock (defaultClock); }

    /** Process-wide: when the last MIDI-loss report came in. */
    static inline juce::int64 lastMidiLossWarningTime = 0;

    static constexpr juce::int64 midiLossQuietTimeMs = 10000;

    /** The warning text for a report, or empty when none would be shown (tests read it). */
    juce::String getMidiLossWarningText (bool fromDevice, fervaline_engine::Track*) const;

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scale) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void midiLearnStatusChanged (bool isActive) override;
    void warnOfWastedMidiMessages (fervaline_engine::InputDevice*, fervaline_engine::Track*) override;

private:
    //==============================================================================
    fervaline_engine::Edit& edit;
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::TransportControl& transport;
    fervaline_engine::SelectionManager& selectionManager;
    std::unique_ptr<TreeWatcher> treeWatcher;
    TimeBar timeBar;
    std::unique_ptr<TrackComponentHolder> trackStack;
    std::unique_ptr<ZoomComponent> horizontalZoom, verticalZoom;
    std::unique_ptr<juce::Button> zoomToFitButton;
    std::unique_ptr<juce::Component> sidePanelContainer;
    std::unique_ptr<FilePreviewSet> filePreviewSet;     // before the pages: they unregister from it
    juce::OwnedArray<SidePanel> sidePanels, closingSidePanels;
    std::map<const SidePanel*, int> closingSlots;   // the slot each closing panel left
    bool panelHoverZoneRegistered = false;
    std::unique_ptr<ItemVisibilityPanel> itemPanel;
    std::unique_ptr<UprightResizeComponent> filterAreaResizer, panelAreaResizer;
    std::unique_ptr<CurrentQuantiseLevelComp> snapResolutionBox;
    juce::OwnedArray<VerticalComponent> markers;
    CursorComponent* cursor = nullptr;
    MarkInOutComponent* markIn = nullptr;
    MarkInOutComponent* markOut = nullptr;
    std::unique_ptr<MidiLearnTransport> midiLearnTransport;
    std::unique_ptr<juce::Component> pluginSelector;
    std::unique_ptr<PluginSelectorDeleter> pluginSelectorDeleter;

    StripWindowLayout lastLayout;
    int numVisibleRangeChanges = 0;

    static juce::int64 defaultClock()                                       { return juce::Time::currentTimeMillis(); }
    Clock clock { defaultClock };

    static juce::CommandID findCommandDescribedAs (const juce::String&);
    int getSidePanelMode() const;
    void renumberSidePanels();
    void storeSidePanelsCount();
    bool isAnimatingSelf() const;
    void zoomAroundMouse (float x, float factor);
    void showSnapResolutionBoxForAMoment();
    void pluginSelectorCanBeDeleted();

    friend class PluginSelectorDeleter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripWindow)
};
