/*
 * Builds the edit window's child components, positions them and turns mouse gestures into changes
 * of the view state. Scrolling and zooming in time write only to the view state;
 * visibleRangeChanged then brings the time bar, the lanes, the zoom bar and the lines back in step
 * with it. Geometry is computed in one place, updateLayout, which resized calls with the side
 * panels fully open or shut. The later methods handle the delayed deletion of the plug-in
 * selector, the removal of closed side panels and the warning about unheard MIDI. Most methods use
 * the children without a null check, so the order of construction and destruction matters.
 */
#include "StripWindow.h"
#include "AdvancedComponentAnimator.h"
#include "CurrentQuantiseLevelComp.h"
#include "DragStepYield.h"
#include "FilePreviewSet.h"
#include "StripWindowItemVisibilityPanel.h"
#include "StripWindowSidePanel.h"
#include "StripWindowTreeWatcher.h"
#include "StripWindowUprightResizeComponent.h"
#include "TrackComponent.h"
#include "TrackComponentHolder.h"
#include "ZoomButton.h"
#include "ZoomComponent.h"
#include "../macros/BuiltInCommandTable.h"
#include "../ColourVariables.h"
#include "../midilearn/MidiLearnTransport.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/HoverZones.h"
#include "filtercomponents/PluginSelector.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/view/fervaline_TrackManager.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

using namespace fervaline_engine;

//==============================================================================
/** Deletes the hidden plug-in selector once no drag is running in the nearest drag container
    (a plug-in may be dragged out of the selector while it hides). Checks at once, then every
    200 ms. Owned by the window, which it tells when the selector may go. */
class StripWindow::PluginSelectorDeleter  : private juce::Timer
{
public:
    explicit PluginSelectorDeleter (StripWindow& w)  : owner (w) {}

    void start()
    {
        // The timer is started before the first check because that check may stop it. The other
        // way round, the timer would go on running after the selector had already been reported as
        // free to go.
        startTimer (200);
        timerCallback();
    }

private:
    StripWindow& owner;

    void timerCallback() override
    {
        if (! owner.isDragInProgress())
        {
            stopTimer();
            owner.pluginSelectorCanBeDeleted();   // deletes this
        }
    }
};

//==============================================================================
StripWindow::StripWindow (EditViewState& v, TransportControl& t, SelectionManager& sm)
    : edit (v.edit), viewState (v), transport (t), selectionManager (sm), timeBar (v)
{
    // An opaque component promises to cover its whole area, so paint has to fill every pixel that
    // the open side panels don't paint themselves.
    setOpaque (true);

    // The drag container is looked up at each call, since the window has no parent yet while it is
    // being constructed. Without a container the answer is false.
    isDragInProgress = [this]
    {
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
        return container != nullptr && container->isDragAndDropActive();
    };

    trackStack = std::make_unique<TrackComponentHolder> (edit, *this, timeBar, selectionManager);
    addAndMakeVisible (timeBar);
    addAndMakeVisible (*trackStack);

    itemPanel = std::make_unique<ItemVisibilityPanel> (*this);
    addAndMakeVisible (*itemPanel);

    sidePanelContainer = std::make_unique<juce::Component>();
    addAndMakeVisible (*sidePanelContainer);

    filePreviewSet = std::make_unique<FilePreviewSet> (edit);

    // A stored count below 1 would leave the layout and the panel operations without a panel.
    // One far too large is taken as the most a strip holds.
    for (int i = 0; i < juce::jlimit (1, SidePanel::maxPanels, viewState.sidePanelsCount.get()); ++i)
    {
        // The array takes over ownership from the unique_ptr here; sidePanelContainer only shows
        // the panel and doesn't delete it.
        auto* panel = sidePanels.add (createSidePanel().release());
        panel->setSlotIndex (i);
        sidePanelContainer->addAndMakeVisible (panel);
    }

    filterAreaResizer = std::make_unique<UprightResizeComponent> (UprightResizeComponent::filterArea);
    addAndMakeVisible (*filterAreaResizer);

    verticalZoom = std::make_unique<ZoomComponent> (viewState, true);
    horizontalZoom = std::make_unique<ZoomComponent> (viewState, false);
    addAndMakeVisible (*verticalZoom);
    addAndMakeVisible (*horizontalZoom);

    // The zoom bars' kind of button, running the command the table describes so (the key a user
    // gave that command does the same).
    auto fitBoth = std::make_unique<ZoomComponent::ZoomButton> ("F", " %%" + TRANS ("Zoom to fit horizontally and vertically"), "%%",
                                                                findCommandDescribedAs ("Zoom to fit horizontally and vertically"));
    fitBoth->setButtonText (TRANS ("Zoom to fit"));
    zoomToFitButton = std::move (fitBoth);
    addAndMakeVisible (*zoomToFitButton);

    snapResolutionBox = std::make_unique<CurrentQuantiseLevelComp> (viewState);
    snapResolutionBox->setAlwaysOnTop (true);
    // Added without being made visible: the box stays hidden until showForAMoment brings it up.
    addChildComponent (*snapResolutionBox);

    panelAreaResizer = std::make_unique<UprightResizeComponent> (UprightResizeComponent::panelArea);
    addAndMakeVisible (*panelAreaResizer);

    // The markers array owns these three lines; cursor, markIn and markOut are plain pointers into
    // it. All three must be set before the loop below, because updateMarkerPositions uses each of
    // them on its first pass.
    auto* c = new CursorComponent();
    markIn = new MarkInOutComponent (viewState, MarkInOutComponent::markInType, timeBar);
    markOut = new MarkInOutComponent (viewState, MarkInOutComponent::markOutType, timeBar);
    cursor = c;

    for (auto* m : { static_cast<VerticalComponent*> (markIn), static_cast<VerticalComponent*> (markOut),
                     static_cast<VerticalComponent*> (cursor) })
    {
        markers.add (m);
        addAndMakeVisible (m);
        updateMarkerPositions();
    }

    transport.addChangeListener (this);

    // Learning may already be on when the window is made. The call ends in resized, so it has to
    // come after the children that the layout touches have been created.
    if (MidiLearn::getInstance()->isActive())
        midiLearnStatusChanged (true);

    treeWatcher = std::make_unique<TreeWatcher> (*this);
    AdvancedComponentAnimator::getInstance()->addChangeListener (this);
    edit.addListener (this);
}

StripWindow::~StripWindow()
{
    // The listeners on the Edit and the animator go first, so that neither can call into a window
    // that is half torn down.
    edit.removeListener (this);

    // Asking without creating avoids bringing the singleton to life only to unregister from it.
    if (auto* animator = AdvancedComponentAnimator::getInstanceWithoutCreating())
        animator->removeChangeListener (this);

    if (auto* tab = findParentComponentOfClass<EditTab>())
        tab->getHoverZones().removeZone ("panel");

    // The deleter holds a reference to this window and acts on the selector, so its timer is ended
    // before the selector goes.
    pluginSelectorDeleter = nullptr;
    pluginSelector = nullptr;
    treeWatcher = nullptr;
    midiLearnTransport = nullptr;
    // Both panel lists are emptied while filePreviewSet still exists, because the pages unregister
    // from it as they are destroyed.
    sidePanels.clear();
    closingSidePanels.clear();
    filePreviewSet = nullptr;
    transport.removeChangeListener (this);
    markers.clear();
    trackStack = nullptr;
}

// Compares with the table's own text, so the description must be passed untranslated and match
// exactly. Without a match the result is 0, which JUCE treats as no command.
juce::CommandID StripWindow::findCommandDescribedAs (const juce::String& description)
{
    for (auto& c : BuiltInCommandTable::getCommands())
        if (description == c.text)
            return c.commandID;

    return 0;
}

StripWindow* StripWindow::findFor (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* w = dynamic_cast<StripWindow*> (c))
            return w;

    return nullptr;
}

//==============================================================================
int StripWindow::getSidePanelMode() const
{
    return static_cast<int> (GlobalFunctions::getUserSetting (SettingKeys::sidePanelPosition));
}

// While this is true, resized leaves out updateLayout, so that a size change during the window's
// own animation doesn't snap the side panels to fully open or shut. The cast is needed only
// because the animator takes a non-const pointer.
bool StripWindow::isAnimatingSelf() const
{
    auto* animator = AdvancedComponentAnimator::getInstanceWithoutCreating();
    return animator != nullptr && animator->isAnimating (const_cast<StripWindow*> (this));
}

// Gathers the inputs, lets StripWindowLayout compute every rectangle and then applies them.
// Nothing is positioned from a child's current bounds, so a new part of the window needs its
// rectangle in the layout struct as well as a line here.
void StripWindow::updateLayout (float openness)
{
    StripWindowLayout::Input in;
    in.width = getWidth();
    in.height = getHeight();
    in.mode = getSidePanelMode();
    in.openness = openness;
    in.sidePanelsWidth = viewState.sidePanelsWidth.get();
    in.numSidePanels = sidePanels.size();
    in.pluginAreaStart = trackStack->getPluginAreaStart();
    in.pluginAreaShown = trackStack->getPluginAreaShown();
    in.filtersVisible = viewState.filtersVisible.get();
    in.hasMidiLearnTransport = midiLearnTransport != nullptr;

    lastLayout = StripWindowLayout::compute (in);
    auto& l = lastLayout;

    for (int i = 0; i < sidePanels.size(); ++i)
        sidePanels.getUnchecked (i)->setSlotIndex (i);

    // With a negative openness the panels keep their old bounds and only the handle is hidden. The
    // container still gets its rectangle below.
    if (openness >= 0.0f)
    {
        // Both counts are checked, so a layout with fewer rectangles than there are panels leaves
        // the surplus panels where they are.
        for (int i = 0; i < sidePanels.size() && i < (int) l.sidePanels.size(); ++i)
            sidePanels.getUnchecked (i)->setBounds (l.sidePanels[(size_t) i]);

        panelAreaResizer->setBounds (l.panelAreaResizer);
        panelAreaResizer->setVisible (true);

        if (! sidePanels.isEmpty())
            sidePanels.getFirst()->setCollapsed (l.firstSidePanelCollapsed);
    }
    else
    {
        panelAreaResizer->setVisible (false);
    }

    sidePanelContainer->setBounds (l.sidePanelContainer);
    zoomToFitButton->setBounds (l.zoomToFitButton);
    horizontalZoom->setBounds (l.horizontalZoom);
    verticalZoom->updateFromView();
    verticalZoom->setBounds (l.verticalZoom);
    trackStack->setBounds (l.trackStack);
    timeBar.setBounds (l.timeBar);
    itemPanel->setBounds (l.itemPanel);
    snapResolutionBox->setBounds (l.snapResolutionBox);
    filterAreaResizer->setVisible (l.filterAreaResizerVisible);
    filterAreaResizer->setBounds (l.filterAreaResizer);
    itemPanel->layoutButtons();

    if (midiLearnTransport != nullptr)
    {
        midiLearnTransport->toFront (false);
        midiLearnTransport->setAlwaysOnTop (true);
        midiLearnTransport->setBounds (l.midiLearnTransport);
    }

    // This has to follow the setBounds calls above: the lines are placed from the time bar's width
    // and position and reach down to the bottom of the track stack.
    updateMarkerPositions();
    updatePanelHoverZone (getSidePanelMode());
}

void StripWindow::resized()
{
    if (! isAnimatingSelf())
        updateLayout (viewState.sidePanelsShown.get() ? 1.0f : 0.0f);

    trackStack->repaintClipArea();
    trackStack->clipPositionsChanged (nullptr);

    // Gives every line the new top and height, including those outside the visible range, which
    // updateMarkerPositions only hides. The x of -1 is provisional; the call after the loop sets
    // the real one for the lines in view.
    for (auto* m : markers)
        m->setPosition (-1.0f, timeBar.getY(), trackStack->getBottom() - timeBar.getY());

    updateMarkerPositions();

    if (pluginSelector != nullptr)
    {
        pluginSelector->toFront (false);
        pluginSelector->setAlwaysOnTop (true);
        // Covers everything from the left edge of the track stack to the window's right edge at
        // full height: with the stack at x 300 in a window 1200 wide, the selector is 900 wide.
        pluginSelector->setBounds (trackStack->getX(), 0, getWidth() - trackStack->getX(), getHeight());
    }

    horizontalZoom->updateFromView();
    verticalZoom->updateFromView();
}

void StripWindow::paint (juce::Graphics& g)
{
    // The open side panels paint all of their area (within their container) themselves.
    if (sidePanelContainer->isVisible())
    {
        const auto container = sidePanelContainer->getBounds();

        // Panel bounds are relative to the container, so they are moved into window coordinates
        // first. Cutting them to the container keeps a panel that sticks out of it from leaving an
        // unpainted patch.
        for (auto* panel : sidePanels)
            if (panel->isVisible() && panel->coversItsArea())
                g.excludeClipRegion (panel->getBounds().translated (container.getX(), container.getY()).getIntersection (container));
    }

    DirectPixelFills fills (g);
    fills.fillAll (background);

    // A band 30 pixels high, moved down to y 4 .. 34, which begins right of the side-panel handle
    // when that is visible and at the left edge otherwise.
    auto strip = getLocalBounds().removeFromTop (30).withLeft (panelAreaResizer->isVisible() ? panelAreaResizer->getRight() : 0)
                                 .translated (0, 4);
    fills.fill (strip, containerBackground);
}

void StripWindow::updateMarkerPositions()
{
    cursor->time = viewState.cursorPosition.get();
    markIn->time = viewState.markIn.get();
    markOut->time = viewState.markOut.get();

    const auto width = timeBar.getWidth();
    const auto length = timeBar.getVisibleLength();

    for (auto* m : { static_cast<VerticalComponent*> (markIn), static_cast<VerticalComponent*> (markOut),
                     static_cast<VerticalComponent*> (cursor) })
    {
        // Maps a time to pixels within the time bar: with 10 s visible from 20 s over 1000 pixels,
        // a line at 25 s gets x 500, and the time bar's own x is added below. A visible length of
        // zero gives -1, which hides the line instead of dividing by zero. An x equal to the width
        // is already out of view.
        auto x = length > 0.0 ? static_cast<float> ((m->time - timeBar.getVisibleStart()) * width / length) : -1.0f;

        if (x >= 0.0f && x < static_cast<float> (width))
        {
            m->setPosition (x + static_cast<float> (timeBar.getX()), timeBar.getY(), trackStack->getBottom() - timeBar.getY());
            m->setVisible (true);
        }
        else
        {
            m->setVisible (false);
        }
    }

    // Raised after the lines so that they don't cover the box; false keeps the keyboard focus
    // where it is.
    snapResolutionBox->toFront (false);
    snapResolutionBox->repaint();

    // The view state keeps the time per pixel (and drops its snap grid when it changes).
    viewState.setViewWidthInPixels (trackStack->getWidth());
}

void StripWindow::visibleRangeChanged()
{
    ++numVisibleRangeChanges;
    // The time bar must take over the new range first, because updateMarkerPositions at the end
    // converts times through the time bar, not through the view state.
    timeBar.updateVisibleRangeFromView();
    timeBar.repaint();
    trackStack->repaintClipArea();
    trackStack->clipPositionsChanged (nullptr);
    horizontalZoom->updateFromView();
    updateMarkerPositions();
}

//==============================================================================
void StripWindow::zoomAroundMouse (float x, float factor)
{
    auto width = timeBar.getWidth();

    if (width <= 0)
        return;

    // t is the time under x, and both ends of the range are scaled about it so that it stays under
    // the mouse. With 10 .. 20 s over 1000 pixels, x 250 and factor 0.5, t is 12.5 and the new
    // range is 11.25 .. 16.25, where 12.5 is again a quarter of the way in. A factor below 1 zooms
    // in.
    auto t = timeBar.getVisibleStart() + x * timeBar.getVisibleLength() / width;
    auto left = viewState.viewLeft.get(), right = viewState.viewRight.get();
    viewState.setVisibleTimeRange ((left - t) * factor + t, (right - t) * factor + t, false);
    showSnapResolutionBoxForAMoment();
}

void StripWindow::showSnapResolutionBoxForAMoment()
{
    snapResolutionBox->showForAMoment();
}

void StripWindow::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Taken once for both axes: the horizontal step shifts both ends by the same amount, so the
    // length still holds for the vertical step.
    const auto length = viewState.viewRight.get() - viewState.viewLeft.get();

    if (wheel.deltaX != 0.0f)
    {
        auto d = length * -0.15 * wheel.deltaX;

        if (d != 0.0)
            viewState.setVisibleTimeRange (viewState.viewLeft.get() + d, viewState.viewRight.get() + d, false);
    }

    if (wheel.deltaY != 0.0f)
    {
        // Converted from the component that received the event, which may be a child, so that x
        // can be compared with the time bar's width.
        auto p = timeBar.getLocalPoint (e.eventComponent, e.position);

        if (e.mods.isCtrlDown())
        {
            // A power keeps the factor above zero and makes opposite wheel steps cancel out:
            // 1.7^0.5 times 1.7^-0.5 is 1.
            zoomTracksVertically (std::pow (1.7f, wheel.deltaY));
        }
        else
        {
            const bool needShift = GlobalFunctions::getUserSetting (SettingKeys::needShiftMouseWheelToScroll);
            const bool overClips = GlobalFunctions::getUserSetting (SettingKeys::canScrollOverClips);
            // True when Shift is held and the setting asks for it, or when neither is the case;
            // otherwise the wheel zooms. A pointer left or right of the time bar scrolls the
            // tracks in either mode. Over the lanes, scroll mode moves the tracks if
            // canScrollOverClips is on and moves through time if it is off. The zoom factor is
            // clamped because a large delta would turn it negative and swap the ends of the range:
            // a deltaY of 2 gives -0.4, raised to 0.2.
            const bool scrollMode = (needShift == e.mods.isShiftDown());

            if ((overClips && scrollMode) || p.x < 0.0f || p.x > static_cast<float> (timeBar.getWidth()))
                viewState.scrollTracksVertically (wheel.deltaY * 80.0, trackStack->getHeight());
            else if (scrollMode)
                viewState.setVisibleTimeRange (viewState.viewLeft.get() - length * 0.15 * wheel.deltaY,
                                               viewState.viewRight.get() - length * 0.15 * wheel.deltaY, false);
            else
                zoomAroundMouse (p.x, juce::jlimit (0.2f, 1.9f, 1.0f - wheel.deltaY * 0.7f));
        }
    }

    yieldAfterDragStep();
}

void StripWindow::mouseMagnify (const juce::MouseEvent& e, float scale)
{
    if (e.mods.isCtrlDown())
    {
        zoomTracksVertically (scale);
        return;
    }

    auto p = timeBar.getLocalPoint (e.eventComponent, e.position);
    // Spreading the fingers gives a scale above 1, while zoomAroundMouse zooms in with factors
    // below 1, hence the mirroring about 1: a scale of 1.25 becomes 0.75. From 1.8 upwards the
    // result stays at 0.2.
    zoomAroundMouse (p.x, juce::jlimit (0.2f, 1.9f, 2.0f - scale));
}

void StripWindow::zoomTracksVertically (float factor)
{
    // Turns away NaN, infinity, zero and negative factors before they can reach the track heights.
    if (! std::isfinite (factor) || factor <= 0.0f)
        return;

    auto m = getMouseXYRelative();
    auto tracks = collectAllTracks (edit);
    const int numTracks = tracks.size();
    auto tops = viewState.getTrackTopPositions();
    auto& manager = viewState.getTrackManager();

    double lastTop = 0.0;

    // Searches from the end for the last track that is shown, since hidden ones don't count. With
    // no shown track, or no known top for it, lastTop stays 0.
    for (int i = numTracks; --i >= 0;)
    {
        if (manager.isTrackShown (*tracks.getUnchecked (i)))
        {
            lastTop = i < tops.size() ? tops.getUnchecked (i) : 0.0;
            break;
        }
    }

    // The whole part of pos is the index of the track under the mouse. Its y is read now, before
    // the scaling moves it, so that it can be put back there afterwards.
    auto pos = viewState.yToTrackPosition (m.y - trackStack->getY());
    auto k = static_cast<int> (pos);
    auto ky = static_cast<int> (viewState.trackPositionToY (k));

    viewState.moveTrackToY (numTracks, true, factor * lastTop);

    // When shrinking leaves the tracks shorter than the window, the first track goes to the top,
    // as holding the one under the mouse could leave a gap above. Otherwise track k returns to its
    // earlier y, unless the mouse was below the last track.
    if (factor < 1.0f && getHeight() > lastTop - viewState.trackTop.get())
        viewState.moveTrackToY (0, false, 0.0);
    else if (numTracks > pos)
        viewState.moveTrackToY (k, false, ky);
}

//==============================================================================
void StripWindow::setSidePanelsProportion (float p)
{
    repaint();
    // Maps the share 0.15 .. 0.40 to the stored 0 .. 1, so 0.275 is kept as 0.5;
    // getSidePanelsProportion is the exact inverse. Nothing is clamped here.
    auto stored = (p - 0.15f) * 4.0f;

    if (stored != viewState.sidePanelsWidth.get())
        viewState.sidePanelsWidth = stored;
}

float StripWindow::getSidePanelsProportion() const
{
    return viewState.sidePanelsWidth.get() * 0.25f + 0.15f;
}

void StripWindow::setFilterAreaProportion (float p)
{
    auto stored = TrackStackColumns::startToFilterAreaWidth (p);

    if (stored != viewState.filterAreaWidth.get())
        viewState.filterAreaWidth = stored;

    // The track stack must know the new start before resized runs, because updateLayout reads it
    // back from there.
    trackStack->setPluginAreaStart (p);
    trackStack->resized();
    resized();

    // JUCE calls resized only when a component's size changes. Moving the plug-in area can leave
    // the children the same size, so each is told directly to lay itself out again.
    for (int i = trackStack->getNumChildComponents(); --i >= 0;)
        trackStack->getChildComponent (i)->resized();

    repaint();
}

float StripWindow::getFilterAreaProportion() const
{
    return trackStack->getPluginAreaStart();
}

//==============================================================================
void StripWindow::showPluginSelector (bool show)
{
    if (show)
    {
        if (pluginSelector == nullptr)
        {
            pluginSelector = createPluginSelector (edit);

            // The factory may return nothing; the window then stays as it was, without a selector.
            if (pluginSelector == nullptr)
                return;

            addAndMakeVisible (*pluginSelector);
        }

        // Shown again before it went: it stays.
        pluginSelectorDeleter = nullptr;
        // A deletion that was already posted finds no deleter when it runs and does nothing.
        pluginSelector->setVisible (true);
        resized();
    }
    else if (pluginSelector != nullptr)
    {
        pluginSelector->setVisible (false);
        // The deleter is stored before it is started, since the first check happens inside start
        // and the posted deletion looks for it in this member. Hiding again simply replaces a
        // deleter that is still waiting.
        pluginSelectorDeleter = std::make_unique<PluginSelectorDeleter> (*this);
        pluginSelectorDeleter->start();
    }
}

void StripWindow::pluginSelectorCanBeDeleted()
{
    // The deleter is running a timer callback: let it return before it goes.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<StripWindow> (this)]
    {
        // Two things can happen before this message is delivered: the window may be gone, which
        // the SafePointer shows, or the selector may have been shown again, which the missing
        // deleter shows.
        if (safe != nullptr && safe->pluginSelectorDeleter != nullptr)
        {
            safe->pluginSelectorDeleter = nullptr;
            safe->pluginSelector = nullptr;
            safe->resized();
        }
    });
}

void StripWindow::requestInputDisplayUpdate()
{
    treeWatcher->requestInputDisplayUpdate();
}

//==============================================================================
void StripWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The window listens to two broadcasters. The transport only affects the input displays; a
    // call from the other one, the animator, goes on to the side-panel clean-up below.
    if (source == &transport)
    {
        trackStack->updateInputDisplays();
        return;
    }

    for (int i = 0; i < sidePanels.size(); ++i)
        sidePanels.getUnchecked (i)->setSlotIndex (i);

    // Runs backwards so that removing an entry doesn't make the loop skip the next one.
    for (int i = closingSidePanels.size(); --i >= 0;)
    {
        auto* closing = closingSidePanels.getUnchecked (i);

        // A closing panel is deleted only once it has shrunk to nothing and its animation is over;
        // deleting it earlier would take it away while the animator is still moving it.
        if (closing->getBounds().isEmpty() && ! AdvancedComponentAnimator::getInstance()->isAnimating (closing))
        {
            // The map is keyed by the panel's address, so the entry goes before the panel is
            // deleted. A later panel could be given the same address and inherit the old slot.
            closingSlots.erase (closing);
            closingSidePanels.remove (i);
        }
    }
}

void StripWindow::midiLearnStatusChanged (bool isActive)
{
    // An old overlay is dropped first, so a repeated call with true ends up with one fresh
    // overlay, and a call with false leaves none.
    midiLearnTransport = nullptr;

    if (isActive)
    {
        midiLearnTransport = std::make_unique<MidiLearnTransport> (edit.getParameterChangeHandler());
        addAndMakeVisible (*midiLearnTransport);
    }

    resized();
    trackStack->repaint();   // the rows' headers show or drop their learn labels
}

//==============================================================================
juce::String StripWindow::getMidiLossWarningText (bool fromDevice, Track* track) const
{
    juce::String text = fromDevice ? TRANS ("MIDI events from this device aren't being played")
                                   : TRANS ("MIDI events in this track aren't being played");

    // The causes are checked in order and the first match wins. A stopped transport with endToEnd
    // off silences MIDI whatever the track is, so it comes before the check of the track itself.
    if (! transport.isPlaying() && ! edit.endToEnd.get())
        return text + " " + TRANS ("because 'Run audio engine when stopped' is disabled.") + "\n\n"
                 + TRANS ("To enable this, make sure this item is ticked in the 'Options' menu (bottom left)");

    // A null track or one that isn't an audio track fails the cast and falls through to the empty
    // text.
    if (auto* at = dynamic_cast<AudioTrack*> (track); at != nullptr && ! at->canPlayMidi())
        return text + " " + TRANS ("because the track doesn't output to a MIDI device or contain any soft-synthesisers.") + "\n\n"
                 + TRANS ("To make the track output to a MIDI device, select the track and use its destination device list.");

    return {};
}

void StripWindow::warnOfWastedMidiMessages (InputDevice* device, Track* givenTrack)
{
    if (! static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::showMidiLossWarning)))
        return;

    // Each report restarts the quiet time, even one that isn't shown, so a steady stream warns
    // once and then stays silent. After a warning at 20000 ms, reports at 25000 and 34000 are
    // dropped, and one at 44001 shows again because more than 10000 ms have passed since the last.
    // The time is static and therefore shared by all windows.
    auto now = clock();
    const bool mayShow = now - lastMidiLossWarningTime > midiLossQuietTimeMs;
    lastMidiLossWarningTime = now;

    if (! mayShow || ! isShowing())
        return;

    auto* track = dynamic_cast<AudioTrack*> (givenTrack);
    juce::Component* target = nullptr;

    // With a device, every link from the playback context to the track's row must exist, or target
    // stays null and no bubble appears. A negative target index counts as slot 0. If the report
    // named no audio track, the device's target track is used, so that the text can also explain a
    // track that can't play MIDI.
    if (device != nullptr)
    {
        // The input block of the slot the device feeds, through its instance's target track.
        if (auto* context = edit.getCurrentPlaybackContext())
            if (auto* instance = context->getInputFor (device))
                if (auto* targetTrack = instance->findTargetTrack())
                    if (auto* row = trackStack->findTrackComponentFor (targetTrack))
                        if ((target = row->getInputComponent (juce::jmax (0, instance->getTargetIndex()))) != nullptr && track == nullptr)
                            track = targetTrack;
    }
    else if (track != nullptr)
    {
        auto y = static_cast<int> (viewState.getTrackY (*track));
        // Without a device the bubble points at whatever component lies 50 pixels into the track
        // stack at the track's y. If the track is scrolled out of view, nothing is found there and
        // the warning is left out.
        target = trackStack->getComponentAt (50, y);
    }

    if (target == nullptr)
        return;

    auto text = getMidiLossWarningText (device != nullptr, track);

    if (text.isNotEmpty())
        GlobalFunctions::showBubbleMessageAt (text, target, target->getLocalBounds(), 0);
}
