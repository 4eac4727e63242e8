/*
 * Draws a fade effect's two curves across its row and lets two handles change their lengths. The
 * handles do not move themselves: a drag writes to the effect, and valueChanged, which listens to
 * Values bound to the effect's state, lays them out again and repaints. A handle's popup menu sets
 * the curve type through the same Values.
 */
#include "FadeInOutEditor.h"

#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

//==============================================================================
FadeInOutEditor::FadeInOutEditor (FadeInOutEffect& e, juce::Colour colour)
    : ClipEffectEditor (e), fadeEffect (e), fadeColour (colour)
{
    auto* um = e.getUndoManager();
    // Writes through these Values reach the effect's state with its undo manager, so a chosen
    // curve type can be undone.
    fadeIn.referTo (e.state.getPropertyAsValue ("fadeIn", um));
    fadeOut.referTo (e.state.getPropertyAsValue ("fadeOut", um));
    fadeInType.referTo (e.state.getPropertyAsValue ("fadeInType", um));
    fadeOutType.referTo (e.state.getPropertyAsValue ("fadeOutType", um));

    // updateDraggerPos uses both handles without a null check, so they must exist before a resize
    // or a value change can lead to it.
    fadeInDragger = std::make_unique<FadeDragger> (*this, true);
    fadeOutDragger = std::make_unique<FadeDragger> (*this, false);
    addAndMakeVisible (*fadeInDragger);
    addAndMakeVisible (*fadeOutDragger);

    for (auto* v : { &fadeIn, &fadeOut, &fadeInType, &fadeOutType })
        v->addListener (this);
}

FadeInOutEditor::~FadeInOutEditor()
{
    for (auto* v : { &fadeIn, &fadeOut, &fadeInType, &fadeOutType })
        v->removeListener (this);
}

juce::Range<double> FadeInOutEditor::getContent() const
{
    // Scales the clip's range to source time: 2 to 6 at a speed ratio of 1.5 becomes 3 to 9.
    const auto& t = effect.clipEffects.getClipTiming();
    return { t.range.getStart() * t.speedRatio, t.range.getEnd() * t.speedRatio };
}

int FadeInOutEditor::sourceTimeToX (double t) const
{
    // With sourceRange starting at 3 and 0.01 seconds per pixel, a time of 3.5 lands at x 50.
    // secondsPerPixel must not be zero.
    return juce::roundToInt ((t - sourceRange.getStart()) / secondsPerPixel);
}

void FadeInOutEditor::updateDraggerPos()
{
    const bool shown = getWidth() >= minSizeForHandles && getHeight() >= minSizeForHandles;
    fadeInDragger->setVisible (shown);
    fadeOutDragger->setVisible (shown);

    const auto content = getContent();
    const int xIn = sourceTimeToX (fadeEffect.fadeIn.get() + content.getStart());
    // The fade-in handle has its left edge where its fade ends, and the fade-out handle its right
    // edge where its fade begins. When less than a handle's width is left between the fades, xIn
    // exceeds xOut and the min and max below swap the two places.
    const int xOut = sourceTimeToX (content.getEnd() - fadeEffect.fadeOut.get()) - handleSize;

    // The fade-in handle never lies right of the fade-out handle.
    fadeInDragger->setBounds (juce::jmin (xIn, xOut), 1, handleSize, handleSize);
    fadeOutDragger->setBounds (juce::jmax (xIn, xOut), 1, handleSize, handleSize);
}

void FadeInOutEditor::resized()
{
    ClipEffectEditor::resized();
    updateDraggerPos();
}

void FadeInOutEditor::valueChanged (juce::Value& v)
{
    // The Value passed in is not the registered object itself but one sharing its source, so it is
    // matched by source and not by address. A type change moves no handle and needs only the
    // repaint.
    if (v.refersToSameSourceAs (fadeIn) || v.refersToSameSourceAs (fadeOut))
        updateDraggerPos();

    repaint();
}

void FadeInOutEditor::paint (juce::Graphics& g)
{
    ClipEffectEditor::paint (g);

    const auto content = getContent();
    const auto clipBounds = g.getClipBounds();
    const float h = (float) getHeight();
    g.setColour (fadeColour);

    if (const double in = fadeEffect.fadeIn.get(); in > 0.0)
    {
        const int x1 = sourceTimeToX (content.getStart()), x2 = sourceTimeToX (content.getStart() + in);

        // A curve that ends left of the area being redrawn is skipped, with 4 pixels to spare: if
        // that area begins at 100, a curve ending at 98 is still drawn, as 96 is less than 98.
        if (clipBounds.getX() - 4 < x2)
            drawFadeCurve (g, fadeEffect.fadeInType.get(), { (float) x1, 0.0f, (float) (x2 - x1), h }, true);
    }

    if (const double out = fadeEffect.fadeOut.get(); out > 0.0)
    {
        // The fade-out is measured back from the content's end, so its left edge is the one tested
        // against the area.
        const int x1 = sourceTimeToX (content.getEnd() - out), x2 = sourceTimeToX (content.getEnd());

        if (x1 < clipBounds.getRight() + 4)
            drawFadeCurve (g, fadeEffect.fadeOutType.get(), { (float) x1, 0.0f, (float) (x2 - x1), h }, false);
    }
}

//==============================================================================
FadeInOutEditor::FadeDragger::FadeDragger (FadeInOutEditor& r, bool in)
    : row (r), isFadeIn (in)
{
}

juce::String FadeInOutEditor::FadeDragger::getTooltip()
{
    return TRANS ("Changes the length of the fade in/out") + "$fadeinoutdragger";
}

void FadeInOutEditor::FadeDragger::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha (isMouseOverOrDragging() ? 1.0f : 0.8f));

    const auto b = getLocalBounds().toFloat().reduced (1.5f);
    juce::Path line;

    if (isFadeIn)
        line.addLineSegment ({ b.getTopRight(), b.getBottomLeft() }, 1.0f);
    else
        line.addLineSegment ({ b.getTopLeft(), b.getBottomRight() }, 1.0f);

    g.setColour (juce::Colours::black);
    g.fillPath (line);
}

juce::PopupMenu FadeInOutEditor::FadeDragger::createTypeMenu() const
{
    const int current = isFadeIn ? row.fadeEffect.fadeInType.get() : row.fadeEffect.fadeOutType.get();
    juce::PopupMenu m;
    // Ids start at 1 because 0 is the result when nothing is chosen. applyTypeResult stores the id
    // directly as the fade type, so the order of these names must match the type numbers.
    int id = 1;

    for (auto* name : { "Linear", "Convex", "Concave", "S-Curve" })
    {
        m.addItem (id, name, true, id == current);
        ++id;
    }

    return m;
}

void FadeInOutEditor::FadeDragger::applyTypeResult (int result)
{
    if (result == 0)
        return;

    row.effect.edit.startUndoTransactionTimer();
    (isFadeIn ? row.fadeInType : row.fadeOutType) = result;
}

void FadeInOutEditor::FadeDragger::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so that a popup press, which returns before setting it, leaves the following
    // mouseDrag and mouseUp with nothing to do.
    dragging = false;

    if (e.mods.isPopupMenu())
    {
        // The answer runs from the message loop: the handle may be gone by then.
        juce::MessageManager::callAsync ([menu = createTypeMenu(), handle = juce::WeakReference<FadeDragger> (this)]
                                         {
                                             const int result = ApplicationServices::get().showMenu (menu);

                                             if (handle != nullptr)
                                                 handle->applyTypeResult (result);
                                         });
        return;
    }

    // Keeps the changes of this drag apart from earlier edits in the undo history.
    row.effect.edit.getUndoManager().beginNewTransaction();
    // Measured against the row because the handle moves during the drag, which would shift its own
    // coordinates under the mouse.
    mouseDownX = e.getEventRelativeTo (&row).x;
    lengthAtMouseDown = isFadeIn ? row.fadeEffect.fadeIn.get() : row.fadeEffect.fadeOut.get();
    dragging = true;
}

void FadeInOutEditor::FadeDragger::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const int dx = e.getEventRelativeTo (&row).x - mouseDownX;
    // Counted from the press and not from the last step, so rounding does not build up. Moving 30
    // pixels right at 0.01 seconds each adds 0.3 to a fade-in but takes 0.3 from a fade-out, which
    // grows leftwards.
    const double change = dx * row.getSecondsPerPixel();

    if (isFadeIn)
        row.fadeEffect.setFadeIn (lengthAtMouseDown + change);
    else
        row.fadeEffect.setFadeOut (lengthAtMouseDown - change);
}

void FadeInOutEditor::FadeDragger::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    row.effect.edit.startUndoTransactionTimer();
}
