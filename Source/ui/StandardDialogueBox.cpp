#include "StandardDialogueBox.h"
#include "ColourVariables.h"
#include "DialogueContentPane.h"
#include "mainwindow/MainWindow.h"

StandardDialogueBox::InternalSelectable::InternalSelectable (StandardDialogueBox& d)
    : dialog (d)
{
    self.add (this);
    propertySet = std::make_unique<PropertyCompSet> (self);
}

StandardDialogueBox::InternalSelectable::~InternalSelectable()
{
    notifyListenersOfDeletion();
    propertySet = nullptr;
}

//==============================================================================
StandardDialogueBox::StandardDialogueBox (const juce::String& name, int columns, int rows, int width)
    : juce::DialogWindow (name, juce::Colours::white.overlaidWith (containerBackground), true, false),
      numRows (rows), numColumns (columns), columnWidth (width),
      internalSelectable (std::make_unique<InternalSelectable> (*this))
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar (true);
}

StandardDialogueBox::~StandardDialogueBox()
{
    // The rows lose their object first: a text row that commits as the window loses the focus
    // must not reach this half-destroyed dialog.
    internalSelectable = nullptr;

    exitModalState (0);
    setVisible (false);

    if (auto* mainWindow = MainWindow::getFirstMainWindow())
        if (! mainWindow->isCurrentlyBlockedByAnotherModalComponent())
            mainWindow->grabKeyboardFocus();

    clearContentComponent();
}

StandardDialogueBox::InternalSelectable& StandardDialogueBox::getInternalSelectable() noexcept
{
    return *internalSelectable;
}

PropertyCompSet& StandardDialogueBox::getPropertySet() noexcept
{
    return internalSelectable->getPropertySet();
}

void StandardDialogueBox::buttonPressed (int buttonIndex)
{
    if (buttonIndex == 0)
        closeButtonPressed();
}

//==============================================================================
void StandardDialogueBox::createContent()
{
    setContentOwned (new DialogueContentPane (numRows, numColumns, columnWidth, rowHeight,
                                              getPropertySet(), getButtonNames()),
                     true);
}

void StandardDialogueBox::launch()
{
    if (getContentComponent() == nullptr)
        createContent();

    if (auto* parent = getParentComponent())
        setCentrePosition (parent->getLocalBounds().getCentre());
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());

    // On the desktop only now that it has its size: a window manager that saw it first as an
    // empty window kept it at its smallest (128 x 128) with the rows squeezed into that.
    if (! isOnDesktop())
        addToDesktop (getDesktopWindowStyleFlags());

    toFront (true);

    if (! isCurrentlyModal())
    {
        enterModalState (false, nullptr, false);
        setVisible (true);
        grabKeyboardFocus();
    }
}

void StandardDialogueBox::refreshContent()
{
    if (auto* pane = dynamic_cast<DialogueContentPane*> (getContentComponent()))
        pane->getPropertyPanel().refreshAllProperties();
}
