/*
 * Builds the editor's top bar and keeps its buttons in step with the processor. Clicks go from
 * buttonClicked() to the processor, and the button states come back by another path: the undo
 * manager's change messages refresh undo and redo, and the parameter tree's callbacks refresh A
 * and B. A change made elsewhere therefore shows up in the same way as a click. The constructor
 * must create the children before it sets the bounds, and the destructor must unregister the
 * listeners before the children go.
 */
#include "fervaline_FervalineAudioProcessorEditorTitlebar.h"
#include "fervaline_PluginLookAndFeel.h"
#include "fervaline_PluginLookAndFeelInstances.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>
#include <effects/framework/fervaline_SuiteIdentifiers.h>

namespace fervaline
{

namespace
{
    // Without a look-and-feel instances object the path stays empty, so the caller still gets a
    // button it can dereference, just one without a shape.
    std::unique_ptr<IconButton> makeIconButton (int shapeIndex)
    {
        juce::Path shape;

        if (auto* instances = PluginLookAndFeelInstances::getInstance())
            shape = instances->getIconSet().getShape (shapeIndex);

        return std::make_unique<IconButton> (shape, false, 2);
    }

    constexpr int menuIcon = 3, undoIcon = 4, redoIcon = 5;
}

FervalineAudioProcessorEditorTitlebar::FervalineAudioProcessorEditorTitlebar (FervalineAudioProcessor& p)
    : processor (p)
{
    processor.getUndoManager().addChangeListener (this);
    // The listener is attached to this ValueTree object, so it hears property changes in the
    // tree's children as well as the object being pointed at another tree.
    processor.getParameterState().state.addListener (this);

    menuButton = makeIconButton (menuIcon);
    addAndMakeVisible (*menuButton);
    menuButton->addListener (this);

    nameLabel = std::make_unique<juce::Label> (processor.getName(), processor.getName());
    addAndMakeVisible (*nameLabel);
    nameLabel->setJustificationType (juce::Justification::centredLeft);
    // Lets a long name be squeezed to a tenth of its width before the label shortens the text.
    nameLabel->setMinimumHorizontalScale (0.1f);

    undoButton = makeIconButton (undoIcon);
    redoButton = makeIconButton (redoIcon);

    for (auto* b : { undoButton.get(), redoButton.get() })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    // Change messages report later changes only, so the starting state has to be read here.
    updateUndoButtons();

    programSelector = std::make_unique<ProgramSelector> (processor);
    addAndMakeVisible (*programSelector);

    aButton = std::make_unique<IconButton> ((juce::juce_wchar) 'A');
    bButton = std::make_unique<IconButton> ((juce::juce_wchar) 'B');

    for (auto* b : { aButton.get(), bButton.get() })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    updateABButtons();

    logo = std::make_unique<FervalineLogo>();
    addAndMakeVisible (*logo);

    // Comes last because the new size triggers resized(), which dereferences the children, from
    // the menu button to the logo.
    setBounds (getX(), getY(), 640, titleBarHeight);
}

FervalineAudioProcessorEditorTitlebar::~FervalineAudioProcessorEditorTitlebar()
{
    // Unregistering comes first: a callback that arrived after the resets below would dereference
    // empty button pointers.
    processor.getUndoManager().removeChangeListener (this);
    processor.getParameterState().state.removeListener (this);

    logo.reset();
    bButton.reset();
    aButton.reset();
    programSelector.reset();
    redoButton.reset();
    undoButton.reset();
    menuButton.reset();
    nameLabel.reset();
}

void FervalineAudioProcessorEditorTitlebar::updateUndoButtons()
{
    undoButton->setEnabled (processor.getUndoManager().canUndo());
    redoButton->setEnabled (processor.getUndoManager().canRedo());
}

void FervalineAudioProcessorEditorTitlebar::updateABButtons()
{
    // Side 0 lights A and side 1 lights B; another value would leave both unlit. Nothing is
    // notified, so showing a side cannot come back as a click that sets it.
    const auto side = processor.getABState();
    aButton->setToggleState (side == 0, juce::dontSendNotification);
    bButton->setToggleState (side == 1, juce::dontSendNotification);
}

void FervalineAudioProcessorEditorTitlebar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getUndoManager())
        updateUndoButtons();
}

void FervalineAudioProcessorEditorTitlebar::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Parameter changes arrive here too, so the property's identifier picks out the one that
    // matters; which tree it belongs to is not checked.
    if (property == SuiteIDs::state)
        updateABButtons();
}

void FervalineAudioProcessorEditorTitlebar::valueTreeRedirected (juce::ValueTree&)
{
    // A restored state brings its own side.
    updateABButtons();
}

void FervalineAudioProcessorEditorTitlebar::buttonClicked (juce::Button* button)
{
    if (button == menuButton.get())
    {
        // The menu is shown asynchronously and this method returns at once. The editor may be
        // closed while the menu is open, so the callback holds a SafePointer, which turns null
        // when the bar is deleted.
        createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (menuButton.get()),
                                    [safeThis = juce::Component::SafePointer<FervalineAudioProcessorEditorTitlebar> (this)] (int result)
                                    {
                                        if (auto* bar = safeThis.getComponent())
                                            bar->menuItemChosen (result);
                                    });
    }
    else if (button == undoButton.get())
    {
        processor.getUndoManager().undo();
    }
    else if (button == redoButton.get())
    {
        processor.getUndoManager().redo();
    }
    else if (button == aButton.get())
    {
        processor.setABState (0);
    }
    else if (button == bButton.get())
    {
        processor.setABState (1);
    }
}

juce::PopupMenu FervalineAudioProcessorEditorTitlebar::createMenu()
{
    // The ticks come from the processor each time the menu is built. Scheme numbers and item ids
    // differ: dark is scheme 0 but item 2, because PopupMenu reserves 0 for a dismissed menu.
    const auto scheme = processor.getColourScheme();

    juce::PopupMenu schemes;
    schemes.addItem (lightItemId, juce::translate ("Light"), true, scheme == 1);
    schemes.addItem (darkItemId, juce::translate ("Dark"), true, scheme == 0);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSubMenu (juce::translate ("Colour Scheme"), schemes);
    menu.addSeparator();
    menu.addItem (aboutItemId, juce::translate ("About..."));
    return menu;
}

void FervalineAudioProcessorEditorTitlebar::menuItemChosen (int result)
{
    switch (result)
    {
        case aboutItemId:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, juce::translate ("About..."),
                                                    juce::translate ("We need an about box here"));
            break;

        case darkItemId:    processor.setColourScheme (0); break;
        case lightItemId:   processor.setColourScheme (1); break;
        default:            break;
    }
}

//==============================================================================
void FervalineAudioProcessorEditorTitlebar::lookAndFeelChanged()
{
    // Also reached through parentHierarchyChanged(), since a component without its own
    // look-and-feel inherits its parent's. Under another kind of look-and-feel the label keeps the
    // font it has.
    if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        nameLabel->setFont (lf->getDefaultFont().withPointHeight (21.0f));
}

void FervalineAudioProcessorEditorTitlebar::resized()
{
    // At a width of 640, w3 is 213. The menu takes 0 to 33, redo 173 to 213 and undo 133 to 173,
    // which leaves at most 100 pixels for the name. A starts at 427, B at 467 and the logo at 531.
    const auto width = getWidth();
    const auto w3 = (int) ((float) width * 0.3333f);

    auto left = getLocalBounds().removeFromLeft (w3);
    menuButton->setBounds (left.removeFromLeft (33).withSizeKeepingCentre (19, 19));
    // Redo is cut off before undo because slices come from the right edge: the first one is the
    // outermost, which puts undo to the left of redo.
    redoButton->setBounds (left.removeFromRight (40).withSizeKeepingCentre (17, 17));
    undoButton->setBounds (left.removeFromRight (40).withSizeKeepingCentre (17, 17));

    // Rounded up, with 5 pixels to spare. removeFromLeft() limits the result to what the buttons
    // have left over.
    const auto nameWidth = (int) std::ceil (nameLabel->getFont().getStringWidthFloat (nameLabel->getText())) + 5;
    nameLabel->setBounds (left.removeFromLeft (nameWidth));

    programSelector->setBounds (getLocalBounds().withSizeKeepingCentre (w3, getHeight()));

    auto right = getLocalBounds().removeFromRight (w3);
    aButton->setBounds (right.removeFromLeft (40).withSizeKeepingCentre (17, 17));
    bButton->setBounds (right.removeFromLeft (40).withSizeKeepingCentre (17, 17));

    // Empty bounds hide the logo in a bar of 145 pixels or less.
    logo->setBounds (width > 145 ? getLocalBounds().removeFromRight (109) : juce::Rectangle<int>());
}

void FervalineAudioProcessorEditorTitlebar::paint (juce::Graphics& g)
{
    g.setColour (findColour (PluginLookAndFeel::lineColourId));
    g.fillRect (getLocalBounds().removeFromBottom (1));

    g.setColour (findColour (PluginLookAndFeel::faintLineColourId));
    // The separators follow the thirds used in resized(): at 640 wide they stand at x = 213 and x
    // = 426.
    g.fillRect (juce::roundToInt ((float) getWidth() * 0.333f), 0, 1, getHeight());
    g.fillRect (juce::roundToInt ((float) getWidth() * 0.666f), 0, 1, getHeight());
}

} // namespace fervaline
