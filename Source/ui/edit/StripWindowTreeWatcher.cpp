/*
 * Turns changes anywhere in the edit's state tree into updates of the edit window. The listener
 * callbacks sort each change by tree type and property into kinds of work and mark them pending;
 * one asynchronous update then performs each pending kind once, however many changes asked for it.
 * Kinds run in the order of the Kind enum, not in the order they were marked. A few changes, such
 * as colours and time formats, skip the queue and act at once. Folders whose clips changed wait in
 * a queue of their own beside the pending flags.
 */
#include "StripWindowTreeWatcher.h"
#include "AdvancedComponentAnimator.h"
#include "TrackComponentHolder.h"
#include "TransportBar.h"
#include "TransportComponent.h"
#include "ZoomComponent.h"
#include "../mainwindow/EditTab.h"

#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace IDs = fervaline_engine::IDs;
using Kind = StripWindow::TreeWatcher::Kind;

namespace
{
    // The one list of track types used here; a type left out has its property changes ignored and
    // its arrival or removal not treated as a track's.
    bool isTrackType (const juce::Identifier& type)
    {
        return type == IDs::TRACK || type == IDs::FOLDERTRACK || type == IDs::AUTOMATIONTRACK
            || type == IDs::MARKERTRACK || type == IDs::TEMPOTRACK;
    }

    // A row owns neither member. The lists live as long as the namespace-scope tables they are
    // written in; a row built at run time and kept would point at a list that is gone.
    struct PropertyRow
    {
        // Binding a reference doesn't read the identifier, so the tables don't depend on the
        // identifiers having been constructed first.
        const juce::Identifier& property;
        std::initializer_list<Kind> kinds;
    };

    // What a VIEWSTATE property means to the window ("minimalTransportBar" is handled apart).
    const PropertyRow viewStateRows[] =
    {
        { IDs::sidePanelsShown,     { Kind::trackLayout, Kind::markers, Kind::panelsShown } },
        { IDs::sidePanelsWidth,     { Kind::trackLayout, Kind::panelsLayout } },
        { IDs::tempoTrackVisible,   { Kind::trackLayout, Kind::timeRange, Kind::panelsLayout } },
        { IDs::markerMode,          { Kind::trackLayout, Kind::timeRange, Kind::panelsLayout } },
        { IDs::tracktop,            { Kind::trackLayout } },
        { IDs::trackCompsVisible,   { Kind::trackLayout } },
        { IDs::stepVelocityHeight,  { Kind::trackLayout } },
        { IDs::stepVelocityVisible, { Kind::trackLayout } },
        { IDs::sidePanelsCount,     { Kind::panelsCount } },
        { IDs::viewleft,            { Kind::timeRange } },
        { IDs::viewright,           { Kind::timeRange } },
        { IDs::trackCompsEditable,  { Kind::timeRange } },
        { IDs::cursorpos,           { Kind::markers } },
        { IDs::markIn,              { Kind::markers } },
        { IDs::markOut,             { Kind::markers } },
        { IDs::filtersVisible,      { Kind::filtersVisible } },
        { IDs::inputsVisible,       { Kind::inputsVisible } },
        { IDs::enabledTrackTags,    { Kind::trackList } },
        { IDs::showTaggedTracks,    { Kind::trackList } },
        { IDs::controlsVisible,     { Kind::controlsVisible } },
    };

    // What a property of any of the five track types means.
    const PropertyRow trackRows[] =
    {
        { IDs::mute,                    { Kind::muteSolo } },
        { IDs::solo,                    { Kind::muteSolo } },
        { IDs::soloIsolate,             { Kind::muteSolo } },
        { IDs::height,                  { Kind::trackLayout } },
        { IDs::compGroup,               { Kind::trackLayout } },
        { IDs::maxInputs,               { Kind::trackLayout } },
        { IDs::name,                    { Kind::trackList, Kind::trackLayout } },
        { IDs::expanded,                { Kind::trackList } },
        { IDs::currentAutoParamTag,     { Kind::trackList } },
        { IDs::currentAutoParamFilter,  { Kind::trackList } },
        { IDs::tags,                    { Kind::trackList } },
        { IDs::hidden,                  { Kind::trackList } },
        { IDs::process,                 { Kind::trackList } },
        { IDs::inputDevice,             { Kind::inputDevices } },
        { IDs::inputDevice1,            { Kind::inputDevices } },
        { IDs::inputDevice2,            { Kind::inputDevices } },
        { IDs::inputDevice3,            { Kind::inputDevices } },
    };

    // The first match wins, so a property with several effects needs one row with all its kinds,
    // as name has; a second row would never be reached. Null means the property doesn't concern
    // the window.
    template <size_t N>
    const PropertyRow* findRow (const PropertyRow (&rows)[N], const juce::Identifier& property)
    {
        for (auto& row : rows)
            if (row.property == property)
                return &row;

        return nullptr;
    }
}

//==============================================================================
StripWindow::TreeWatcher::TreeWatcher (StripWindow& w)
    : owner (w), editState (w.getEdit().state)
{
    // A listener on the root also hears about changes in every tree below it, which is why the
    // callbacks start by looking at the type.
    editState.addListener (this);
}

StripWindow::TreeWatcher::~TreeWatcher()
{
    // Listener first: once it is gone no change can mark a kind, so the cancel that follows is
    // final and no update reaches a destroyed watcher.
    editState.removeListener (this);
    cancelPendingUpdate();
}

void StripWindow::TreeWatcher::mark (Kind k)
{
    // Marking a kind twice before the update runs costs nothing: fifty height changes in one go
    // still give a single trackLayout.
    pending[(size_t) k] = true;
    triggerAsyncUpdate();
}

bool StripWindow::TreeWatcher::isAnyPending() const noexcept
{
    for (auto p : pending)
        if (p)
            return true;

    return false;
}

//==============================================================================
void StripWindow::TreeWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto& type = tree.getType();

    if (type == IDs::VIEWSTATE)
        viewStateChanged (property);
    else if (type == IDs::CLIP)
        clipPropertyChanged (tree, property);
    else if (isTrackType (type))
        trackPropertyChanged (property);
    else if (type == IDs::TEMPO || type == IDs::TIMESIG || type == IDs::PITCH)
    {
        // Tempo, time signature and pitch changes need both, just as adding or removing one does
        // in childAddedOrRemoved.
        mark (markers);
        mark (timeRange);
    }
    else if (type == IDs::TRACKCOMP)
    {
        if (property == IDs::includedColour || property == IDs::excludedColour)
            repaintFrameNow();
    }
    else if (type == IDs::FILTER)
    {
        // A volume or pan change counts just for the plug-in directly inside MASTERVOLUME; on any
        // other plug-in these properties are ignored here.
        if ((property == IDs::volume || property == IDs::pan) && tree.getParent().hasType (IDs::MASTERVOLUME))
            mark (masterVolume);
    }
    else if (type == IDs::MASTERVOLUME)
    {
        if (property == IDs::fadeIn || property == IDs::fadeOut || property == IDs::fadeInType || property == IDs::fadeOutType)
            owner.getTimeBar().repaint();
    }
    else if (type == IDs::EDIT)
    {
        // The time displays and the video source live in the Edit tab; without one only the
        // window itself redraws its times.
        if (property == IDs::timecodeFormat || property == IDs::fps)
        {
            if (auto* tab = owner.findParentComponentOfClass<EditTab>())
                tab->refreshTransportDisplays();

            repaintFrameNow();
        }
        else if (property == IDs::mediaId)
        {
            if (auto* tab = owner.findParentComponentOfClass<EditTab>())
                tab->updateVideoWindow();
        }
    }
}

void StripWindow::TreeWatcher::viewStateChanged (const juce::Identifier& property)
{
    if (property == IDs::minimalTransportBar)
    {
        // The bar's size matters to the window only while the controls are visible; hidden ones
        // mark nothing.
        if (owner.getEditViewState().controlsVisible.get())
            mark (controlsVisible);

        return;
    }

    // For example, sidePanelsShown marks trackLayout, markers and panelsShown, while a property
    // without a row marks nothing.
    if (auto* row = findRow (viewStateRows, property))
        for (auto k : row->kinds)
            mark (k);
}

void StripWindow::TreeWatcher::trackPropertyChanged (const juce::Identifier& property)
{
    if (auto* row = findRow (trackRows, property))
        for (auto k : row->kinds)
            mark (k);
}

void StripWindow::TreeWatcher::clipPropertyChanged (juce::ValueTree& clip, const juce::Identifier& property)
{
    if (property == IDs::start || property == IDs::length || property == IDs::offset
         || property == IDs::groupId || property == IDs::showingTakes)
    {
        // Anything that moves or resizes a clip, or changes its takes or group, goes through the
        // same refresh as a scrolled view.
        mark (timeRange);
    }
    else if (property == IDs::colour || property == IDs::source)
    {
        repaintFrameNow();
    }
    else if (property == IDs::mute)
    {
        // Walks all the way up, since folders nest: for a clip on a track in folder B inside
        // folder A, both B and A are queued.
        for (auto p = clip.getParent(); p.isValid(); p = p.getParent())
            if (p.hasType (IDs::FOLDERTRACK))
                queueFolder (p);
    }
}

void StripWindow::TreeWatcher::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    childAddedOrRemoved (parent, child);
}

void StripWindow::TreeWatcher::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The parent must come from the argument, because a removed child no longer has one.
    childAddedOrRemoved (parent, child);
}

// The child's type is tested first and the branches exclude each other, so a plug-in or track
// never falls through to the later tests. Adding and removing share this, as both call for the
// same work.
void StripWindow::TreeWatcher::childAddedOrRemoved (juce::ValueTree& parent, juce::ValueTree& child)
{
    const auto& childType = child.getType();
    const auto& parentType = parent.getType();

    if (childType == IDs::FILTER || childType == IDs::RACKFILTER)
    {
        // A clip's plug-ins change nothing the window shows.
        if (isTrackType (parentType) || parentType == IDs::MASTERFILTERS)
            mark (trackList);

        // A master plug-in thus marks two kinds: the track list above and the master chain shown
        // in the transport panels.
        if (parentType == IDs::MASTERFILTERS)
            mark (masterPlugins);
    }
    else if (isTrackType (childType))
    {
        mark (trackList);
        // Invalidates the window straight away, while the rows themselves wait for the update.
        owner.repaint();
    }
    else if (parentType == IDs::TEMPOSEQUENCE || parentType == IDs::PITCHSEQUENCE)
    {
        mark (markers);
        mark (timeRange);
    }
    else if (childType == IDs::CLIP)
    {
        mark (trackList);
    }
    else if (childType == IDs::LFO || childType == IDs::LFOS)
    {
        mark (trackList);
        mark (lfos);
    }
    else if (parentType == IDs::DEVICESEX && childType == IDs::INPUTDEVICE)
    {
        mark (inputDevices);
    }
}

void StripWindow::TreeWatcher::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int newIndex)
{
    // Reordering matters among the edit's direct children and inside tracks; in any other list,
    // such as a clip's plug-ins, it is ignored.
    if (parent != editState && ! isTrackType (parent.getType()))
        return;

    mark (trackLayout);

    // The moved child already sits at newIndex. A clip moved within its track gives trackLayout
    // alone; a moved track also needs the list of rows rebuilt.
    if (isTrackType (parent.getChild (newIndex).getType()))
        mark (trackList);
}

void StripWindow::TreeWatcher::queueFolder (const juce::ValueTree& folder)
{
    // Trees compare equal when they share the same underlying node, so muting ten clips in one
    // folder queues that folder once.
    if (std::find (folderQueue.begin(), folderQueue.end(), folder) == folderQueue.end())
        folderQueue.push_back (folder);

    mark (folderLanes);
}

void StripWindow::TreeWatcher::repaintFrameNow()
{
    // Counts the repaints made through this method, not those asked of the window directly.
    ++numImmediateRepaints;
    owner.repaint();
}

//==============================================================================
void StripWindow::TreeWatcher::handleAsyncUpdate()
{
    // Holds the kinds of the latest run alone, while handledCounts keeps adding up.
    lastHandled.clear();

    // If the action for kind 4 marks kind 7, this same pass still reaches it; if it marks 2 or 4
    // again, that waits for the update the mark has posted.
    for (int i = 0; i < numKinds; ++i)
    {
        if (! pending[(size_t) i])
            continue;

        // Cleared before the action, so that a change the action makes posts a new update.
        pending[(size_t) i] = false;
        lastHandled.push_back ((Kind) i);
        ++handledCounts[(size_t) i];
        perform ((Kind) i);
    }
}

void StripWindow::TreeWatcher::perform (Kind k)
{
    auto& view = owner.getEditViewState();
    auto& stack = owner.getTrackStack();

    switch (k)
    {
        case panelsShown:
            owner.animateSidePanelArea();
            break;

        case panelsCount:
            owner.animateSidePanelSlots();
            break;

        case panelsLayout:
            // During a slide each frame sets the layout with its own proportion; jumping to 1 or 0
            // here would make the strip flicker, so the slide is left to finish.
            if (! AdvancedComponentAnimator::getInstance()->isAnimating (&owner))
                owner.updateLayout (view.sidePanelsShown.get() ? 1.0f : 0.0f);
            break;

        case trackLayout:
            stack.updateInputDisplays();
            stack.resized();
            owner.getVerticalZoom().updateFromView();
            break;

        case timeRange:         owner.visibleRangeChanged(); break;
        case markers:           owner.updateMarkerPositions(); break;
        case muteSolo:          stack.refreshMuteSoloIndicators(); break;
        case trackList:
            stack.rowsChanged();
            stack.updateCurveEditors();   // a track's current automation parameter may have changed
            break;

        case inputsVisible:
            stack.resizeAllRows();
            owner.resized();
            break;

        case filtersVisible:
            stack.animatePluginArea();
            owner.resized();
            break;

        case folderLanes:       refreshFolderLanes(); break;
        case inputDevices:      stack.updateInputDisplays(); break;

        case masterPlugins:     forEachTransportPanel ([] (TransportComponent& p) { p.rebuildMasterChain(); }); break;
        case masterVolume:      forEachTransportPanel ([] (TransportComponent& p) { p.triggerMasterVolumeRepaint(); }); break;

        // The Edit tab's own watcher slides its controls (it also follows "minimalTransportBar"
        // when they are hidden).
        case controlsVisible:
            break;

        case lfos:              refreshLFOIndicators(); break;
        // The number of kinds, not a kind; listed so that the switch names it too.
        case numKinds:          break;
    }
}

void StripWindow::TreeWatcher::forEachTransportPanel (const std::function<void (TransportComponent&)>& fn)
{
    // The transport bar is a transport panel too; a window without a tab has neither.
    if (auto* tab = owner.findParentComponentOfClass<EditTab>())
        for (auto* panel : { static_cast<TransportComponent*> (tab->getTransportBar()), tab->getTransportComponent() })
            if (panel != nullptr)
                fn (*panel);
}

void StripWindow::TreeWatcher::refreshFolderLanes()
{
    // Taken out before the work starts, so a folder queued by what follows goes into the next
    // update and doesn't change the list being walked. The clear is needed because a moved-from
    // vector's contents are unspecified.
    auto queue = std::move (folderQueue);
    folderQueue.clear();

    // Tracks are looked up afresh by their state, so a folder deleted since it was queued matches
    // nothing and no stale track pointer is used.
    for (auto& folderState : queue)
        for (auto* t : fervaline_engine::collectAllTracks (owner.getEdit()))
            if (t->state == folderState)
                owner.getTrackStack().clipPositionsChanged (t);
}

void StripWindow::TreeWatcher::refreshLFOIndicators()
{
    // The plug-in blocks that show an LFO indicator repaint from their own rows, which the
    // trackList update lays out again; no block keeps a count of its own yet.
    owner.getTrackStack().repaint();
}
