/*
 * Edits the per-note lateness of a groove template with a row of draggable bars, under boxes for
 * the pattern length and the note length. The editor works on its own copy of the template: bars
 * and boxes change the copy, and storeIfChanged writes it to the GrooveTemplateManager when a drag
 * ends or a box changes. The holder's setTemplate loads a copy, rebuilds the bars and then sets
 * the boxes from it. An index of -1 means that no template is shown.
 */
#include "GrooveEditorComp.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"

#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // Halves go to the even neighbour (the default rounding mode).
    int roundHalfEven (double v)        { return (int) std::nearbyint (v); }
}

//==============================================================================
GrooveLevelAdjuster::GrooveLevelAdjuster (GrooveEditorComp& o, int index)
    : owner (o), noteIndex (index)
{
}

float GrooveLevelAdjuster::getShift() const
{
    return owner.getTemplateCopy().getLatenessProportion (noteIndex);
}

// Cuts the fraction towards zero: 0.25 gives "+25%" and -0.129 gives "-12%". A shift of exactly
// zero has no text.
juce::String GrooveLevelAdjuster::getShiftText (float shift)
{
    if (shift == 0.0f)
        return {};

    return juce::String::formatted ("%+d%%", (int) ((double) shift * 100.0));
}

void GrooveLevelAdjuster::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto c = centreY, r = halfRange;
    const auto v = getShift();
    // Positive shifts go up. With a height of 100, centreY is 50 and halfRange 39, so a shift of
    // 0.5 puts the line at 30.5.
    const auto y = (float) c - (float) r * v;

    g.setColour (dark.withAlpha (0.2f));
    g.fillRect (0, c - r, w, r);
    g.setColour (dark.withAlpha (0.6f));
    g.fillRect (0, c, w, r);

    g.setColour (glow.withAlpha (0.8f));
    g.drawLine ((float) w * 0.5f, (float) c, (float) w * 0.5f, y, 1.0f);
    g.drawLine (1.0f, y, (float) w - 1.0f, y, 2.0f);

    g.setColour (textColour);
    g.setFont (juce::Font (12.0f).withHorizontalScale (0.8f));
    g.drawText (juce::String (noteIndex + 1), 0, 0, w, c - r, juce::Justification::centred, false);
    g.drawText (getShiftText (v), 0, c + r, w, h - c - r, juce::Justification::centred, false);
}

// Fixes the geometry that paint and mouseDrag share. Halves go to the even number: a height of 101
// gives a centre of 50, one of 103 gives 52.
void GrooveLevelAdjuster::resized()
{
    centreY = roundHalfEven (0.5 * getHeight());
    halfRange = roundHalfEven (0.39 * getHeight());
}

void GrooveLevelAdjuster::mouseDown (const juce::MouseEvent&)
{
    // Drags are measured from this value and not from the previous drag event, so snapping to zero
    // loses no movement.
    startValue = getShift();
}

void GrooveLevelAdjuster::mouseDrag (const juce::MouseEvent& e)
{
    // A bar too short to have a range would divide by zero below.
    if (halfRange <= 0)
        return;

    juce::Thread::yield();

    // The line moves at half the mouse's pace, for finer control: with a halfRange of 40, dragging
    // up 20 px from zero gives 0.25, which is 10 px on screen.
    auto value = startValue + 0.5f * (float) (e.getMouseDownY() - e.y) / (float) halfRange;

    // Makes an exact zero easy to hit: anything within 2% either side of the centre snaps to it.
    if (std::abs (value) < 0.02f)
        value = 0.0f;

    // Changes the editor's copy only; the manager sees nothing until mouseUp.
    owner.getTemplateCopy().setLatenessProportion (noteIndex, value);
    repaint();
}

void GrooveLevelAdjuster::mouseUp (const juce::MouseEvent&)
{
    owner.storeIfChanged();
}

//==============================================================================
void GrooveEditorComp::setTemplate (int index)
{
    bars.clear();

    auto* manager = GrooveTemplateManager::getInstance();
    auto* stored = manager->getTemplate (index);
    // An index without a stored template becomes -1 with a default template, which rebuildBars
    // turns into an empty editor.
    templateIndex = stored != nullptr ? index : -1;
    grooveTemplate = stored != nullptr ? *stored : GrooveTemplate();
    rebuild();
}

void GrooveEditorComp::rebuild()
{
    // Resizing the editor can show the viewport's scroll bar, which resizes the parent and
    // asks for a rebuild from inside this one: that one runs after, not inside.
    if (rebuilding)
    {
        rebuildAgain = true;
        return;
    }

    const juce::ScopedValueSetter<bool> guard (rebuilding, true);

    // A second pass picks up the parent's new height after a scroll bar has appeared. The limit of
    // three ends the loop even if each layout toggles the bar again.
    for (int pass = 0; pass < 3; ++pass)
    {
        // Cleared before the pass, because a nested call to rebuild sets it during rebuildBars.
        rebuildAgain = false;
        rebuildBars();

        if (! rebuildAgain)
            break;
    }
}

void GrooveEditorComp::rebuildBars()
{
    bars.clear();
    auto* parent = getParentComponent();

    if (parent == nullptr || ! juce::isPositiveAndBelow (templateIndex, GrooveTemplateManager::getInstance()->getNumTemplates()))
    {
        setSize (0, 0);
        return;
    }

    const auto n = grooveTemplate.getNumberOfNotes();
    // Each bar takes 34 px, 32 of them its own width. With 16 notes the width is 550 and the last
    // bar spans 514 to 546. The size is set first because the bar height is derived from it.
    setSize (n > 0 ? 34 * n + 6 : 4, parent->getHeight());
    const auto barHeight = juce::jmax (0, getHeight() - 24);

    for (int i = 0; i < n; ++i)
    {
        auto* bar = bars.add (new GrooveLevelAdjuster (*this, i));
        bar->setBounds (4 + 34 * i, 4, 32, barHeight);
        addAndMakeVisible (bar);
    }
}

// Returns true only when it wrote to the manager. A click that moved nothing, or an index with no
// stored template, leaves the manager alone.
bool GrooveEditorComp::storeIfChanged()
{
    auto* manager = GrooveTemplateManager::getInstance();
    auto* stored = manager->getTemplate (templateIndex);

    if (stored == nullptr || *stored == grooveTemplate)
        return false;

    manager->updateTemplate (templateIndex, grooveTemplate);
    return true;
}

void GrooveEditorComp::parentSizeChanged()
{
    rebuild();
}

//==============================================================================
namespace
{
    // The numbers serve both as the note counts offered and as the item ids, so setTemplate can
    // select an entry by the template's count. A count that isn't listed selects none.
    const int patternLengths[] = { 2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 24, 32 };
}

GrooveEditorCompHolder::GrooveEditorCompHolder (const SelectableList& selection)
    : PropertyComp ("Groove editor", {}, selection)
{
    for (auto n : patternLengths)
        patternLengthBox.addItem (TRANS ("Pattern length") + " = " + juce::String (n) + " " + TRANS ("notes"), n);

    // The ids are notes per beat, the inverse of the length in the text: 1/8 beat has id 8.
    noteLengthBox.addItem (TRANS ("Each note = 1/8 beat"), 8);
    noteLengthBox.addItem (TRANS ("Each note = 1/4 beat"), 4);
    noteLengthBox.addItem (TRANS ("Each note = 1/3 beat"), 3);
    noteLengthBox.addItem (TRANS ("Each note = 1/2 beat"), 2);
    noteLengthBox.addItem (TRANS ("Each note = 1 beat"), 1);

    for (auto* box : { &patternLengthBox, &noteLengthBox })
    {
        box->setEditableText (false);
        box->addListener (this);
        addChildComponent (box);
    }

    viewport.setScrollBarsShown (false, true);
    // The false keeps the viewport from taking ownership of the editor and deleting it.
    viewport.setViewedComponent (&editor, false);
    addAndMakeVisible (viewport);

    setTemplate (GrooveTemplateManager::getInstance()->getNumTemplates() > 0 ? 0 : -1);
}

GrooveEditorCompHolder::~GrooveEditorCompHolder()
{
    for (auto* box : { &patternLengthBox, &noteLengthBox })
        box->removeListener (this);
}

void GrooveEditorCompHolder::setTemplate (int index)
{
    // Comes first, because the editor may turn the index into -1 and the boxes below are set from
    // its new copy and index.
    editor.setTemplate (index);

    // No notification: the boxes only show the copy's lengths, which storing would not change.
    auto& copy = editor.getTemplateCopy();
    patternLengthBox.setSelectedId (copy.getNumberOfNotes(), juce::dontSendNotification);
    noteLengthBox.setSelectedId (copy.getNotesPerBeat(), juce::dontSendNotification);

    const bool shown = editor.getTemplateIndex() >= 0;
    patternLengthBox.setVisible (shown);
    noteLengthBox.setVisible (shown);
    repaint();
}

// Takes the choice into the copy, stores it, then loads the template again, so that the bars match
// the new number of notes.
void GrooveEditorCompHolder::comboBoxChanged (juce::ComboBox* box)
{
    auto& copy = editor.getTemplateCopy();

    if (box == &patternLengthBox)
        copy.setNumberOfNotes (box->getSelectedId());
    else if (box == &noteLengthBox)
        copy.setNotesPerBeat (box->getSelectedId());

    if (editor.getTemplateIndex() >= 0)
        editor.storeIfChanged();

    setTemplate (editor.getTemplateIndex());
}

void GrooveEditorCompHolder::paint (juce::Graphics& g)
{
    if (auto* laf = FervalineLookAndFeel::getFor (this))
        laf->drawInsetBox (g, getLocalBounds(), true, false);

    if (editor.getTemplateIndex() < 0)
        return;

    const auto h = getHeight();
    g.setColour (textColour);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (editor.getTemplateCopy().getName(), 10, 0, 300, 32, juce::Justification::centredLeft, true);

    g.setFont (juce::Font (12.0f));
    // "Late" stands in the upper half because a positive lateness raises a bar's line. At a height
    // of 200 the labels start at 44 and 136, and the arrows run from 90 up to 70 and from 110 down
    // to 130.
    g.drawText (TRANS ("Late"), 0, roundHalfEven (0.22 * h), 30, 16, juce::Justification::centredRight, true);
    g.drawText (TRANS ("Early"), 0, roundHalfEven (0.68 * h), 30, 16, juce::Justification::centredRight, true);

    g.drawArrow ({ 20.0f, 0.45f * (float) h, 20.0f, 0.35f * (float) h }, 2.0f, 6.0f, 6.0f);
    g.drawArrow ({ 20.0f, 0.55f * (float) h, 20.0f, 0.65f * (float) h }, 2.0f, 6.0f, 6.0f);
}

void GrooveEditorCompHolder::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Placed from the right edge: at a width of 800 the boxes span 420 to 600 and 620 to 780.
    patternLengthBox.setBounds (w - 380, 5, 180, 23);
    noteLengthBox.setBounds (patternLengthBox.getRight() + 20, 5, 160, 23);
    // Leaves a 32 px strip on the left for the labels and arrows and one on top for the name and
    // boxes.
    viewport.setBounds (32, 32, w - 32, h - 32);
}
