/*
 * Keeps a scroll bar and three zoom buttons in step with an Edit's view, for either time or
 * tracks. Control runs both ways: updateFromView() copies the view's position into the bar
 * silently, while scrollBarMoved() writes a user's scroll back to the view. Buttons and
 * double-clicks on the bar go through one replaceable invoker, which setCommandInvoker() must hand
 * to each button because they hold their own copies.
 */
#include "ZoomComponent.h"
#include "DragStepYield.h"
#include "ZoomButton.h"
#include "../macros/FervalineCommandManager.h"
#include "../macros/BuiltInCommandTable.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

namespace
{
    struct ButtonTexts
    {
        const char* commandText;
        const char* helpID;
        juce::CommandID command;
    };

    // Fit, zoom in, zoom out; the command texts are the table's and are not translated.
    const ButtonTexts horizontalTexts[] =
    {
        { "Zoom out to fit the entire edit on-screen", "%%$horizontalzoomtofit", BuiltInCommandTable::IDs::zoomToFit },
        { "Zoom in",                                   "%%$horizontalzoomin",    BuiltInCommandTable::IDs::zoomIn },
        { "Zoom out",                                  "%%$horizontalzoomout",   BuiltInCommandTable::IDs::zoomOut }
    };

    const ButtonTexts verticalTexts[] =
    {
        { "Rescale all tracks to fit on-screen",       "%%$verticalzoomtofit",   BuiltInCommandTable::IDs::zoomToFitTracks },
        { "Vertical zoom-in",                          "%%$verticalzoomin",      BuiltInCommandTable::IDs::zoomTracksIn },
        { "Vertical zoom-out",                         "%%$verticalzoomout",     BuiltInCommandTable::IDs::zoomTracksOut }
    };

    constexpr int edgeGap = 2;
}

ZoomComponent::ZoomComponent (fervaline_engine::EditViewState& v, bool vertical)
    : editViewState (v), isVertical (vertical), scrollBar (vertical)
{
    // The bar stays visible even when everything fits.
    scrollBar.setAutoHide (false);

    // The vertical range is in pixels, so one step moves the tracks by 40 of them.
    if (isVertical)
        scrollBar.setSingleStepSize (40.0);

    scrollBar.addListener (this);
    // Listening to nested children as well brings double-clicks on any part of the bar to
    // mouseDoubleClick().
    scrollBar.addMouseListener (this, true);
    addAndMakeVisible (scrollBar);

    const auto* texts = isVertical ? verticalTexts : horizontalTexts;

    auto make = [] (const char* label, const char* description, const ButtonTexts& t)
    {
        // Only the description is translated. Zoom in, for instance, ends up as its translated
        // text followed by " %%Zoom in%%$horizontalzoomin".
        return std::make_unique<ZoomButton> (label, TRANS (description),
                                             juce::String (" %%") + t.commandText + t.helpID, t.command);
    };

    fitButton = make ("Z", "Zoom to fit", texts[0]);
    zoomInButton = make ("+", "Zoom in", texts[1]);
    zoomOutButton = make ("-", "Zoom out", texts[2]);

    for (auto* b : { fitButton.get(), zoomInButton.get(), zoomOutButton.get() })
        addAndMakeVisible (*b);
}

ZoomComponent::~ZoomComponent()
{
    scrollBar.removeMouseListener (this);
    scrollBar.removeListener (this);
}

void ZoomComponent::invokeThroughApplication (juce::CommandID command)
{
    // With no command manager the command is dropped.
    if (auto* commands = FervalineCommandManager::getInstance())
        commands->invokeCommand (command, false);
}

void ZoomComponent::setCommandInvoker (CommandInvoker invoker)
{
    invokeCommand = std::move (invoker);

    for (auto* b : { fitButton.get(), zoomInButton.get(), zoomOutButton.get() })
        b->invokeCommand = invokeCommand;
}

//==============================================================================
void ZoomComponent::resized()
{
    auto b = getLocalBounds();

    if (isVertical)
    {
        // The bar's thickness gives the buttons' side, which keeps them square. Slices come off
        // the far end, so from there inward the order is zoom out, fit, zoom in, and the scroll
        // bar gets what is left.
        const auto size = b.getWidth();
        b.removeFromBottom (edgeGap);
        zoomOutButton->setBounds (b.removeFromBottom (size));
        fitButton->setBounds (b.removeFromBottom (size));
        zoomInButton->setBounds (b.removeFromBottom (size));
        b.removeFromBottom (edgeGap);
    }
    else
    {
        const auto size = b.getHeight();
        b.removeFromRight (edgeGap);
        zoomOutButton->setBounds (b.removeFromRight (size));
        fitButton->setBounds (b.removeFromRight (size));
        zoomInButton->setBounds (b.removeFromRight (size));
        b.removeFromRight (edgeGap);
    }

    scrollBar.setBounds (b);
    updateFromView();
}

void ZoomComponent::updateFromView()
{
    juce::Range<double> limits, visible;

    if (isVertical)
    {
        const auto top = (int) editViewState.trackTop.get();
        const auto tops = editViewState.getTrackTopPositions();
        // Uses the last but one of the top positions, the only one if there is just one, or 0 for
        // an empty list.
        const auto last = (int) (tops.size() >= 2 ? tops[tops.size() - 2] : tops.isEmpty() ? 0.0 : tops.getFirst());
        const auto barHeight = scrollBar.getHeight();

        // trackTop falls below zero as the tracks scroll up. With top -100, last 600 and a bar of
        // 400 pixels, the limits are 0 to 700 and the visible part 100 to 500.
        limits = { 0.0, (double) juce::jmax (0, juce::jmax (last, barHeight) - top) };
        visible = { (double) -top, (double) (-top + barHeight) };
    }
    else
    {
        const auto left = editViewState.viewLeft.get(), right = editViewState.viewRight.get();
        // The limit is one view width beyond the Edit's length, so its end can scroll to the left
        // edge: a view of 10 to 30 on a length of 60 gives 0 to 80.
        limits = { 0.0, juce::jmax (0.0, (right - left) + editViewState.edit.getLength()) };
        visible = { left, juce::jmax (right, left) };
    }

    // A view past the limits is shifted back with its length kept, or cut to the limits if it is
    // longer than them.
    visible = limits.constrainRange (visible);

    // Limits go first because the bar constrains its current range to them. Neither call notifies,
    // otherwise scrollBarMoved() would write the constrained range back into the view.
    if (scrollBar.getRangeLimit() != limits)
        scrollBar.setRangeLimits (limits, juce::dontSendNotification);

    if (scrollBar.getCurrentRange() != visible)
        scrollBar.setCurrentRange (visible, juce::dontSendNotification);
}

void ZoomComponent::scrollBarMoved (juce::ScrollBar*, double start)
{
    if (isVertical)
    {
        // The sign flips back here: a bar start of 100 puts track 0 at y -100, matching
        // updateFromView().
        editViewState.moveTrackToY (0, false, -start);
    }
    else
    {
        // The width is read before the move and added to the new start, so scrolling never changes
        // the zoom.
        const auto length = editViewState.viewRight.get() - editViewState.viewLeft.get();
        editViewState.setVisibleTimeRange (start, start + length, true);
    }

    yieldAfterDragStep();
}

void ZoomComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on this component's own area, such as the gaps, arrive here too and are
    // ignored.
    if (e.eventComponent != &scrollBar && ! scrollBar.isParentOf (e.eventComponent))
        return;

    if (invokeCommand != nullptr)
        invokeCommand (isVertical ? BuiltInCommandTable::IDs::zoomToFitTracks : BuiltInCommandTable::IDs::zoomToFit);
}

juce::String ZoomComponent::getTooltip()
{
    return TRANS ("Double-click this scrollbar to zoom to fit");
}
