/*
 * Connects the general curve editor to the automation curve of one parameter. updateFromModel()
 * picks the parameter, copies its value range and listens to it and to its curve's state, so that
 * later changes repaint the lane. The point methods go through getCurve(), which gives null once
 * the parameter is gone or no longer valid, and they then return neutral values. The corner
 * buttons exist only with a track and stay reachable even while no parameter is shown.
 */
#include "AutomationCurveEditor.h"
#include "AutomationCurveEditorPoint.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const juce::String helpId ("$automationcurve");
}

//==============================================================================
AutomationCurveEditor::AutomationCurveEditor (EditViewState& v, Track* t, SelectionManager& sm)
    : CurveEditor (v, sm), track (t)
{
    // Without a track the button pointers stay null, which is why resized(), hitTest() and
    // getLabelRightEdge() test them.
    if (track == nullptr)
        return;

    automationButton = std::make_unique<AutomationButton> (track, &sm);
    automationTrackButton = std::make_unique<AutomationTrackButton> (track);
    addAndMakeVisible (*automationButton);
    addAndMakeVisible (*automationTrackButton);

    if (dynamic_cast<AutomationTrack*> (track) != nullptr)
    {
        removeButton = std::make_unique<RemoveAutomationTrackButton> (track);
        addAndMakeVisible (*removeButton);
    }
}

AutomationCurveEditor::~AutomationCurveEditor()
{
    // The parameter is reference counted and can outlive this editor, so the listeners must go
    // before the editor does.
    stopFollowingParameter();
}

// The position in the list is the wave number, for example 4 for Square, so the order must not
// change.
juce::StringArray AutomationCurveEditor::getLFOShapeNames()
{
    return { TRANS ("Sine"), TRANS ("Triangle"), TRANS ("Saw Up"), TRANS ("Saw Down"), TRANS ("Square"),
             TRANS ("4 Steps Up"), TRANS ("4 Steps Down"), TRANS ("8 Steps Up"), TRANS ("8 Steps Down") };
}

juce::Colour AutomationCurveEditor::getAutomationColour()
{
    // Only the colour channels are divided, so a green of 0.7 becomes 0.5 while the opacity stays
    // the same.
    if (getPerceivedBrightness (containerBackground) > 0.6f)
        return juce::Colour::fromFloatRGBA (green.getFloatRed() / 1.4f, green.getFloatGreen() / 1.4f,
                                            green.getFloatBlue() / 1.4f, green.getFloatAlpha());

    return green;
}

//==============================================================================
bool AutomationCurveEditor::hasParameter() const
{
    // Holding a reference keeps the object alive but not necessarily valid as a selectable, so
    // both are tested.
    return parameter != nullptr && Selectable::isSelectableValid (parameter.get());
}

AutomationCurve* AutomationCurveEditor::getCurve() const
{
    return hasParameter() ? &parameter->getCurve() : nullptr;
}

AutomatableParameter* AutomationCurveEditor::getParameterToShow()
{
    return track != nullptr ? track->getCurrentAutomationParameter() : nullptr;
}

void AutomationCurveEditor::stopFollowingParameter()
{
    // Listeners belong to this ValueTree object, not to the data it shares, so the removal must
    // use the same member that was registered. Removing first also means that clearing the tree
    // below sends no redirect callback to this editor.
    curveState.removeListener (this);
    curveState = {};

    if (parameter != nullptr)
        parameter->removeListener (this);
}

void AutomationCurveEditor::updateFromModel()
{
    auto* p = getParameterToShow();

    if (! Selectable::isSelectableValid (p))
        p = nullptr;

    // An unchanged parameter ends here, which keeps repeated calls cheap and avoids needless
    // repaints and change marks on the track.
    if (p == parameter.get())
        return;

    // Must run while `parameter` still holds the old one, or the old parameter would keep this
    // editor as a listener.
    stopFollowingParameter();
    parameter = p;

    if (p != nullptr)
    {
        const auto range = p->valueRange;
        valueMin = range.getStart();
        valueRange = range.getLength();
        curveSelected = selectionManager.isSelected (p);
        defaultCurve = p->isDiscrete() ? 1.0f : 0.0f;
        curveState = p->getCurve().state;
        curveState.addListener (this);
        p->addListener (this);
    }

    // Also reached when the lane has lost its parameter, so the track is marked for that change
    // too.
    if (track != nullptr)
        track->markChanged();

    repaint();
    updateLineThickness();
}

//==============================================================================
float AutomationCurveEditor::getValueAt (double t)
{
    auto* c = getCurve();
    return c != nullptr ? c->getValueAt (t) : valueMin;
}

double AutomationCurveEditor::getPointTime (int i)
{
    auto* c = getCurve();
    return c != nullptr ? c->getPointTime (i) : 0.0;
}

float AutomationCurveEditor::getPointValue (int i)
{
    auto* c = getCurve();
    return c != nullptr ? c->getPointValue (i) : valueMin;
}

float AutomationCurveEditor::getPointCurve (int i)
{
    auto* c = getCurve();
    return c != nullptr ? c->getPointCurve (i) : 0.0f;
}

void AutomationCurveEditor::removePoint (int i)
{
    if (auto* c = getCurve())
        c->removePoint (i);
}

int AutomationCurveEditor::addPoint (double t, float v, float curve)
{
    auto* c = getCurve();
    return c != nullptr ? c->addPoint (t, v, curve) : -1;
}

int AutomationCurveEditor::getNumPoints()
{
    auto* c = getCurve();
    return c != nullptr ? c->getNumPoints() : 0;
}

CurveEditor::CurvePoint AutomationCurveEditor::getBezierPoint (int i)
{
    auto* c = getCurve();

    // A bend lies between point i and the next, so the last point has none and stands for itself:
    // with 3 points, index 1 has a handle position and index 2 does not.
    if (c == nullptr || i + 1 >= c->getNumPoints())
        return { getPointTime (i), getPointValue (i) };

    auto p = c->getCurveHandlePosition (i);
    return { p.time, p.value };
}

CurveEditor::CurvePoint AutomationCurveEditor::getBezierHandle (int i)
{
    if (i + 1 >= getNumPoints())
        return { getPointTime (i), getPointValue (i) };

    auto s = getSegment (i);
    // The stored curve is doubled and held within -1 to 1: 0.3 gives 0.6, while 0.8 would give 1.6
    // and is cut to 1.
    return bezierHandleFor (s, juce::jlimit (-1.0f, 1.0f, 2.0f * s.curve));
}

void AutomationCurveEditor::getBezierEnds (int i, double& startTime, float& startValue, double& endTime, float& endValue)
{
    // The last point starts no segment, so both ends of its bend fall on the point itself.
    if (i + 1 >= getNumPoints())
    {
        startTime = endTime = getPointTime (i);
        startValue = endValue = getPointValue (i);
        return;
    }

    bezierEndsFor (getSegment (i), startTime, startValue, endTime, endValue);
}

int AutomationCurveEditor::nextIndexAfter (double t)
{
    auto* c = getCurve();
    return c != nullptr ? c->nextIndexAfter (t) : 0;
}

int AutomationCurveEditor::movePoint (int i, double t, float v, bool removeIntervening)
{
    auto* c = getCurve();
    // The curve takes the removal flag second, before time and value. Without a curve the index
    // comes back unchanged.
    return c != nullptr ? c->movePoint (i, removeIntervening, t, v) : i;
}

void AutomationCurveEditor::setValueWithoutPoints (float v)
{
    if (hasParameter())
        parameter->applyNewValue (v, false);
}

CurveEditorPoint* AutomationCurveEditor::createPoint (int i)
{
    return new AutomationCurveEditorPoint (i, this);
}

void AutomationCurveEditor::setPointCurve (int i, float curve)
{
    if (auto* c = getCurve())
        c->setPointCurve (i, curve);
}

juce::String AutomationCurveEditor::getCurveName()
{
    return hasParameter() ? parameter->getFullPathName() : juce::String();
}

// In a lane 100 pixels wide the label ends at 73 when there is a "-" button, and otherwise at 87,
// with or without the "A" button.
int AutomationCurveEditor::getLabelRightEdge()
{
    if (removeButton != nullptr)
        return removeButton->getX();

    return automationButton != nullptr ? automationButton->getX() : getWidth() - 13;
}

void AutomationCurveEditor::resized()
{
    const int w = getWidth();

    if (automationButton != nullptr)
        automationButton->setBounds (w - 13, 2, 12, 12);

    if (automationTrackButton != nullptr)
        automationTrackButton->setBounds (w - 13, 16, 12, 12);

    if (removeButton != nullptr)
        removeButton->setBounds (w - 27, 2, 12, 12);
}

Selectable* AutomationCurveEditor::getCurveSelectable()
{
    return hasParameter() ? parameter.get() : nullptr;
}

//==============================================================================
juce::Colour AutomationCurveEditor::getLineColour()             { return glow.withAlpha (0.8f); }
juce::Colour AutomationCurveEditor::getSelectedLineColour()     { return red; }
juce::Colour AutomationCurveEditor::getCurrentLineColour()      { return curveSelected ? red : getLineColour(); }
juce::Colour AutomationCurveEditor::getPointFillColour()        { return automationPointBackground; }
juce::Colour AutomationCurveEditor::getLabelBackgroundColour()  { return automationPointBackground.withAlpha (0.9f); }
juce::Colour AutomationCurveEditor::getPointOutlineColour()     { return automationPointOutline; }

void AutomationCurveEditor::paint (juce::Graphics& g)
{
    if (hasParameter())
        CurveEditor::paint (g);
}

bool AutomationCurveEditor::hitTest (int x, int y)
{
    // While a point is under the mouse each position counts as a hit, whatever the curve test
    // would say.
    if (pointUnderMouse >= 0)
        return true;

    // JUCE asks the parent before its children, so a false here would make the buttons
    // unreachable, above all in a lane without a parameter, where the "A" button is a way to
    // choose one.
    for (juce::Component* button : { (juce::Component*) automationButton.get(), (juce::Component*) automationTrackButton.get(),
                                     (juce::Component*) removeButton.get() })
        if (button != nullptr && button->getBounds().contains (x, y))
            return true;

    return hasParameter() && CurveEditor::hitTest (x, y);
}

juce::String AutomationCurveEditor::getTooltip()
{
    if (pointUnderMouse >= 0)
        return TRANS ("Click and drag to move this point; ctrl-shift-drag to move all points; double-click to delete") + helpId;

    if (curveUnderMouse >= 0)
        return TRANS ("Click and drag to curve this line");

    return TRANS ("Click and drag (or double-click) to create a new point") + helpId;
}

void AutomationCurveEditor::showBubbleForPointUnderMouse()
{
    if (! hasParameter())
        return;

    const auto placement = juce::BubbleComponent::above | juce::BubbleComponent::below;
    auto squareAt = [this] (double t, float v)
    {
        return juce::Rectangle<int> (11, 11).withCentre ({ timeToX (t), (int) valueToY (v) });
    };

    // The upper bound matters because points can be removed after the index was stored, and an
    // index past the end has nothing to describe.
    if (pointUnderMouse >= 0 && pointUnderMouse < getNumPoints())
    {
        const auto t = getPointTime (pointUnderMouse);
        const auto v = getPointValue (pointUnderMouse);
        auto text = TRANS ("Time") + " = " + getTimeText (edit->getTimecodeFormat(), edit->getTempoSequence(), false, t)
                      + "\n" + TRANS ("Value") + " = " + parameter->valueToString (v);
        const auto label = parameter->getLabelForValue (v);

        if (label.isNotEmpty())
            text << " (" << label << ")";

        ApplicationServices::get().showBubbleMessageAt (text, this, squareAt (t, v), placement);
    }
    else if (curveUnderMouse >= 0 && curveUnderMouse < getNumPoints())
    {
        // The bubble points at the bend's handle position, not at the point that starts the
        // segment, and shows three decimals, so 0.25 reads as 0.250.
        const auto p = getBezierPoint (curveUnderMouse);
        const auto text = TRANS ("Curvature") + " = " + juce::String (getPointCurve (curveUnderMouse), 3);
        ApplicationServices::get().showBubbleMessageAt (text, this, squareAt (p.time, p.value), placement);
    }
}

void AutomationCurveEditor::hideBubble()
{
    ApplicationServices::get().showBubbleMessageAt ({}, this, {}, 0);
}
