#include "MidiStrip.h"
#include "TakesButton.h"
#include "TrackItemComponentManager.h"
#include "../CompEditor.h"
#include "../TrackComponent.h"
#include "../StripWindow.h"
#include "../TrackComponentHolder.h"
#include "../TrackItemHolder.h"
#include "../sidebar/WarningComponent.h"
#include "../../ColourVariables.h"
#include "../../PredefinedGraphics.h"
#include "../../RenderingHelpers.h"
#include "../../macros/FervalineCommandManager.h"
#include "../../macros/PopupMenuUtilities.h"
#include "../../../misc/FervalineApp.h"
#include "../../midi/MidiControllerEditorPanel.h"
#include "../../midi/MidiNoteEditorPanel.h"
#include "../../midi/MidiSysexEditorPanel.h"
#include "../../midi/MidiVelocityEditorPanel.h"
#include "../../midi/MidiToolStatus.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiCompManager.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_SnapGrid.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    bool settingIsOn (const UserSetting& key)
    {
        return static_cast<bool> (GlobalFunctions::getUserSetting (key));
    }

    // The selections hold no state of their host, so every strip's can share one.
    SelectionManagerMidiHost& getMidiSelectionHost()
    {
        static SelectionManagerMidiHost host;
        return host;
    }

    // Halfway between two grid lines goes to the earlier one.
    constexpr double nearestLineAdjustment = 0.4999999999;

    // The edit commands the note menu invokes, by the hash codes of their names.
    constexpr juce::CommandID deleteCommand = (juce::CommandID) 0xb06685ab, cutCommand = 98882, copyCommand = 3059573;

    FervalineCommandManager* getCommandManager()
    {
        if (auto* app = FervalineApp::getInstance())
            if (auto* manager = app->getCommandManager())
                return manager;

        return FervalineCommandManager::getInstance();
    }
}

//==============================================================================
MidiStrip::MidiStrip (MidiClip& c, SelectionManager& sm)
    : StripComponent (c, sm), clip (&c)
{
    objectChanged();
    stepEntryDispatcher->strips.add (this);
}

MidiStrip::~MidiStrip()
{
    if (Selectable::isSelectableValid (clip))
        turnOffGuideNotes();

    if (auto* events = selectedEvents.release())
    {
        events->removeChangeListener (this);
        events->removeSelectableListener (this);
        delete events;
    }

    noteEditor = nullptr;
    velocityEditor = nullptr;
    controllerEditor = nullptr;
    sysexEditor = nullptr;
    overlapWarning = nullptr;
    compEditor = nullptr;
    takesButton = nullptr;
    listeners.clear();
    stepEntryDispatcher->strips.removeAllInstancesOf (this);
}

//==============================================================================
double MidiStrip::beatToX (double beat, bool relativeToLoop) const
{
    if (relativeToLoop && clip->isLooping())
        beat -= clip->getLoopStartBeats();

    const double span = visibleEnd - visibleStart;

    if (! (span > 0.0))
        return 0.0;

    return (clip->getTimeOfContentBeat (beat) - visibleStart) * getWidth() / span;
}

double MidiStrip::xToBeat (int x, bool relativeToLoop) const
{
    const double t = getWidth() > 0 ? visibleStart + (visibleEnd - visibleStart) * x / getWidth() : visibleStart;
    double beat = clip->timeToBeatPosition (t);

    if (relativeToLoop && clip->isLooping())
        beat += clip->getLoopStartBeats();

    return beat;
}

//==============================================================================
bool MidiStrip::shouldShowEditors() const
{
    const bool compEditorShown = compEditor != nullptr && compEditor->isVisible();
    return getHeight() >= minHeightForEditors && ! clip->isGrouped() && ! compEditorShown;
}

void MidiStrip::updateCompEditor()
{
    if (! clip->hasAnyTakes())
    {
        compEditor = nullptr;
        return;
    }

    auto* comps = isShowingTakesView() && clip->getNumTakes (true) > 0 ? clip->getCompManager() : nullptr;

    if (comps == nullptr)
    {
        if (compEditor != nullptr)
            compEditor->setVisible (false);

        return;
    }

    // A new manager (the takes were replaced and came back) needs an editor of its own.
    if (compEditor == nullptr || &compEditor->getCompManager() != comps)
    {
        compEditor = std::make_unique<CompEditor> (*this, *comps, true);
        addChildComponent (*compEditor);
    }

    compEditor->updateWarning();
    compEditor->setVisible (true);
    compEditor->setVisibleRange (xToBeat (0, false), xToBeat (getWidth(), false));
}

int MidiStrip::getTakesTop() const
{
    auto* bar = getButtons();
    return bar != nullptr && bar->isVisible() && isShownSelected() ? buttonBarHeight - 1 : 1;
}

bool MidiStrip::isShowingTakesView() const
{
    return clip->isShowingTakes() && clip->hasAnyTakes();
}

void MidiStrip::setEditorsShown (bool show)
{
    if (show == editorsShown)
        return;

    editorsShown = show;
    noteEditor = nullptr;
    velocityEditor = nullptr;
    controllerEditor = nullptr;
    sysexEditor = nullptr;

    if (show)
    {
        auto& status = MidiToolStatus::getInstance();
        auto& sm = getSelectionManager();
        noteEditor = std::make_unique<MidiNoteEditorPanel> (status, *this, sm);
        addAndMakeVisible (*noteEditor);

        // The lower panels show and hide themselves with the tool status.
        velocityEditor = std::make_unique<MidiVelocityEditorPanel> (status, *this, sm);
        addChildComponent (*velocityEditor);
        controllerEditor = std::make_unique<MidiControllerEditorPanel> (status, *this, sm);
        addChildComponent (*controllerEditor);
        sysexEditor = std::make_unique<MidiSysexEditorPanel> (status, *this, sm);
        addChildComponent (*sysexEditor);
    }

    resized();
    repaint();

    if (trackComponent != nullptr)
    {
        if (show && isMouseOver (true))
            trackComponent->showMidiPopups();
        else if (! show)
            trackComponent->closeMidiPopup();
    }
}

void MidiStrip::mouseEnter (const juce::MouseEvent& e)
{
    StripComponent::mouseEnter (e);

    // The pop-out keyboard and its toolbar come with the mouse over a strip that shows its editors.
    if (editorsShown && trackComponent != nullptr)
        trackComponent->showMidiPopups();
}

void MidiStrip::resized()
{
    StripComponent::resized();

    if (editorsShown)
        layoutEditorPanels();

    // The editor's rows are the take rows paintTakes draws.
    if (compEditor != nullptr)
    {
        const int top = getTakesTop();
        compEditor->setBounds (0, top, getWidth(), getHeight() - top);
    }

    const juce::Rectangle<int> corner (getWidth() - 18, getHeight() - 17, 14, 14);

    if (takesButton != nullptr)
    {
        takesButton->setVisible (getHeight() >= 41);
        takesButton->setBounds (corner);
        takesButton->toFront (false);
    }

    // The warning stands above the takes button when both are there.
    if (overlapWarning != nullptr)
    {
        overlapWarning->setVisible (getHeight() >= 31);
        overlapWarning->setBounds (takesButton != nullptr ? corner.translated (0, -16) : corner);
        overlapWarning->toFront (false);
    }
}

void MidiStrip::layoutEditorPanels()
{
    auto* bar = getButtons();
    const int top = bar != nullptr ? bar->getBottom() : 0;
    auto& status = MidiToolStatus::getInstance();
    double share = 1.0;

    if (auto* view = getEditViewState())
    {
        if (status.getShowVelocities())
            share = 1.0 - view->midiVelocityHeight.get();
        else if (status.getShowControllers())
            share = 1.0 - view->midiControllerHeight.get();
    }

    if (noteEditor != nullptr)
        noteEditor->setBounds (0, top, getWidth(), juce::roundToInt (getHeight() * share) - top);

    const int bottom = noteEditor != nullptr ? noteEditor->getBottom() : top;

    // One lower panel at most is visible; the switches of the tool status hide each other.
    if (velocityEditor != nullptr)
    {
        velocityEditor->setVisible (status.getShowVelocities());
        velocityEditor->setBounds (0, bottom, getWidth(), getHeight() - bottom);
    }

    if (controllerEditor != nullptr)
    {
        controllerEditor->setVisible (MidiControllerEditor::shouldBeShown (status));
        controllerEditor->setBounds (0, bottom, getWidth(), getHeight() - bottom);
    }

    if (sysexEditor != nullptr)
    {
        sysexEditor->setVisible (MidiSysexEditorPanel::shouldBeShown (status));
        sysexEditor->setBounds (0, bottom, getWidth(), getHeight() - bottom);
    }

    if (trackComponent != nullptr)
        trackComponent->updateMidiPopupPosition();
}

//==============================================================================
void MidiStrip::notifyViewChanged()
{
    listeners.call ([] (Listener& l) { l.stripViewChanged(); });
}

void MidiStrip::updatePosition (TrackItemHolder& lane)
{
    StripComponent::updatePosition (lane);
    notifyViewChanged();
    updateCompEditor();
    setEditorsShown (shouldShowEditors());
}

void MidiStrip::objectChanged()
{
    StripComponent::objectChanged();

    if (! clip->hasAnyTakes())
    {
        takesButton = nullptr;
    }
    else if (takesButton == nullptr)
    {
        takesButton = std::make_unique<TakesButton> (*this);
        addAndMakeVisible (*takesButton);
    }

    // Showing or hiding the takes (or losing them) swaps the comp editor and the editors.
    updateCompEditor();
    setEditorsShown (shouldShowEditors());
    updateOverlapWarning();
    resized();
    repaint();
}

void MidiStrip::updateOverlapWarning()
{
    if (clip->getMaxNumChannels() != 0 && clip->hasOverlappingNotes())
    {
        if (overlapWarning == nullptr)
        {
            overlapWarning = std::make_unique<WarningComponent>();
            overlapWarning->setWarningText (TRANS ("This clip has more overlapping notes than the current maximum number of channels to play. "
                                                   "Either increase the multi-channel property or set the clip to single channel mode."));
            addAndMakeVisible (*overlapWarning);
        }
    }
    else
    {
        overlapWarning = nullptr;
    }
}

void MidiStrip::selectionStatusChanged()
{
    StripComponent::selectionStatusChanged();
    resized();
}

void MidiStrip::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    StripComponent::changeListenerCallback (source);

    if (selectedEvents != nullptr && source == selectedEvents.get())
    {
        followSelectionWithNoteAutomation();
        repaint();
    }
}

void MidiStrip::selectableObjectChanged (Selectable* s)
{
    if (selectedEvents != nullptr && s == selectedEvents.get())
    {
        followSelectionWithNoteAutomation();
        repaint();
        return;
    }

    StripComponent::selectableObjectChanged (s);
}

void MidiStrip::followSelectionWithNoteAutomation()
{
    if (noteEditor == nullptr || MidiNoteEditorPanel::isAutoHidingNoteAutomation())
        return;

    const auto notes = getSelectedNotes();
    updateNoteAutomation (notes.isEmpty() ? nullptr : notes.getFirst());
}

void MidiStrip::updateNoteAutomation (MidiNote* note)
{
    if (noteEditor == nullptr)
        return;

    if (note != nullptr && getMidiClip().isShowingNoteAutomation() && getNumSelectedNotes() == 1)
        noteEditor->showNoteAutomation (note->state);
    else
        noteEditor->hideNoteAutomation();
}

void MidiStrip::selectableObjectAboutToBeDeleted (Selectable* s)
{
    // The strip owns its selection and deletes it itself.
    if (selectedEvents != nullptr && s == selectedEvents.get())
        return;

    StripComponent::selectableObjectAboutToBeDeleted (s);
}

void MidiStrip::parentHierarchyChanged()
{
    trackComponent = findParentComponentOfClass<TrackComponent>();
}

//==============================================================================
SelectedMidiEvents& MidiStrip::getSelectedEvents()
{
    if (selectedEvents == nullptr)
    {
        selectedEvents = std::make_unique<SelectedMidiEvents> (*clip, getMidiSelectionHost());
        selectedEvents->addSelectableListener (this);
        selectedEvents->addChangeListener (this);
    }

    return *selectedEvents;
}

bool MidiStrip::hasSelectedNotes() const
{
    return getNumSelectedNotes() > 0;
}

int MidiStrip::getNumSelectedNotes() const
{
    return selectedEvents != nullptr ? selectedEvents->getSelectedNotes().size() : 0;
}

juce::Array<MidiNote*> MidiStrip::getSelectedNotes() const
{
    return selectedEvents != nullptr ? selectedEvents->getSelectedNotes() : juce::Array<MidiNote*>();
}

bool MidiStrip::isNoteSelected (const MidiNote* note) const
{
    return note != nullptr && selectedEvents != nullptr && selectedEvents->isNoteSelected (note);
}

void MidiStrip::selectNote (MidiNote* note, bool addToSelection)
{
    if (note == nullptr)
        return;

    auto& events = getSelectedEvents();
    auto& notes = events.getSelectedNotes();

    if (notes.size() == 1 && notes.getFirst() == note && SelectionManager::findManagerHolding (&events) != nullptr)
        return;

    events.addSelectedEvent (note, addToSelection);
    getSelectionManager().select (&events, false);
    repaint();
}

void MidiStrip::deselectNote (MidiNote* note)
{
    if (! isNoteSelected (note))
        return;

    selectedEvents->deselectNote (note);
    repaint();
}

void MidiStrip::deleteNote (MidiNote* note, juce::UndoManager* um)
{
    if (note == nullptr)
        return;

    deselectNote (note);
    clip->getCurrentTakeList().removeNote (*note, um);
}

int MidiStrip::getSysexEventIndex (const MidiSysexEvent* event) const
{
    return clip->getCurrentTakeList().getSysexEvents().indexOf (const_cast<MidiSysexEvent*> (event));
}

MidiSysexEvent* MidiStrip::getSysexEvent (int index) const
{
    return clip->getCurrentTakeList().getSysexEvents()[index];
}

void MidiStrip::selectSysexEvent (int index, bool addToSelection)
{
    auto* event = getSysexEvent (index);

    if (event == nullptr)
        return;

    auto& events = getSelectedEvents();
    auto& sysexes = events.getSelectedSysexes();

    if (sysexes.size() == 1 && sysexes.getFirst() == event && SelectionManager::findManagerHolding (&events) != nullptr)
        return;

    events.addSelectedSysex (event, addToSelection);
    getSelectionManager().select (&events, false);
    repaint();
}

double MidiStrip::roundToSnapGrid (double beat, bool invertSnap, double adjustment, double noViewResult) const
{
    auto* view = getEditViewState();

    if (view == nullptr)
        return noViewResult;

    double t = clip->getTimeOfContentBeat (beat);

    if (view->isSnapping() != invertSnap)
        t = SnapGrid::roundTime (view->getSnapGridForZoom(), t, clip->edit.getTempoSequence(), adjustment);

    return juce::jmax (0.0, clip->timeToBeatPosition (t));
}

double MidiStrip::snapBeat (double beat, bool invertSnap) const
{
    return roundToSnapGrid (beat, invertSnap, nearestLineAdjustment, 0.0);
}

double MidiStrip::snapBeatDown (double beat, bool invertSnap) const
{
    return roundToSnapGrid (beat, invertSnap, 0.0, beat);
}

bool MidiStrip::pasteFromClipboard()
{
    auto* view = getEditViewState();
    auto* clipboard = Clipboard::getInstance();

    if (view == nullptr || clipboard == nullptr || findParentComponentOfClass<TrackItemHolder>() == nullptr)
        return false;

    const juce::XmlElement* notes = nullptr;

    for (int i = 0; i < clipboard->getNumEntries() && notes == nullptr; ++i)
        if (auto* entry = clipboard->getEntry (i); entry != nullptr && entry->getTagName().equalsIgnoreCase ("MIDINOTES"))
            notes = entry;

    if (notes == nullptr)
        return false;

    double first = 1.0e10;

    for (auto* n : notes->getChildIterator())
        first = juce::jmin (first, n->getDoubleAttribute ("b", 0.0));

    const double cursorBeat = clip->timeToBeatPosition (view->cursorPosition.get());
    const double left = xToBeat (0, true), right = xToBeat (getWidth(), true);
    const double target = left <= cursorBeat && cursorBeat < right ? cursorBeat : (left + right) * 0.5;

    // The target is snapped as a position: a snapped distance goes wrong across tempo changes
    // and clip offsets.
    const double offset = snapBeat (target, false) - first;

    auto& sm = getSelectionManager();
    auto* um = &clip->edit.getUndoManager();
    auto& list = clip->getCurrentTakeList();
    sm.deselectAll();

    for (auto* n : notes->getChildIterator())
    {
        auto state = juce::ValueTree::fromXml (*n);

        if (! state.hasType (IDs::NOTE))
            continue;

        // What comes from the clipboard is kept within the ranges the file format allows.
        for (auto* id : { &IDs::p, &IDs::v, &IDs::c })
            state.setProperty (*id, juce::jlimit (0, 127, static_cast<int> (state.getProperty (*id))), nullptr);

        MidiNote pasted (state);
        pasted.setStartAndLength (juce::jmax (0.0, pasted.getStartBeat() + offset), pasted.getLengthBeats(), nullptr);

        if (auto* added = list.addNote (pasted, um))
        {
            auto& events = getSelectedEvents();
            events.addSelectedEvent (added, true);
            sm.select (&events, false);
        }
    }

    repaint();
    return true;
}

MidiStrip* MidiStrip::findStripFor (TrackComponentHolder& holder, const MidiClip& c)
{
    if (auto* track = c.getTrack())
        for (auto* component : holder.getItemComponentManager().getComponentsForTrack (*track))
            if (auto* strip = dynamic_cast<MidiStrip*> (component); strip != nullptr && strip->clip == &c)
                return strip;

    return nullptr;
}

void MidiStrip::turnOffGuideNotes()
{
    if (trackComponent == nullptr)
        return;

    if (auto* track = dynamic_cast<AudioTrack*> (&trackComponent->getTrack()))
        track->turnOffGuideNotes (clip->getNumTakes (true) > 0 ? clip->getCurrentTakeList().getMidiChannel() : 1);
}

int MidiStrip::findLoopBoundaryAt (int x) const
{
    if (! clip->isLooping() || getWidth() <= 0)
        return -1;

    const double loopBeats = clip->getLoopLengthBeats();
    auto beatAt = [this] (int px) { return clip->timeToBeatPosition (visibleStart + (visibleEnd - visibleStart) * px / getWidth()); };
    const double a = beatAt (x - 2), b = beatAt (x + 2);
    const int k = juce::jmax (1, (int) std::ceil (a / loopBeats));

    return k * loopBeats <= b ? k : -1;
}

//==============================================================================
bool MidiStrip::LoopLengthDrag::begin (MidiStrip& strip, const juce::MouseEvent& e)
{
    boundaryIndex = strip.getWidth() <= 16 ? -1 : strip.findLoopBoundaryAt (e.x);

    if (boundaryIndex < 0)
        return false;

    // A transaction of its own, so that undoing a step never undoes what came before the press.
    strip.clip->edit.getUndoManager().beginNewTransaction();
    startTime = strip.xToItemTime (e.x);
    changeLength = ! (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown());
    return true;
}

void MidiStrip::LoopLengthDrag::drag (MidiStrip& strip, const juce::MouseEvent& e)
{
    auto* view = strip.getEditViewState();

    if (boundaryIndex < 0 || view == nullptr)
        return;

    auto& c = *strip.clip;
    const bool invert = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
    // Snapped while the view snaps and no modifier is held, or the other way round.
    const double t = view->getSnappedTime (strip.itemStart + strip.xToItemTime (e.x), invert) - strip.itemStart;

    auto& um = c.edit.getUndoManager();

    if (um.getNumActionsInCurrentTransaction() > 0)
        um.undoCurrentTransactionOnly();

    double start, length;

    if (changeLength)
    {
        length = juce::jmax ((c.getOffset() + t) / boundaryIndex, minLoopLength);
        start = c.getLoopStart();
    }
    else
    {
        length = juce::jmax (c.getLoopLength(), minLoopLength);
        start = c.getLoopStart() + startTime - t;
    }

    c.setLoopRange (juce::Range<double>::withStartAndLength (juce::jmax (start, 0.0), length));
}

void MidiStrip::LoopLengthDrag::end (MidiStrip& strip)
{
    boundaryIndex = -1;
    strip.clip->edit.startUndoTransactionTimer();
}

//==============================================================================
MidiStrip::StepEntryDispatcher::StepEntryDispatcher()
{
    MidiInputDevice::MidiKeyChangeDispatcher::getInstance().addListener (this);
}

MidiStrip::StepEntryDispatcher::~StepEntryDispatcher()
{
    MidiInputDevice::MidiKeyChangeDispatcher::getInstance().removeListener (this);
}

void MidiStrip::StepEntryDispatcher::keysPressed (AudioTrack& track, const juce::Array<int>& notes,
                                                  const juce::Array<int>& velocities)
{
    // Step entry never makes the tool status: without it, nobody asked for step entry.
    auto* status = MidiToolStatus::getInstanceWithoutCreating();

    if (status != nullptr && status->getStepEntry())
        if (auto* strip = findMidiStripForClip (&track))
            strip->stepEnterNotes (notes, velocities);
}

MidiStrip* findMidiStripForClip (const Track* track)
{
    juce::SharedResourcePointer<MidiStrip::StepEntryDispatcher> dispatcher;
    MidiStrip* latest = nullptr;

    for (int i = dispatcher->strips.size(); --i >= 0;)
    {
        auto* strip = dispatcher->strips.getUnchecked (i);

        if (track != nullptr && strip->getMidiClip().getTrack() != track)
            continue;

        if (latest == nullptr || strip->getLastPressTime() > latest->getLastPressTime())
            latest = strip;
    }

    return latest;
}

void MidiStrip::notePressTime()
{
    lastPressTime = juce::Time::getMillisecondCounterHiRes();
}

void MidiStrip::stepEnterNotes (const juce::Array<int>& notes, const juce::Array<int>& velocities)
{
    auto& status = MidiToolStatus::getInstance();

    if (! editorsShown || ! status.getStepEntry())
        return;

    auto& edit = clip->edit;
    edit.startUndoTransactionTimer();
    auto* window = findParentComponentOfClass<StripWindow>();

    if (window == nullptr || clip->getNumTakes (true) == 0)
        return;

    auto& view = window->getEditViewState();
    auto& tempo = edit.getTempoSequence();
    const double cursor = view.cursorPosition.get();

    if (cursor < clip->getStart() || cursor >= clip->getEnd())
        return;

    const double beat = tempo.timeToBeats (cursor) - clip->getContentStartBeat();
    auto& list = clip->getCurrentTakeList();

    // From the last to the first, so that the first played note ends up selected.
    for (int j = notes.size(); --j >= 0;)
    {
        const int velocity = status.getUseIncomingVelocities() ? velocities[j] : status.getVelocity();

        if (auto* added = list.addNote (notes[j], velocity, status.getColour(), &edit.getUndoManager(), beat,
                                        status.getNoteLengthBeats()))
            selectNote (added, false);
    }

    if (window->getTransport().isPlaying())
        return;

    const auto selected = getSelectedNotes();

    if (auto* first = selected.getFirst())
    {
        const double end = clip->getQuantisation().roundBeat (first->getStartBeat() + clip->getContentStartBeat())
                             + first->getLengthBeats();
        view.setCursorPosition (tempo.beatsToTime (end), false);
    }
}

void MidiStrip::insertStepRest()
{
    if (! editorsShown || ! MidiToolStatus::getInstance().getStepEntry())
        return;

    auto* window = findParentComponentOfClass<StripWindow>();

    if (window == nullptr || window->getTransport().isPlaying())
        return;

    auto& view = window->getEditViewState();
    auto& tempo = clip->edit.getTempoSequence();
    const double beat = tempo.timeToBeats (view.cursorPosition.get()) + MidiToolStatus::getInstance().getNoteLengthBeats();
    view.setCursorPosition (tempo.beatsToTime (beat), false);
}

//==============================================================================
bool MidiStrip::isWithinCursorHandOver (int x) const
{
    auto* view = getEditViewState();

    if (view == nullptr)
        return false;

    // Measured from the pixel the cursor is drawn on, so that 8 and 9 pixels mean what they look.
    return std::abs (x - timeToXInt (view->cursorPosition.get())) <= cursorHandOverDistance;
}

void MidiStrip::mouseDown (const juce::MouseEvent& e)
{
    notePressTime();
    pressHandedToLane = nullptr;

    if (loopDrag.begin (*this, e))
        return;

    // At the edit cursor the press drags the cursor, whether or not the clip is selected.
    if (auto* lane = getLane(); lane != nullptr && isWithinCursorHandOver (e.x))
    {
        pressHandedToLane = lane;
        lane->mouseDown (e.getEventRelativeTo (lane));
        return;
    }

    StripComponent::mouseDown (e);
}

void MidiStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (loopDrag.isActive())
        loopDrag.drag (*this, e);
    else if (pressHandedToLane != nullptr)
        pressHandedToLane->mouseDrag (e.getEventRelativeTo (pressHandedToLane));
    else
        StripComponent::mouseDrag (e);
}

void MidiStrip::mouseUp (const juce::MouseEvent& e)
{
    if (loopDrag.isActive())
    {
        loopDrag.end (*this);
    }
    else if (pressHandedToLane != nullptr)
    {
        auto* lane = pressHandedToLane.getComponent();
        pressHandedToLane = nullptr;
        lane->mouseUp (e.getEventRelativeTo (lane));
    }
    else if (! showNoteMenuAt (e))
    {
        StripComponent::mouseUp (e);
    }
}

void MidiStrip::mouseDoubleClick (const juce::MouseEvent&)
{
    const bool wasShort = getHeight() < 180;
    juce::Component::SafePointer<MidiStrip> safeThis (this);

    if (auto* view = getEditViewState())
        if (auto* track = clip->getTrack(); track != nullptr && findParentComponentOfClass<TrackItemHolder>() != nullptr)
            view->toggleTrackExpansion (*track);

    if (safeThis != nullptr && wasShort && isItemSelected())
        getSelectionManager().revealSelection();
}

bool MidiStrip::showNoteMenuAt (const juce::MouseEvent& e)
{
    if (! editorsShown || noteEditor == nullptr || ! e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown())
        return false;

    const auto at = noteEditor->getLocalPoint (this, e.getPosition());
    auto* note = noteEditor->findNoteAt (at.x, at.y);

    if (note == nullptr)
        return false;

    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
    const auto noteState = note->state;
    const auto menu = createNoteMenu (*note);
    juce::Component::SafePointer<MidiStrip> safeThis (this);
    const int result = showPopupMenu (menu);

    // The menu runs a modal loop, in which the strip and the note may go.
    if (safeThis != nullptr)
        performNoteMenuItem (result, noteState);

    return true;
}

juce::PopupMenu MidiStrip::createNoteMenu (const MidiNote& note)
{
    juce::PopupMenu menu;

    if (selectedEvents != nullptr)
    {
        addPopupMenuItem (menu, TRANS ("Delete selected"), deleteSelectedItem, deleteCommand, true);
        addPopupMenuItem (menu, TRANS ("Cut selected"), cutSelectedItem, cutCommand, true);
        addPopupMenuItem (menu, TRANS ("Copy selected"), copySelectedItem, copyCommand, true);

        if (isNoteSelected (&note))
            addPopupMenuItem (menu, TRANS ("Remove from selection"), removeFromSelectionItem, 0, true);
        else
            addPopupMenuItem (menu, TRANS ("Add to selection"), addToSelectionItem, 0, true);
    }

    menu.addSeparator();
    addPopupMenuItem (menu, TRANS ("Show Note Automation"), showNoteAutomationItem, 0, true, {},
                      clip->isShowingNoteAutomation());
    return menu;
}

void MidiStrip::performNoteMenuItem (int itemID, const juce::ValueTree& noteState)
{
    if (clip->getNumTakes (true) == 0)
        return;

    auto* note = clip->getCurrentTakeList().getNoteFor (noteState);

    if (note == nullptr)
        return;

    auto invoke = [] (juce::CommandID command)
    {
        if (auto* manager = getCommandManager())
            manager->invokeCommand (command);
    };

    switch (itemID)
    {
        case deleteSelectedItem:        invoke (deleteCommand); break;
        case cutSelectedItem:           invoke (cutCommand); break;
        case copySelectedItem:          invoke (copyCommand); break;
        case addToSelectionItem:        selectNote (note, true); break;
        case removeFromSelectionItem:   deselectNote (note); break;
        case showNoteAutomationItem:
            clip->setShowingNoteAutomation (! clip->isShowingNoteAutomation());
            followSelectionWithNoteAutomation();
            break;
        default:                        break;
    }
}

//==============================================================================
void MidiStrip::drawMidiSequenceNotes (juce::Colour noteColour, juce::Colour eventColour,
                                       float top, float width, float height,
                                       double startTime, double endTime,
                                       MidiClip& c, bool drawEvents, juce::Graphics& g,
                                       const MidiList& sequence, float xOffset)
{
    if (! (startTime < endTime))
        return;

    const double pixelsPerSecond = width / (endTime - startTime);
    const float rowHeight = height * 0.0078125f;
    const float bottom = top + height;
    const double clipStart = c.getStart();
    const double contentStartBeat = c.getContentStartBeat();
    auto& tempo = c.edit.getTempoSequence();
    // A pixel and a half of room on the left: what ends up to a pixel left of the area is drawn.
    const double startBeat = tempo.timeToBeats (clipStart + startTime - 1.5 / pixelsPerSecond);
    const double endBeat = tempo.timeToBeats (clipStart + endTime);
    const auto quantisation = c.getQuantisation();
    const double timeOrigin = clipStart + startTime;

    auto quantisedBeat = [&] (double b)     { return quantisation.roundBeat (b + contentStartBeat); };
    auto beatToX = [&] (double editBeat)    { return (float) ((tempo.beatsToTime (editBeat) - timeOrigin) * pixelsPerSecond); };

    juce::RectangleList<float> rects;

    if (drawEvents)
    {
        if (height > 0.0f)
            for (auto* e : sequence.getSysexEvents())
                rects.addWithoutMerging ({ (float) ((e->getPlaybackTime (c) - timeOrigin) * pixelsPerSecond) + xOffset, top, 1.0f, (float) height });

        for (auto* e : sequence.getControllerEvents())
        {
            const double qb = quantisedBeat (e->getBeatPosition());

            if (qb < startBeat)
                continue;

            if (qb > endBeat)
                break;

            const float x = beatToX (qb);

            if (x < -1.0f || x >= width + 1.0f)
                continue;

            const float y = (float) (127 - (e->getControllerValue() >> 7)) * rowHeight + top;

            if (bottom - y > 0.0f)
                rects.addWithoutMerging ({ x + xOffset, y, 1.0f, bottom - y });
        }

        if (! rects.isEmpty())
        {
            g.setColour (eventColour);
            g.fillRectList (rects);
            rects.clear();
        }
    }

    for (auto* n : sequence.getNotes())
    {
        const double qs = quantisedBeat (n->getStartBeat());

        // Quantising keeps the order of the sorted list, so nothing later can start in range.
        if (qs > endBeat)
            break;

        const double qe = qs + n->getLengthBeats();

        if (qe < startBeat)
            continue;

        const float xs = beatToX (qs), xe = beatToX (qe);

        if (xe < -1.0f || xs >= width)
            continue;

        const float y = (float) (127 - n->getNoteNumber()) * rowHeight + top - 1.0f;
        rects.addWithoutMerging ({ xs + xOffset, y, juce::jmax (xe - xs, 2.0f), 2.0f });
    }

    if (! rects.isEmpty())
    {
        g.setColour (noteColour);
        g.fillRectList (rects);
    }
}

void MidiStrip::drawSequenceInParts (juce::Graphics& g, const MidiList& sequence)
{
    juce::RectangleList<int> covered, visible;
    getVisibleAndCoveredAreas (covered, visible);

    const bool muted = clip->isMuted();
    const bool drawEvents = getWidth() >= minWidthForEvents && settingIsOn (SettingKeys::midiCCVisible);
    const auto clipBounds = g.getClipBounds();
    const float contentHeight = (float) (getHeight() - 1 - thumbnailTop);

    auto drawParts = [&] (const juce::RectangleList<int>& parts, juce::Colour noteColour, juce::Colour eventColour)
    {
        for (auto& r : parts)
        {
            const int x0 = juce::jmax (r.getX(), clipBounds.getX());
            const int x1 = juce::jmin (r.getRight(), clipBounds.getRight());

            if (x1 <= x0)
                continue;

            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (x0, 0, x1 - x0, getHeight());
            drawMidiSequenceNotes (noteColour, eventColour, (float) thumbnailTop, (float) (x1 - x0), contentHeight,
                                   xToItemTime (x0), xToItemTime (x1), *clip, drawEvents, g, sequence, (float) x0);
        }
    };

    drawParts (visible, muted ? midiGrey : laneText, muted ? midiGrey : laneTextHalf);
    drawParts (covered, muted ? midiGrey : laneTextContrast, muted ? midiGrey : laneTextQuarter);
}

void MidiStrip::paint (juce::Graphics& g)
{
    TrackItemComponent::paint (g);

    const int width = getWidth(), height = getHeight();

    if (height > 10 && width > 32)
    {
        if (isShowingTakesView())
        {
            paintTakes (g);
        }
        else if (settingIsOn (SettingKeys::waveformsVisible) && ! editorsShown)
        {
            // A clip without a take has nothing to draw.
            if (height - 1 > thumbnailTop && clip->getNumTakes (true) > 0)
                drawSequenceInParts (g, clip->getSequenceLooped());

            if (clip->isLooping())
            {
                auto area = g.getClipBounds();
                paintBeatLoopBoundaries (g, *clip, area.getX(), area.getRight());
            }
        }

        shadeOutsideSource (-clip->getOffset(), 1.0e10, g);
    }

    if (! editorsShown || ! isShownSelected())
    {
        auto name = clip->getName();

        if (clip->hasAnyTakes())
            name << " [" << TRANS ("take") << " " << (clip->getCurrentTake() + 1) << "]";

        if (! clip->isGrouped() && settingIsOn (SettingKeys::clipNamesVisible) && height > buttonBarHeight)
        {
            juce::Path icon;

            if (clip->isLinked())
                icon = PredefinedGraphics::getInstance().linkShape;

            getLabel().paint (g, *this, name, true, icon.isEmpty() ? nullptr : &icon,
                              quantiseToPaletteColour (clip->getColour()));
        }
    }
}

void MidiStrip::paintTakes (juce::Graphics& g)
{
    auto* comps = clip->getNumTakes (true) > 0 ? clip->getCompManager() : nullptr;

    if (comps == nullptr)
        return;

    const bool muted = clip->isMuted();
    const auto noteColour = muted ? midiGrey : laneText;
    const auto eventColour = muted ? midiGrey : laneTextHalf;
    const bool drawEvents = getWidth() >= minWidthForEvents && settingIsOn (SettingKeys::midiCCVisible);
    const int numTakes = comps->findIndexOfFirstComp();

    const int top = getTakesTop();
    const auto clipBounds = g.getClipBounds();
    const int x0 = juce::jmax (0, clipBounds.getX());
    const int x1 = juce::jmin (getWidth(), clipBounds.getRight());

    if (x1 <= x0)
        return;

    const float rowHeight = (float) (getHeight() - top) / (float) (numTakes + 1);
    const double t0 = xToItemTime (x0), t1 = xToItemTime (x1);

    auto drawRow = [&] (const MidiList& sequence, float y)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (juce::Rectangle<float> ((float) x0, y, (float) (x1 - x0), rowHeight).getSmallestIntegerContainer());
        drawMidiSequenceNotes (noteColour, eventColour, y, (float) (x1 - x0), rowHeight, t0, t1, *clip, drawEvents, g,
                               sequence, (float) x0);
    };

    // Row 0 is what plays (the current take or comp); the plain takes follow in their order.
    drawRow (clip->getSequenceLooped(), (float) top);
    juce::RectangleList<float> separators;

    for (int k = 1; k <= numTakes; ++k)
    {
        const float y = (float) (juce::roundToInt ((float) k * rowHeight) + top);

        if (auto* take = comps->getLoopedTake (k - 1))
            drawRow (*take, y);

        separators.addWithoutMerging ({ (float) x0, y + rowHeight - 1.0f, (float) (x1 - x0), 1.0f });
    }

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.fillRectList (separators);

    if (clip->isLooping())
        paintBeatLoopBoundaries (g, *clip, x0, x1);
}

void MidiStrip::paintContentsInArea (juce::Graphics& g, int x, int y, int, int height)
{
    if (clip->getNumTakes (true) == 0)
        return;

    const bool muted = clip->isMuted();
    const auto clipBounds = g.getClipBounds();
    const int x0 = juce::jmax (clipBounds.getX(), getX());
    const int x1 = juce::jmin (getX() + getWidth(), clipBounds.getRight());

    if (x1 <= x0)
        return;

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (x0, 0, x1 - x0, height);
    drawMidiSequenceNotes (muted ? midiGrey : laneText, muted ? midiGrey : laneTextHalf, (float) y, (float) (x1 - x0),
                           (float) height, xToItemTime (x0 - x), xToItemTime (x1 - x), *clip, getWidth() > 64, g,
                           clip->getSequenceLooped(), (float) x0);
}

//==============================================================================
void MidiStrip::mouseMove (const juce::MouseEvent& e)
{
    const bool over = getWidth() > 16 && findLoopBoundaryAt (e.x) >= 0;

    if (over != overLoopBoundary)
    {
        overLoopBoundary = over;
        updateMouseCursor();
    }
}

juce::MouseCursor MidiStrip::getMouseCursor()
{
    if (juce::ModifierKeys::getCurrentModifiers().isAltDown())
        return juce::MouseCursor::CrosshairCursor;

    if (overLoopBoundary)
        return juce::MouseCursor::LeftRightResizeCursor;

    return StripComponent::getMouseCursor();
}

juce::String MidiStrip::getTooltip()
{
    if (overLoopBoundary)
        return TRANS ("Drag here to change the loop length (hold down ctrl to slip the loop contents)") + "$loopline";

    return StripComponent::getTooltip();
}
