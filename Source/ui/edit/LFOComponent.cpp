/*
 * Shows one LFO from cached copies of its colour, wave and enabled state, which objectChanged()
 * compares with fresh values to decide what needs repainting. A press passes through mouseDown(),
 * mouseDrag() and mouseUp(), which share dragStarted so that it ends as a menu, a single drag or a
 * selecting click. A parameter the block is dropped on arrives in setParameter(), which either
 * refuses it or makes this LFO its source. The links are read back from the Edit's parameters, and
 * that search finds the plug-in blocks to repaint.
 */
#include "LFOComponent.h"
#include "ui/ColourVariables.h"
#include "ui/RenderingHelpers.h"
#include "ui/plugins/ParameterMenuItems.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterComponent.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

LFOComponent::LFOComponent (LFO& l, SelectionManager& sm)
    : SelectableComponent (&l, sm), lfo (&l)
{
    // Both caches are filled here, so the first objectChanged() compares against the real state
    // and not against the defaults.
    readLFO();
    modulatedPluginIds = getModulatedPluginIds();
}

LFOComponent::~LFOComponent() = default;

// Overwrites the cached values that paint() uses, so a caller that wants to compare must save the
// old ones first, as objectChanged() does.
void LFOComponent::readLFO()
{
    colour = lfo->colour.get();
    wave = lfo->wave.get();
    enabled = lfo->enabled.get();
}

//==============================================================================
juce::Path LFOComponent::getWavePath (float w)
{
    juce::Path p;

    // NaN and infinity have no integer to round to, so they are turned away before roundToInt()
    // and give an empty path.
    if (! std::isfinite (w))
        return p;

    const int index = juce::roundToInt (w);

    // Drawn on a 0..1 box, upwards is up; strokes are made fillable below.
    auto steps = [&p] (int n, bool up)
    {
        // Each step is a vertical line to the new level and then a flat one. With n = 4 going up,
        // the path starts at y = 1 and the levels are 0.75, 0.5, 0.25 and 0.
        p.startNewSubPath (0.0f, up ? 1.0f : 0.0f);

        for (int i = 0; i < n; ++i)
        {
            const float level = up ? 1.0f - (float) (i + 1) / (float) n : (float) (i + 1) / (float) n;
            const float x0 = (float) i / (float) n, x1 = (float) (i + 1) / (float) n;
            p.lineTo (x0, level);
            p.lineTo (x1, level);
        }
    };

    switch (index)
    {
        case 0:  // sine
            p.startNewSubPath (0.0f, 0.5f);
            // The sine is subtracted because y grows downwards: at i = 8 it is 1, which gives y =
            // 0, the top of the box.
            for (int i = 1; i <= 32; ++i)
                p.lineTo ((float) i / 32.0f, 0.5f - 0.5f * std::sin ((float) i / 32.0f * juce::MathConstants<float>::twoPi));
            break;
        case 1:  p.startNewSubPath (0.0f, 1.0f); p.lineTo (0.25f, 0.0f); p.lineTo (0.75f, 1.0f); p.lineTo (1.0f, 0.5f); break;
        case 2:  p.startNewSubPath (0.0f, 1.0f); p.lineTo (0.5f, 0.0f); p.lineTo (0.5f, 1.0f); p.lineTo (1.0f, 0.0f); break;
        case 3:  p.startNewSubPath (0.0f, 0.0f); p.lineTo (0.5f, 1.0f); p.lineTo (0.5f, 0.0f); p.lineTo (1.0f, 1.0f); break;
        case 4:
            p.startNewSubPath (0.0f, 1.0f); p.lineTo (0.0f, 0.0f); p.lineTo (0.5f, 0.0f);
            p.lineTo (0.5f, 1.0f); p.lineTo (1.0f, 1.0f); p.lineTo (1.0f, 0.0f);
            break;
        case 5:  steps (4, true);  break;
        case 6:  steps (4, false); break;
        case 7:  steps (8, true);  break;
        case 8:  steps (8, false); break;
        default: return p;
    }

    // The open line is turned into an outline 0.12 wide in the unit box, so paint() can fill it,
    // and its thickness scales with the icon.
    juce::Path outline;
    juce::PathStrokeType (0.12f, juce::PathStrokeType::mitered, juce::PathStrokeType::square).createStrokedPath (outline, p);
    return outline;
}

//==============================================================================
void LFOComponent::resized()
{
    auto r = getLocalBounds().reduced (2).toFloat();
    juce::Path diagonals;
    // The diagonals have no thickness of their own; the 3-pixel stroke below gives the cross its
    // width.
    diagonals.addLineSegment ({ r.getTopLeft(), r.getBottomRight() }, 0.0f);
    diagonals.addLineSegment ({ r.getBottomLeft(), r.getTopRight() }, 0.0f);

    crossPath.clear();
    juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (crossPath, diagonals);
}

void LFOComponent::paintButtonBackground (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour pc)
{
    // The darker shape stays visible as a rim of 1 pixel around the gradient. It also shows
    // through the upper part, where the gradient starts at 0.6 alpha, and fades out towards the
    // bottom.
    g.setColour (pc.darker (0.5f));
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setGradientFill (juce::ColourGradient (pc.withAlpha (0.6f), bounds.getX(), bounds.getY(),
                                             pc.withAlpha (1.0f), bounds.getX(), bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 2.0f);
}

void LFOComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    paintButtonBackground (g, bounds, quantiseToPaletteColour (colour));

    auto icon = getWavePath (wave);

    if (! icon.isEmpty())
    {
        const auto area = bounds.reduced (3.0f);

        // A block 6 pixels or less in width or height has nothing left after the inset, and an
        // icon can't be scaled to fit that.
        if (! area.isEmpty())
        {
            icon.applyTransform (icon.getTransformToScaleToFit (area, true));
            g.setColour (contrastingTextColour (containerBackground, 0.8f));
            g.fillPath (icon);
        }
    }

    if (isShownSelected())
    {
        g.setColour (red);
        g.drawRoundedRectangle (bounds.reduced (1.0f), 2.0f, 2.0f);
    }

    // The cross comes last so that it lies over both the icon and the selection ring.
    if (juce::roundToInt (enabled) == 0)
    {
        g.setColour (red.withAlpha (0.6f));
        g.fillPath (crossPath);
    }
}

void LFOComponent::paintOverChildren (juce::Graphics& g)
{
    if (isAutoParamCurrentlyOver)
    {
        g.setColour (red.withAlpha (0.3f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    }
}

juce::String LFOComponent::getTooltip()
{
    return TRANS ("Drag this onto a plugin to control it's parameters with an LFO");
}

//==============================================================================
juce::PopupMenu LFOComponent::createMenu() const
{
    juce::PopupMenu m;
    m.addItem (enableID, lfo->enabled.get() == 0.0f ? TRANS ("Enable") : TRANS ("Disable"));
    m.addItem (deleteID, TRANS ("Delete"));
    return m;
}

void LFOComponent::performMenuItem (int itemID)
{
    // The property is written through the Edit's undo manager, so switching the LFO on or off can
    // be undone.
    if (itemID == enableID)
        lfo->state.setProperty (IDs::enabled, lfo->enabled.get() == 0.0f ? 1.0f : 0.0f, &lfo->getEdit().getUndoManager());
    else if (itemID == deleteID)
        lfo->removeFromEdit();
}

void LFOComponent::mouseDown (const juce::MouseEvent& e)
{
    // Cleared at each press, so one press can start one drag and the next press can start another.
    dragStarted = false;

    if (! e.mods.isPopupMenu())
        return;

    userPressedMouse (e);

    // The menu is asynchronous and the block may be deleted while it is open; the safe pointer is
    // then null and the choice is dropped.
    juce::Component::SafePointer<LFOComponent> safe (this);
    createMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safe] (int result)
    {
        if (safe != nullptr)
            safe->performMenuItem (result);
    });
}

void LFOComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || e.getDistanceFromDragStart() < dragThreshold)
        return;

    // Set before the container is looked for, so without one the search isn't repeated for every
    // further mouse move of this press.
    dragStarted = true;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        juce::ScaledImage image (createComponentSnapshot (getLocalBounds(), true, 1.0f));
        focusKeeper.startDragging (*container, dragDescription, *this, image);
    }
}

void LFOComponent::mouseUp (const juce::MouseEvent& e)
{
    // After a drag this is false, so dragging a block onto a plug-in leaves the selection as it
    // was.
    if (e.mouseWasClicked())
        userPressedMouse (e);
}

//==============================================================================
void LFOComponent::setParameter (AutomatableParameter& p)
{
    // A parameter of another Edit's window: an LFO modulates only its own Edit.
    if (&p.getEdit() != &lfo->getEdit())
        return;

    // A single curve point is enough to refuse. The refusals come before the parameter is changed,
    // so a refused drop leaves its present source in place.
    if (p.getCurve().getNumPoints() > 0)
    {
        ApplicationServices::get().showWarningMessage (TRANS ("Error"),
            TRANS ("This parameter can not be controlled by a LFO, it is already being controlled by an automation curve"));
        return;
    }

    if (p.getOwnerLFO() == lfo.get())
    {
        ApplicationServices::get().showWarningMessage (TRANS ("Error"), TRANS ("You can't assign LFOs to themselves"));
        return;
    }

    p.setLFOSource (lfo.get());
}

AutomatableParameter::Ptr LFOComponent::chooseDropParameter()
{
    // The menu below is made from the LFO's parameters, so the tree is built on first use if it is
    // still empty.
    if (lfo->getParameterTree().rootNode->subNodes.isEmpty())
        lfo->buildParameterTree();

    juce::PopupMenu menu;
    ParameterMenuItems::add (*lfo, menu, 1, nullptr, false);
    const int result = ApplicationServices::get().showMenu (menu);

    // Item ids start at 1 because 0 means that the menu was dismissed; a result of 3 therefore
    // picks parameter 2.
    if (result < 1)
        return {};

    return lfo->getAutomatableParameter (result - 1);
}

//==============================================================================
juce::Array<ProjectItemID> LFOComponent::getModulatedPluginIds() const
{
    juce::Array<ProjectItemID> ids;

    // The link is held by the parameter, so the whole Edit is searched. Parameters without an
    // owning filter are skipped. The comparison in objectChanged() depends on order, so the ids
    // must be gathered the same way each time.
    for (auto* p : lfo->getEdit().getAllAutomatableParameters (true))
        if (p->getLFO() == lfo.get())
            if (auto* f = p->getOwnerFilter())
                ids.addIfNotAlreadyThere (f->getID());

    return ids;
}

void LFOComponent::refreshConnectedPlugins()
{
    // Filters are collected first so that a plug-in with several modulated parameters is repainted
    // once. One that has no component at the moment is passed over.
    juce::Array<AudioFilter*> filters;

    for (auto* p : lfo->getEdit().getAllAutomatableParameters (true))
        if (p->getLFO() == lfo.get())
            if (auto* f = p->getOwnerFilter())
                filters.addIfNotAlreadyThere (f);

    for (auto* f : filters)
        if (auto* block = dynamic_cast<juce::Component*> (AudioFilterComponent::findFor (f)))
            block->repaint();
}

void LFOComponent::selectionStatusChanged()
{
    refreshConnectedPlugins();
    repaint();
}

void LFOComponent::objectChanged()
{
    // The new ids and the old values are both taken before readLFO() overwrites the cache. A new
    // wave repaints this block alone, while a new colour repaints the connected plug-ins as well.
    const auto ids = getModulatedPluginIds();
    const bool idsChanged = ids != modulatedPluginIds;
    modulatedPluginIds = ids;

    const auto oldColour = colour;
    const auto oldWave = wave, oldEnabled = enabled;
    readLFO();

    if (colour != oldColour || idsChanged)
        refreshConnectedPlugins();

    if (colour != oldColour || wave != oldWave || enabled != oldEnabled)
        repaint();
}
