#include "MidiControllerEditor.h"
#include "../ColourVariables.h"
#include "../edit/trackitems/MidiStrip.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_SnapGrid.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // The shortest range a drag step writes or erases: one tick.
    constexpr double minimumRangeBeats = 1.0 / 960.0;

    // A line is drawn once the pointer has left the press by more than this.
    constexpr int lineStartDistance = 4;
}

MidiControllerEditor::MidiControllerEditor (MidiToolStatus& status, MidiStrip& s, SelectionManager& sm)
    : MidiEditorWindowBase (status, s, sm),
      MouseHoverDetector (hoverTimeMs)
{
    status.addListener (this);
    setVisible (shouldBeShown (status));
    setHoverComponent (this);
}

MidiControllerEditor::~MidiControllerEditor()
{
    getToolStatus().removeListener (this);
    setHoverComponent (nullptr);
}

bool MidiControllerEditor::shouldBeShown (const MidiToolStatus& status)
{
    return status.getShowControllers() && status.getControllerType() != MidiToolStatus::sysexType;
}

juce::Colour MidiControllerEditor::getBackgroundColour()
{
    return dark.withAlpha (0.2f);
}

void MidiControllerEditor::setHeightProportion (float p)
{
    if (auto* view = getStrip().getEditViewState(); view != nullptr && view->midiControllerHeight.get() != p)
        view->midiControllerHeight = p;

    getStrip().layoutEditorPanels();
}

void MidiControllerEditor::clearDragState()
{
    lineRect = {};
    lineStartBeat = 0.0;
    lineStartX = -1;
    lineActive = lineDragStarted = changed = false;
}

//==============================================================================
double MidiControllerEditor::beatAt (int px) const
{
    return getStrip().xToBeat (px + getX(), true);
}

bool MidiControllerEditor::isShownType (int type, int metadata) const
{
    auto& status = getToolStatus();

    if (type != status.getControllerType())
        return false;

    // Aftertouch is drawn for one note at a time.
    return type != MidiToolStatus::aftertouchType || metadata == status.getAftertouchNote();
}

void MidiControllerEditor::getDragBeatRange (bool ctrl, double& b1, double& b2) const
{
    b1 = beatAt (lastX);
    b2 = beatAt (x);

    if (b2 < b1)
        std::swap (b1, b2);

    b1 = getStrip().snapBeatDown (b1, ctrl);
    b2 = getStrip().snapBeat (b2, ctrl);

    if (b2 - b1 < minimumRangeBeats)
        b2 = b1 + minimumRangeBeats;
}

void MidiControllerEditor::addControllerEventAt (double beat, MidiList& list)
{
    auto& status = getToolStatus();
    const int type = status.getControllerType();
    const int metadata = type == MidiToolStatus::programChangeType ? status.getProgramChangeBank()
                       : type == MidiToolStatus::aftertouchType    ? status.getAftertouchNote()
                                                                   : 0;

    list.addControllerEvent (type, yToControllerValue (y, getHeight()), metadata, getUndoManager(), beat);
}

void MidiControllerEditor::showValueBubble (int px)
{
    auto* list = getMidiList();
    auto* event = list != nullptr ? list->getControllerEventAt (beatAt (px), getToolStatus().getControllerType()) : nullptr;

    if (event == nullptr)
    {
        clearBubble();
        return;
    }

    GlobalFunctions::showBubbleMessageAt (event->getLevelDescription (&getStrip().getMidiClip()), this,
                                          { px, getHeight() / 2, 1, 1 }, 0);
}

void MidiControllerEditor::clearBubble()
{
    GlobalFunctions::showBubbleMessageAt ({}, this, {}, 0);
}

void MidiControllerEditor::endGesture()
{
    if (! changed)
        return;

    auto& clip = getStrip().getMidiClip();
    clip.markChanged();
    clip.edit.requestGraphRebuild();
    changed = false;
}

//==============================================================================
void MidiControllerEditor::mouseDragSelect (const juce::MouseEvent& e)
{
    auto* list = getMidiList();

    if (list == nullptr)
        return;

    changed = true;
    list->setControllerValueAt (getToolStatus().getControllerType(), yToControllerValue (e.y, getHeight()),
                                getUndoManager(), beatAt (e.x));
    repaint();
    showValueBubble (e.x);
}

void MidiControllerEditor::mouseUpSelect (const juce::MouseEvent&)
{
    clearBubble();
    endGesture();
}

void MidiControllerEditor::mouseDragPencil (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown())
    {
        mouseDragSelect (e);
        return;
    }

    auto* list = getMidiList();

    if (list == nullptr)
        return;

    changed = true;
    double b1, b2;
    getDragBeatRange (e.mods.isCtrlDown(), b1, b2);
    list->removeControllersBetween (getToolStatus().getControllerType(), getUndoManager(), b1, b2);
    addControllerEventAt (b1, *list);
    repaint();
    showValueBubble (e.x);
}

void MidiControllerEditor::mouseUpPencil (const juce::MouseEvent&)
{
    clearBubble();
    endGesture();
}

void MidiControllerEditor::mouseDragEraser (const juce::MouseEvent& e)
{
    auto* list = getMidiList();

    if (list == nullptr)
        return;

    changed = true;
    double b1, b2;
    getDragBeatRange (e.mods.isCtrlDown(), b1, b2);
    list->removeControllersBetween (getToolStatus().getControllerType(), getUndoManager(), b1, b2);
    repaint();
}

void MidiControllerEditor::mouseDownLine (const juce::MouseEvent& e)
{
    lineActive = true;
    lineStartX = e.x;
    lineStartBeat = beatAt (e.x);
    repaint();
}

void MidiControllerEditor::mouseDragLine (const juce::MouseEvent& e)
{
    if (! lineActive)
        return;

    if (! lineDragStarted && std::abs (e.x - lineStartX) <= lineStartDistance && std::abs (e.getDistanceFromDragStartY()) <= lineStartDistance)
        return;

    lineDragStarted = true;
    auto area = [] (juce::Line<int> l) { return juce::Rectangle<int> (l.getStart(), l.getEnd()).expanded (3); };
    repaint (area (lineRect));
    const int startX = getStrip().beatToXInt (lineStartBeat, true) - getX();
    lineRect = { startX, e.getMouseDownY(), e.x, e.y };
    repaint (area (lineRect));
}

void MidiControllerEditor::mouseUpLine (const juce::MouseEvent& e)
{
    auto* list = getMidiList();

    if (! lineDragStarted || list == nullptr)
        return;

    const int type = getToolStatus().getControllerType();
    double b1 = juce::jmax (0.0, lineStartBeat);
    double b2 = juce::jmax (0.001, beatAt (e.x));
    int startValue = yToControllerValue (e.getMouseDownY(), getHeight());
    int endValue = yToControllerValue (e.y, getHeight());

    if (b2 < b1)
    {
        std::swap (b1, b2);
        std::swap (startValue, endValue);
    }

    auto* um = getUndoManager();
    list->removeControllersBetween (type, um, b1, b2);

    // One event a grid step while the view snaps, else one a pixel.
    double step = 0.0;
    auto& clip = getStrip().getMidiClip();
    auto& tempo = clip.edit.getTempoSequence();
    const double t1 = clip.getTimeOfContentBeat (b1 - (clip.isLooping() ? clip.getLoopStartBeats() : 0.0));

    if (auto* view = getStrip().getEditViewState(); view != nullptr && view->isSnapping())
    {
        if (auto* setting = tempo.getTempoAt (t1))
        {
            const double interval = SnapGrid::getApproxIntervalTime (view->getSnapGridForZoom(), *setting);
            step = tempo.timeToBeats (t1 + interval) - tempo.timeToBeats (t1);
        }
    }

    if (! (step > 0.0))
        step = (b2 - b1) / juce::jmax (1, std::abs (e.x - lineStartX));

    list->insertControllerRamp (type, startValue, endValue, b1, b2, step, um);

    lineActive = lineDragStarted = false;
    lineRect = {};
    repaint();
    changed = true;
    endGesture();
}

//==============================================================================
juce::String MidiControllerEditor::getCaption() const
{
    auto& status = getToolStatus();
    const int type = status.getControllerType();
    const auto name = MidiControllerEvent::getControllerTypeName (type);
    auto* track = dynamic_cast<AudioTrack*> (getStrip().getMidiClip().getTrack());

    if (juce::isPositiveAndBelow (type, 128))
        return juce::String (type) + " - " + name;

    if (type == MidiToolStatus::programChangeType && track != nullptr)
        return name + " (" + track->getNameForMidiProgram (status.getProgramChangeBank(), 0) + ")";

    if (type == MidiToolStatus::aftertouchType)
    {
        const int override = const_cast<MidiControllerEditor*> (this)->getAftertouchNoteOverride();
        const int note = override >= 0 ? override : status.getAftertouchNote();
        const auto noteName = track != nullptr ? track->getNameForMidiNote (note, 1)
                                               : juce::MidiMessage::getMidiNoteName (note, true, true, 3);
        return name + " (" + noteName + ")";
    }

    return name;
}

void MidiControllerEditor::paintSteppedLine (juce::Graphics& g, const MidiList& list)
{
    const auto visible = g.getClipBounds();
    const int h = getHeight();
    const float offsetX = (float) getX();
    auto& strip = getStrip();
    juce::RectangleList<float> rects;
    bool hasPrevious = false;
    float previousX = 0.0f, previousY = 0.0f;

    for (auto* e : list.getControllerEvents())
    {
        if (! isShownType (e->getType(), e->getMetadata()))
            continue;

        const float ex = strip.beatToXFloat (e->getBeatPosition(), false) - offsetX;

        if (ex > (float) visible.getRight())
            break;

        const float ey = (float) controllerValueToY (e->getControllerValue(), h);

        if (hasPrevious && ex >= (float) visible.getX() - 1.0f)
        {
            if (ex - previousX + 1.0f > 0.0f)
                rects.addWithoutMerging ({ previousX, previousY, ex - previousX + 1.0f, 1.0f });

            if (ey != previousY)
                rects.addWithoutMerging ({ ex, juce::jmin (ey, previousY), 1.0f, std::abs (ey - previousY) });
        }

        hasPrevious = true;
        previousX = ex;
        previousY = ey;
    }

    if (hasPrevious)
        rects.addWithoutMerging ({ previousX, previousY, (float) getWidth() - previousX + 1.0f, 1.0f });

    g.setColour (laneTextSoft);
    g.fillRectList (rects);
}

void MidiControllerEditor::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());
    g.setColour (dark);
    g.fillRect (0, 0, getWidth(), 1);

    auto& clip = getStrip().getMidiClip();

    if (clip.getNumTakes (true) > 0)
        paintSteppedLine (g, clip.getSequenceLooped());

    drawPanelLabel (g, getCaption());

    if (lineActive && lineDragStarted)
    {
        g.setColour (laneTextSoft.withMultipliedAlpha (0.7f));
        g.drawLine (lineRect.toFloat(), 3.0f);
    }

    MidiEditorWindowBase::paint (g);
}
