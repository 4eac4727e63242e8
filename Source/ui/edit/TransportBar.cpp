/*
 * Builds the bar's own controls beside the inherited ones, places them and keeps their state
 * current. Clicks arrive in buttonClicked and go on to the Edit, a call-out box or the properties
 * pane. A click on Undo or Redo does not update those buttons directly; the undo manager's change
 * message does, through changeListenerCallback, which also serves the selection. The static
 * getLayout works out the geometry from a rectangle alone, and resized applies it. The selection
 * manager may be null, so its uses are guarded.
 */
#include "TransportBar.h"
#include "ui/FramedComponent.h"
#include "CurrentTimeDisplay.h"
#include "EmptyShapeButton.h"
#include "MasterFilterChainComponent.h"
#include "MasterFiltersComp.h"
#include "MasterLevelMeter.h"
#include "MasterVolumeHolder.h"
#include "PopupMainMenu.h"
#include "TempoReadout.h"
#include "TransportBarButtons.h"
#include "TransportBarModeButtons.h"
#include "TransportBarPropertiesPanelShower.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"
#include "ui/StandardButton.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace
{
    /** Two stacked boxes: the transport in its panel form. */
    juce::Path createLayoutToggleShape()
    {
        juce::Path p;
        p.addRoundedRectangle (0.0f, 0.0f, 100.0f, 44.0f, 8.0f);
        p.addRoundedRectangle (0.0f, 56.0f, 100.0f, 44.0f, 8.0f);
        return p;
    }

    std::unique_ptr<StandardButton> makeGlyphButton (const char* name, juce::juce_wchar glyph, const char* tooltip)
    {
        return std::make_unique<StandardButton> (TRANS (name), new juce::Path (PredefinedGraphics::getInstance().getIconPath (glyph)),
                                                 StandardButton::borderlessButton, TRANS (tooltip), 0.4f);
    }
}

TransportBar::TransportBar (fervaline_engine::EditViewState& vs, fervaline_engine::TransportControl& tc,
                            fervaline_engine::SelectionManager* sm)
    : TransportComponent (vs, tc, sm, false)
{
    layoutToggle = std::make_unique<EmptyShapeButton> (createLayoutToggleShape(), 7);
    layoutToggle->setClickingTogglesState (true);
    // Button and view state share one Value, so a click writes the property and a change made
    // elsewhere flips the button without a listener.
    layoutToggle->getToggleStateValue().referTo (viewState.minimalTransportBar.getPropertyAsValue());
    addAndMakeVisible (layoutToggle.get());

    menuButton = std::make_unique<StandardButton> (TRANS ("Menu"), new juce::Path (PredefinedGraphics::getInstance().mainWindowMenuShape),
                                                   StandardButton::borderlessButton, TRANS ("Show the main menu"), 0.4f);
    undoButton = makeGlyphButton ("Undo", 0xf0e2, "Undo");
    redoButton = makeGlyphButton ("Redo", 0xf01e, "Redo");
    propertiesButton = makeGlyphButton ("Properties", 0xf0ad, "Show the properties panel");

    for (auto* b : { menuButton.get(), undoButton.get(), redoButton.get(), propertiesButton.get() })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    updatePropertiesButton();

    secondTimeDisplay = std::make_unique<CurrentTimeDisplay> (viewState, transport);
    addAndMakeVisible (secondTimeDisplay.get());
    // secondTimeDisplay must exist by now, since the override dereferences it. A call from the
    // base constructor would not have reached this override.
    updateTimecodeFormat();

    transportButtons = std::make_unique<TransportBarButtons> (viewState.edit, transport);
    modeButtons = std::make_unique<TransportBarModeButtons> (viewState, transport);
    tempoReadout = std::make_unique<TransportBarTempoReadout> (viewState);
    addAndMakeVisible (transportButtons.get());
    addAndMakeVisible (modeButtons.get());
    addAndMakeVisible (tempoReadout.get());

    masterPluginsButton = std::make_unique<MasterFiltersComp> ([this] { showMasterPluginsCallout(); });
    // Added hidden; resized decides whether this block or the full chain is seen.
    addChildComponent (masterPluginsButton.get());

    propertiesShower = std::make_unique<PropertiesPanelShower> (*this);

    // Gives the toggle its first colour, which is otherwise set only when the look and feel
    // changes.
    lookAndFeelChanged();

    if (selection != nullptr)
        selection->addChangeListener (this);

    viewState.edit.getUndoManager().addChangeListener (this);
    updateUndoButtons();
}

TransportBar::~TransportBar()
{
    viewState.edit.getUndoManager().removeChangeListener (this);

    if (selection != nullptr)
        selection->removeChangeListener (this);

    // Ends the shower while the bar is still whole, as it watches the bar and keeps a reference to
    // it.
    propertiesShower = nullptr;
}

juce::CallOutBox& TransportBar::showMainMenu()
{
    // The null parent puts the box on the desktop, so the target area is in screen coordinates.
    // The box owns its content and deletes itself once dismissed, so the returned reference must
    // not be kept.
    return juce::CallOutBox::launchAsynchronously (std::make_unique<PopupMainMenu> (viewState.edit),
                                                   menuButton->getScreenBounds(), nullptr);
}

void TransportBar::showMasterPluginsCallout()
{
    if (selection == nullptr)
        return;

    auto chain = std::make_unique<MasterFilterChainComponent> (viewState.edit, *selection);
    // The call-out fits itself round its content, so the chain needs its plug-ins and size before
    // the launch.
    chain->rebuild();
    chain->setSize (300, 40);
    juce::CallOutBox::launchAsynchronously (std::move (chain), masterPluginsButton->getScreenBounds(), nullptr);
}

//==============================================================================
void TransportBar::updateTimecodeFormat()
{
    TransportComponent::updateTimecodeFormat();
    // Format 1 pairs with 0 and any other with 1, so the two displays differ.
    showFormat (*secondTimeDisplay, getSecondDisplayFormat ((int) viewState.edit.getTimecodeFormat()));
}

void TransportBar::lookAndFeelChanged()
{
    if (layoutToggle != nullptr)
        layoutToggle->setColour (EmptyShapeButton::shapeColourId, ::textColour);
}

//==============================================================================
void TransportBar::buttonClicked (juce::Button* b)
{
    if (b == menuButton.get())
        showMainMenu();
    else if (b == propertiesButton.get())
        propertiesShower->setShowing (! propertiesShower->isShowing());
    else if (b == undoButton.get())
        viewState.edit.undoOrRedo (true);
    else if (b == redoButton.get())
        viewState.edit.undoOrRedo (false);
}

void TransportBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Two broadcasters are registered here, so a source that is not the undo manager is the
    // selection.
    if (source == &viewState.edit.getUndoManager())
        updateUndoButtons();
    else
        updatePropertiesButton();
}

void TransportBar::updateUndoButtons()
{
    auto& undoManager = viewState.edit.getUndoManager();
    undoButton->setEnabled (undoManager.canUndo());
    redoButton->setEnabled (undoManager.canRedo());
}

void TransportBar::updatePropertiesButton()
{
    propertiesButton->setEnabled (selection != nullptr && selection->getNumObjectsSelected() > 0);
}

//==============================================================================
TransportBar::Layout TransportBar::getLayout (juce::Rectangle<int> bounds)
{
    Layout l;
    // A bar of 1262 pixels or more gives the full 1250; a narrower one keeps 6 pixels free at
    // either side.
    auto area = bounds.withSizeKeepingCentre (juce::jmin (bounds.getWidth() - 12, 1250), 40);

    // Centres the 280-pixel transport block: in a group of 1250, left takes 625 - 140 = 485, the
    // block runs from 485 to 765 and right gets the last 485. In a group under 280, left is empty
    // and the block keeps its width.
    auto left = area.removeFromLeft (juce::jmax (0, area.getWidth() / 2 - 140));
    auto right = area.withLeft (left.getRight() + 280);
    l.transportButtons = { left.getRight(), area.getY(), 280, area.getHeight() };

    auto toggleSlot = left.removeFromLeft (28);
    l.layoutToggle = toggleSlot.withSizeKeepingCentre (juce::jmin (toggleSlot.getWidth(), 28), juce::jmin (toggleSlot.getHeight(), 28));
    // removeFromLeft yields no more than what remains, so in a narrow bar the later buttons are
    // the first to shrink to nothing.
    l.menuButton = left.removeFromLeft (40);
    l.undoButton = left.removeFromLeft (40);
    l.redoButton = left.removeFromLeft (40);
    l.propertiesButton = left.removeFromLeft (40);
    l.modeButtons = left.withSizeKeepingCentre (juce::jmin (left.getWidth(), 130), left.getHeight());

    l.meterFrame = right.removeFromRight (30);
    l.masterVolume = right.removeFromRight (44).withTrimmedRight (4);
    // Tested after meter and volume have taken their share: 485 - 30 - 44 = 411 shows the chain.
    // The group must be at least 1129 wide, as 1128 leaves exactly 350.
    l.chainShown = right.getWidth() > 350;

    if (l.chainShown)
        l.masterChain = right.removeFromRight (204).withTrimmedRight (4);
    else
        l.masterPluginsButton = right.removeFromRight (54).withTrimmedRight (4);

    // At 1250 with the chain shown, 207 pixels remain, so the displays take 200: 70 for the tempo
    // and 130 for the two times, one above the other.
    auto displays = right.withSizeKeepingCentre (juce::jmin (right.getWidth(), 200), right.getHeight());
    l.tempoReadout = displays.removeFromLeft (70);
    l.timeDisplay = displays.removeFromTop (displays.getHeight() / 2);
    l.secondTimeDisplay = displays;
    return l;
}

void TransportBar::resized()
{
    const auto l = getLayout (getLocalBounds());

    const std::pair<juce::Component*, juce::Rectangle<int>> places[] =
    {
        { layoutToggle.get(), l.layoutToggle }, { menuButton.get(), l.menuButton }, { undoButton.get(), l.undoButton },
        { redoButton.get(), l.redoButton }, { propertiesButton.get(), l.propertiesButton },
        { modeButtons.get(), l.modeButtons }, { transportButtons.get(), l.transportButtons },
        { meterFrame.get(), l.meterFrame }, { masterVolume.get(), l.masterVolume }, { masterChain.get(), l.masterChain },
        { masterPluginsButton.get(), l.masterPluginsButton }, { tempoReadout.get(), l.tempoReadout },
        { timeDisplay.get(), l.timeDisplay }, { secondTimeDisplay.get(), l.secondTimeDisplay }
    };

    // A null child is skipped. Whichever of chain and block is not in use gets an empty rectangle
    // and is hidden below.
    for (auto& [child, area] : places)
        if (child != nullptr)
            child->setBounds (area);

    if (masterChain != nullptr)
        masterChain->setVisible (l.chainShown);

    if (masterPluginsButton != nullptr)
        masterPluginsButton->setVisible (! l.chainShown);
}
