/*
 * Gives the base class a factory for icon buttons, then arranges and colours the buttons made with
 * it. The arrays buttons and iconColours run in parallel, and each button points at its entry in
 * iconColours, so that array must keep its size once filled. A button's index also decides its
 * grid cell in resized.
 */
#include "TransportBarModeButtons.h"
#include "ui/ColourVariables.h"
#include "ui/MidiLearnButton.h"
#include "ui/PredefinedGraphics.h"

using Action = fervaline_engine::CustomControlSurface::ActionID;

namespace
{
    /** A round five-pin socket, the sign of MIDI. */
    juce::Path createMidiSocketShape()
    {
        juce::Path p;
        p.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
        p.addEllipse (10.0f, 10.0f, 80.0f, 80.0f);

        for (auto angle : { -90.0f, -45.0f, 0.0f, 45.0f, 90.0f })
        {
            // Turned by 90 degrees so that the pins span the lower half: -90 gives the centre (22,
            // 50), 0 gives (50, 78) and 90 gives (78, 50).
            const auto a = juce::degreesToRadians (angle - 90.0f);
            p.addEllipse (50.0f + 28.0f * std::cos (a) - 7.0f, 50.0f - 28.0f * std::sin (a) - 7.0f, 14.0f, 14.0f);
        }

        // Even-odd filling makes the inner circle a hole and the pins, as a third layer, solid
        // again.
        p.setUsingNonZeroWinding (false);
        return p;
    }

    /** Two arrows chasing each other to the right: the view follows playback. */
    juce::Path createScrollShape()
    {
        juce::Path p;
        p.addTriangle (0.0f, 0.0f, 0.0f, 100.0f, 60.0f, 50.0f);
        p.addRectangle (60.0f, 40.0f, 30.0f, 20.0f);
        p.addTriangle (90.0f, 20.0f, 90.0f, 80.0f, 130.0f, 50.0f);
        return p;
    }
}

TransportBarModeButtons::TransportBarModeButtons (fervaline_engine::EditViewState& vs, fervaline_engine::TransportControl& tc)
    : ModeButtons (vs, tc, createTransportBarModeButton)
{
    buttons.addArray ({ loop.get(), snap.get(), scroll.get(), midiLearn.get(),
                        click.get(), autoLock.get(), punch.get(), mtc.get() });
    // One entry per button must exist before buttonsUpdated runs, as it indexes both arrays.
    iconColours.insertMultiple (0, {}, buttons.size());
    updateButtons();
}

TransportBarModeButtons::~TransportBarModeButtons() = default;

juce::Path TransportBarModeButtons::getTransportBarModeButtonIcon (ButtonType type)
{
    auto& graphics = PredefinedGraphics::getInstance();

    switch (type)
    {
        case loopButton:        return graphics.getIconPath (0xf021);
        case autoLockButton:    return graphics.getIconPath (0xf023);
        case snapButton:        return graphics.getIconPath (0xf076);
        case punchButton:       return graphics.transportPunchShape;
        case clickButton:       return graphics.transportClickShape;
        case scrollButton:      return createScrollShape();
        case midiLearnButton:   return createMidiSocketShape();
        case mtcButton:
        default:                return {};
    }
}

// Has to be static: the base constructor receives it before this class's members exist.
std::unique_ptr<StandardButton> TransportBarModeButtons::createTransportBarModeButton (ButtonType type, const juce::String& name,
                                                                                      const juce::String& tooltip, Action action)
{
    auto icon = getTransportBarModeButtonIcon (type);
    // An empty icon is passed on as null rather than as an empty path.
    auto* iconPath = icon.isEmpty() ? nullptr : new juce::Path (icon);

    // Without an action there is nothing to assign, so a plain button is enough.
    if (action == Action::none)
        return std::make_unique<StandardButton> (name, iconPath, StandardButton::borderlessButton, tooltip, 0.8f);

    auto b = std::make_unique<MidiLearnButton> (name, iconPath, StandardButton::borderlessButton, tooltip, 0.6f);
    b->setSingleAssignment (action);
    return b;
}

void TransportBarModeButtons::buttonsUpdated()
{
    // Transparent by default, and static because the buttons keep its address after the return.
    static juce::Colour noBackground;

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* b = buttons.getUnchecked (i);
        const auto colour = b->isHighlighted() ? glow.withAlpha (0.8f) : ::textColour.withMultipliedAlpha (0.6f);
        b->backgroundColourOverride = &noBackground;

        // The pointer test covers the first pass, before a button refers to its entry; after that
        // an unchanged colour costs no repaint.
        if (iconColours[i] != colour || b->textColourOverride != &iconColours.getReference (i))
        {
            iconColours.set (i, colour);
            b->textColourOverride = &iconColours.getReference (i);
            b->repaint();
        }
    }
}

void TransportBarModeButtons::resized()
{
    const auto cellWidth = getWidth() / 4;
    const auto upperHeight = getHeight() / 2;

    for (int i = 0; i < buttons.size(); ++i)
    {
        // Index 5 gives row 1, column 1. At 130 wide the cells are 32, with 2 pixels spare; the
        // lower row takes the extra pixel of an odd height.
        const auto row = i / 4, column = i % 4;
        buttons.getUnchecked (i)->setBounds (column * cellWidth, row == 0 ? 0 : upperHeight, cellWidth,
                                             row == 0 ? upperHeight : getHeight() - upperHeight);
    }
}
