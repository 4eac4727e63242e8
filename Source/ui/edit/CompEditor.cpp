#include "CompEditor.h"
#include "sidebar/WarningComponent.h"
#include "trackitems/TrackItemComponent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    int sectionTake (const juce::ValueTree& section)    { return section.getProperty (IDs::takeIndex, -1); }
}

//==============================================================================
CompEditor::CompEditor (TrackItemComponent& o, CompManager& manager, bool midi)
    : owner (o), compManager (&manager), isMidi (midi)
{
    setRepaintsOnMouseActivity (true);
}

CompEditor::~CompEditor()
{
    warningSign = nullptr;
    compManager = nullptr;
}

void CompEditor::setVisibleRange (double start, double end)
{
    if (start == viewStart && end == viewEnd)
        return;

    viewStart = start;
    viewEnd = end;
    resized();
    repaint();
}

void CompEditor::updateWarning()
{
    const auto text = compManager->getWarning();

    if (text.isEmpty())
    {
        warningSign = nullptr;
    }
    else
    {
        if (warningSign == nullptr)
        {
            warningSign = std::make_unique<WarningComponent>();
            addAndMakeVisible (*warningSign);
        }

        warningSign->setWarningText (text);
    }

    resized();
}

void CompEditor::resized()
{
    secondsPerPixel = getWidth() > 0 ? (viewEnd - viewStart) / getWidth() : 1.0;

    if (warningSign != nullptr)
        warningSign->setBounds (1, getHeight() - 30, 14, 14);
}

//==============================================================================
double CompEditor::xToTime (int x) const
{
    if (! isMidi)
        return viewStart + x * secondsPerPixel;

    const auto start = owner.getVisibleStartTime(), end = owner.getVisibleEndTime();
    const auto width = owner.getWidth();
    const auto t = width > 0 ? start + (end - start) * x / width : start;
    auto& clip = compManager->getClip();
    return clip.edit.getTempoSequence().timeToBeats (t) - clip.getContentStartBeat();
}

int CompEditor::timeToX (double t) const
{
    if (! isMidi)
        return secondsPerPixel != 0.0 ? juce::roundToInt ((t - viewStart) / secondsPerPixel) : 0;

    const auto start = owner.getVisibleStartTime(), end = owner.getVisibleEndTime();

    if (! (end > start))
        return 0;

    return juce::roundToInt ((compManager->getClip().getTimeOfContentBeat (t) - start) * owner.getWidth() / (end - start));
}

int CompEditor::getNumPlainTakes() const
{
    return compManager->findIndexOfFirstComp();
}

int CompEditor::rowForY (int y) const
{
    const int rows = getNumPlainTakes() + 1;

    // Without takes or without height there is only the comp's row.
    if (rows <= 1 || getHeight() <= 0)
        return -1;

    // A row is at least a pixel, so that a tiny editor never divides by zero.
    const int row = y / juce::jmax (1, juce::jmax (getHeight() + 1, 1) / rows) - 1;

    // The last pixel of a short editor would otherwise name a take that is not there.
    return juce::jlimit (-1, rows - 2, row);
}

juce::Range<int> CompEditor::getRowSpan (int row) const
{
    const double rowHeight = getHeight() / (double) (getNumPlainTakes() + 1);
    const int top = juce::roundToInt ((row + 1) * rowHeight);
    return { top, juce::jmax (top, juce::roundToInt ((row + 2) * rowHeight)) };
}

bool CompEditor::hasUsableView() const
{
    if (getWidth() <= 0)
        return false;

    if (isMidi)
        return owner.getWidth() > 0 && owner.getVisibleEndTime() > owner.getVisibleStartTime();

    return viewEnd > viewStart;
}

bool CompEditor::isInContentRange (double t) const
{
    return compManager->getCompRange().contains (t);
}

bool CompEditor::isActiveTakeComp() const
{
    return compManager->isTakeComp (compManager->getClip().getCurrentTake());
}

double CompEditor::getSectionEnd (int sectionIndex) const
{
    return compManager->getSectionRange (compManager->getClip().getCurrentTake(), sectionIndex).getEnd();
}

//==============================================================================
void CompEditor::updateHover (juce::Point<int> pos)
{
    hoverMode = noHover;
    const auto t = xToTime (pos.x);
    const auto row = rowForY (pos.y);

    auto catchRange = isMidi ? juce::Range<double> (xToTime (pos.x - 3), xToTime (pos.x + 2))
                             : juce::Range<double> (t - 3.0 * secondsPerPixel, t + 2.0 * secondsPerPixel);
    catchRange = { juce::jmax (0.0, catchRange.getStart()), juce::jmin (viewEnd, catchRange.getEnd()) };

    // A plain take has no boundaries to catch.
    if (isActiveTakeComp() && ! catchRange.isEmpty())
    {
        bool takeStartsThere = false;
        const int boundary = compManager->findBoundaryInRange (row, takeStartsThere, catchRange.getStart(), catchRange.getEnd());

        if (boundary >= 0)
        {
            hoverSection = boundary;
            hoverMode = takeStartsThere ? boundaryOfFollowingTake : boundaryOnOtherRow;
            updateCursor();
            return;
        }
    }

    const auto section = compManager->findSectionAtTime (t);
    hoverSection = section.isValid() ? section.getParent().indexOf (section) : -1;

    if (! isActiveTakeComp())
        hoverMode = startNewComp;
    else
        hoverMode = section.isValid() && row == sectionTake (section) ? moveSection : drawSection;

    updateCursor();
}

void CompEditor::updateCursor()
{
    switch (hoverMode)
    {
        case boundaryOfFollowingTake:
        case boundaryOnOtherRow:    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case moveSection:           setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor); break;
        case drawSection:
        case drawingSection:        setMouseCursor (juce::MouseCursor::CrosshairCursor); break;
        case noHover:
        case startNewComp:
        default:                    setMouseCursor (owner.getMouseCursor()); break;
    }
}

void CompEditor::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void CompEditor::mouseEnter (const juce::MouseEvent& e)
{
    owner.mouseEnter (e.getEventRelativeTo (&owner));
}

void CompEditor::mouseExit (const juce::MouseEvent& e)
{
    owner.mouseExit (e.getEventRelativeTo (&owner));
}

void CompEditor::mouseDown (const juce::MouseEvent& e)
{
    // The clip's own menu stays reachable over the takes.
    passedToOwner = e.mods.isPopupMenu();

    if (passedToOwner)
    {
        owner.mouseDown (e.getEventRelativeTo (&owner));
        return;
    }

    mouseIsDown = true;
    lastMouseX = e.x;
    mouseDownTime = xToTime (e.x);
    // Nothing shown, nothing to edit: a zero-width editor or an empty view has no time under x.
    downInContent = hasUsableView() && isInContentRange (mouseDownTime);

    if (downInContent)
    {
        updateHover (e.getPosition());
        grabbedSectionEnd = getSectionEnd (hoverSection);
        grabOffset = grabbedSectionEnd - mouseDownTime;
    }

    compManager->getClip().edit.startUndoTransactionTimer();
}

void CompEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (passedToOwner)
    {
        owner.mouseDrag (e.getEventRelativeTo (&owner));
        return;
    }

    if (! downInContent)
        return;

    dragged = true;

    switch (hoverMode)
    {
        case boundaryOfFollowingTake:
        case boundaryOnOtherRow:
            hoverSection = compManager->setSectionEndTime (xToTime (e.x), hoverSection);
            break;

        case moveSection:
            hoverSection = compManager->moveSectionEndTo (hoverSection, xToTime (e.x) + grabOffset);
            break;

        case startNewComp:
            // The comp is made when the drawing starts: a click that wobbles leaves the take playing.
            compPending = true;
            hoverMode = drawingSection;
            break;

        case drawSection:
            hoverMode = drawingSection;
            break;

        case drawingSection:
            drawNewSection (e.x, rowForY (e.y));
            break;

        case noHover:
        default:
            break;
    }

    showBoundary = hoverMode == boundaryOfFollowingTake || hoverMode == boundaryOnOtherRow;
    repaint();
    lastMouseX = e.x;
}

void CompEditor::drawNewSection (int x, int row)
{
    if (x == lastMouseX)
        return;

    // The near end is where the drawing began; the far end follows the mouse from here on.
    const bool rightwards = lastMouseX < x;
    const auto nearEnd = xToTime (rightwards ? lastMouseX : x);
    const auto farEnd = xToTime (rightwards ? x : lastMouseX);

    if (compPending)
    {
        compPending = false;
        compManager->addNewComp();
    }

    if (compManager->splitSectionAt (nearEnd) < 0)
        compManager->addSection (nearEnd, -1);

    const int index = compManager->addSection (farEnd, row);

    hoverMode = rightwards ? boundaryOnOtherRow : boundaryOfFollowingTake;
    hoverSection = rightwards ? index : index - 1;
    updateCursor();
}

void CompEditor::mouseUp (const juce::MouseEvent& e)
{
    if (passedToOwner)
    {
        passedToOwner = false;
        owner.mouseUp (e.getEventRelativeTo (&owner));
        return;
    }

    const auto t = xToTime (e.x);

    if (downInContent && e.position.getDistanceFrom (e.mouseDownPosition) < 0.5f && isInContentRange (t))
    {
        const int row = rowForY (e.y);

        if (e.mods.isShiftDown())
            compManager->removeSectionAt (t, row);
        else
            compManager->setTakeAtTime (t, row);
    }

    mouseIsDown = dragged = showBoundary = downInContent = compPending = false;
    repaint();
}

//==============================================================================
void CompEditor::paint (juce::Graphics& g)
{
    const auto top = getRowSpan (-1);
    juce::RectangleList<int> used (juce::Rectangle<int> (0, top.getStart(), getWidth(), top.getLength()));
    juce::Array<int> ends;

    if (isActiveTakeComp())
    {
        const int current = compManager->getClip().getCurrentTake();
        const auto comp = compManager->getActiveTakeTree();
        const juce::Range<double> visible (viewStart, viewEnd);

        for (int i = 0; i < comp.getNumChildren(); ++i)
        {
            const auto span = compManager->getSectionRange (current, i);

            if (! span.intersects (visible))
                continue;

            const int x0 = timeToX (span.getStart()), x1 = timeToX (span.getEnd());
            const int take = sectionTake (comp.getChild (i));

            if (take >= 0)
            {
                const auto row = getRowSpan (take);
                used.addWithoutMerging ({ x0, row.getStart(), x1 - x0, row.getLength() });
            }

            ends.add (x1);
        }
    }

    // What the comp plays stands out against the rest of the takes.
    juce::RectangleList<int> unused (getLocalBounds());
    unused.subtract (used);
    g.setColour (cyan.withAlpha (0.6f));
    g.fillRectList (used);
    g.setColour (yellow.withAlpha (0.6f));
    g.fillRectList (unused);

    juce::RectangleList<float> bars;

    for (auto x : ends)
        bars.addWithoutMerging ({ (float) x - 0.75f, (float) top.getStart(), 1.5f, (float) top.getLength() });

    if (showBoundary && hoverSection >= 0)
    {
        const auto x = (float) timeToX (getSectionEnd (hoverSection));
        bars.addWithoutMerging ({ x - 0.75f, (float) top.getEnd(), 1.5f, (float) (getHeight() - top.getEnd()) });
    }

    g.setColour (contrastingTextColour (containerBackground, 0.8f));
    g.fillRectList (bars);

    if (isMouseOver (true))
    {
        g.setFont (13.0f);

        for (int take = 0; take < getNumPlainTakes(); ++take)
        {
            const auto row = getRowSpan (take);

            if (row.getLength() < minRowHeightForNumbers)
                break;

            const juce::Rectangle<int> square (0, row.getStart(), 16, 16);
            g.setColour (automationPointOutline.withAlpha (0.5f));
            g.fillRect (square);
            g.setColour (warning.withAlpha (0.8f));
            g.drawText (juce::String (take + 1) + ".", square, juce::Justification::centred, false);
        }
    }

    // Past the end of the material there is nothing to comp.
    const int contentEnd = juce::jmax (0, timeToX (compManager->getCompRange().getEnd()));

    if (contentEnd < getWidth())
    {
        g.setColour (contrastingTextColour (containerBackground, 0.32f));
        g.fillRect (contentEnd, 0, getWidth() - contentEnd, getHeight());
    }
}
