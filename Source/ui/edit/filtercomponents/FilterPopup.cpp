/*
 * Runs the plug-in chooser's window from opening to result. The constructor fills the tree and
 * restores the last openness of its folders, and show places the window and starts the timer. Both
 * choose and dismiss finish through endWith, which stops the timer, leaves the modal state and
 * hides the window. The destructor stores the openness for the next pop-up. The chosen type
 * belongs to the tree, so it must be used before the pop-up is deleted.
 */
#include "FilterPopup.h"

#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"

FilterPopup::FilterPopup (std::unique_ptr<FilterSubset> rootToOwn)
    : juce::Component (TRANS ("Plugins")),
      root (std::move (rootToOwn)),
      openCloseButton (TRANS ("Open/close all folders"), StandardButton::plainButton, {})
{
    setOpaque (true);

    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* laf = instances->getRoles().lookAndFeel)
            setLookAndFeel (laf);

    tree.setDefaultOpenness (openAllFolders || countAllSubItems (*root) < 50);
    tree.setRootItemVisible (false);
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    tree.setRootItem (root.get());

    // In a large tree whose folders start closed, the built-in types are still opened; the saved
    // state restored below can close them again.
    if (auto* builtIns = root->getSubItem (0); builtIns != nullptr && ! builtIns->isOpen())
        builtIns->setOpen (true);

    addAndMakeVisible (tree);
    addAndMakeVisible (openCloseButton);
    openCloseButton.addListener (this);

    if (auto& last = LastTreeOpenness::getInstance().state)
        tree.restoreOpennessState (*last, true);
}

FilterPopup::~FilterPopup()
{
    // The state has to be read while the tree still has its root, and the tree must let go of the
    // root before the root is deleted.
    LastTreeOpenness::getInstance().state = tree.getOpennessState (true);
    tree.setRootItem (nullptr);
    root.reset();
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> FilterPopup::getPopupBounds (juce::Rectangle<int> area, juce::Point<int> mouse)
{
    const int w = (int) (area.getWidth() * 0.3);
    const int h = (int) (area.getHeight() * 0.8);
    // In an area of 1000 x 800 at the origin with the mouse at (500, 400), the window is 300 x 640
    // and would start at (275, 240); its bottom would then be at 880, so it is moved up to y =
    // 152.
    return juce::Rectangle<int> (mouse.x - w * 3 / 4, mouse.y - h / 4, w, h).constrainedWithin (area.reduced (8));
}

void FilterPopup::show()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getPrimaryDisplay();

    if (auto* active = juce::TopLevelWindow::getActiveTopLevelWindow())
        display = desktop.getDisplays().getDisplayForRect (active->getScreenBounds());

    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1024, 768);
    setBounds (getPopupBounds (area, desktop.getMainMouseSource().getScreenPosition().roundToInt()));

    // A window that is always on top would cover an ordinary pop-up, so the pop-up joins that
    // layer if any desktop component is in it.
    bool anyOnTop = false;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        anyOnTop = anyOnTop || desktop.getComponent (i)->isAlwaysOnTop();

    setAlwaysOnTop (anyOnTop);
    addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    setVisible (true);
    startTimer (foregroundCheckIntervalMs);
}

void FilterPopup::choose (FilterType* type)
{
    chosen = type;
    endWith (1);
}

void FilterPopup::dismiss()
{
    chosen = nullptr;
    endWith (0);
}

void FilterPopup::endWith (int result)
{
    stopTimer();

    if (isCurrentlyModal (false))
        exitModalState (result);

    setVisible (false);
}

void FilterPopup::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (contrastingTextColour (background, 0.3f));
    g.fillRect (4, tree.getBottom(), juce::jmax (0, getWidth() - 8), 1);
}

void FilterPopup::resized()
{
    auto r = getLocalBounds().reduced (3);
    openCloseButton.setBounds (r.removeFromBottom (20).removeFromRight (150));
    r.removeFromBottom (3);
    tree.setBounds (r);
}

bool FilterPopup::keyPressed (const juce::KeyPress&)
{
    // Only keys the tree view left alone arrive here.
    dismiss();
    return true;
}

void FilterPopup::inputAttemptWhenModal()
{
    dismiss();
}

void FilterPopup::buttonClicked (juce::Button*)
{
    openAllFolders = ! openAllFolders;
    tree.setDefaultOpenness (openAllFolders);
    // The root's own row is hidden, so a closed root would leave the tree blank with nothing to
    // click.
    root->setOpen (true);
}

void FilterPopup::timerCallback()
{
    if (! isForegroundProcess())
        dismiss();
}

//==============================================================================
LastTreeOpenness& LastTreeOpenness::getInstance()
{
    if (instance == nullptr)
        instance = new LastTreeOpenness();

    return *instance;
}

LastTreeOpenness::~LastTreeOpenness()
{
    // Clears the pointer so that it does not dangle after JUCE deletes the object at shutdown.
    instance = nullptr;
}
