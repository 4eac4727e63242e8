/*
 * Runs a floating editor window from show() to its destruction. show() makes it visible and starts
 * a timer; each tick refreshes the lock button and lets the Edit's tab decide whether the window
 * stays visible. Hiding stops that timer, so a hidden window does not come back through its own
 * checks and needs show() again. Coming to the front moves the window to the end of a shared
 * static list, which bringAllToFront() and hideAll() walk. Keys go to the application's command
 * manager when there is one, while Escape and the close button both end in
 * userTriedToCloseWindow().
 */
#include "PluginWindowBase.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../FervalineLookAndFeel.h"
#include "../PredefinedGraphics.h"
#include "../macros/FervalineCommandManager.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

using namespace fervaline_engine;

PluginWindowBase::PluginWindowBase (const juce::String& title, int minimumWidth, int minimumHeight,
                                    juce::Component* content, juce::Colour background, juce::Point<int> position)
    : DocumentWindow (title, background, DocumentWindow::closeButton, true),
      lockButton (TRANS ("Lock"), juce::Colours::transparentBlack, juce::Colours::transparentBlack, juce::Colours::transparentBlack)
{
    FERVALINE_CRASH_TRACER

    setColour (DocumentWindow::textColourId, juce::Colours::white);
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (DocumentWindow::closeButton, true);

    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* lf = instances->getRoles().pluginWindowLookAndFeel)
            setLookAndFeel (lf);

    // The title bar never leaves the top of the screen.
    if (auto* c = getConstrainer())
        c->setMinimumOnscreenAmounts (0x10000, 50, 30, 50);

    lockButton.setWantsKeyboardFocus (false);
    lockButton.addListener (this);
    // The call names Component because ResizableWindow's version asserts against children added
    // beside the content, and this button belongs to the title bar.
    Component::addAndMakeVisible (lockButton);

    setTopLeftPosition (position);
    // Passing true fits the window to the content's present size, so the content needs its size
    // before it is handed over. The limits set below can still change the result.
    setContentOwned (content, true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, 4000, 4000);
    setBoundsConstrained (getBounds().withPosition (position));

    if (auto* commands = FervalineCommandManager::getInstance())
    {
        commandKeys = commands->getKeyMappings();
        addKeyListener (commandKeys);
    }
}

PluginWindowBase::~PluginWindowBase()
{
    // The key mappings belong to the command manager. When that has gone first, the stored pointer
    // must not be used, and there is no listener left to take off.
    if (commandKeys != nullptr && FervalineCommandManager::getInstance() != nullptr)
        removeKeyListener (commandKeys);

    removeFromActiveWindows (this);
    stopTimer();
    setLookAndFeel (nullptr);
}

void PluginWindowBase::show()
{
    FERVALINE_CRASH_TRACER

    setVisible (true);
    // Reaching the front ends in broughtToFront(), which also refreshes the title and the window's
    // place in the list. False leaves the keyboard focus where it is.
    toFront (false);
    startTimer (tabCheckIntervalMs);
    setBoundsConstrained (getBounds());
}

void PluginWindowBase::updateWindowTitle()
{
    setName (getWindowTitle());
}

void PluginWindowBase::updateLockButton()
{
    // A window nobody owns cannot be closed by its state: it shows as locked.
    const bool locked = windowConnection.master == nullptr || windowConnection.isWindowLocked();

    auto& graphics = PredefinedGraphics::getInstance();
    auto* path = locked ? &graphics.sidePanelLockedShape : &graphics.sidePanelUnlockedShape;

    // The address of the shared shape stands for the state last shown. The timer calls this at
    // each tick, so an unchanged state must end here without setting shape and colours again.
    if (path == currentLockPath)
        return;

    currentLockPath = path;
    lockButton.setShape (*path, false, true, false);

    const auto normal = locked ? red : contrastingTextColour (background, 0.8f);
    const auto over = normal.brighter (0.4f);
    lockButton.setColours (normal, over, over);
}

//==============================================================================
juce::Array<juce::WeakReference<juce::Component>>& PluginWindowBase::getActiveWindows()
{
    static juce::Array<juce::WeakReference<juce::Component>> windows;
    return windows;
}

void PluginWindowBase::removeFromActiveWindows (const juce::Component* window)
{
    auto& windows = getActiveWindows();

    // Walking backwards keeps the remaining indices right after a removal. Entries whose window
    // has gone read as null and stay; bringAllToFront() clears those.
    for (int i = windows.size(); --i >= 0;)
        if (auto* c = windows.getReference (i).get(); c != nullptr && c == window)
            windows.remove (i);
}

void PluginWindowBase::bringAllToFront()
{
    auto& windows = getActiveWindows();
    windows.removeIf ([] (auto& w) { return w.get() == nullptr; });

    // A copy: coming to the front reorders the list.
    for (auto w : juce::Array<juce::WeakReference<juce::Component>> (windows))
        if (auto* c = w.get())
            c->toFront (false);
}

void PluginWindowBase::hideAll()
{
    for (auto& w : getActiveWindows())
        if (auto* c = w.get())
            c->setVisible (false);
}

//==============================================================================
void PluginWindowBase::closeButtonPressed()
{
    userTriedToCloseWindow();
}

void PluginWindowBase::resized()
{
    DocumentWindow::resized();
    // The button takes the last 36 pixels of the title bar, less 5 at each side and 4 above and
    // below, which makes it 26 wide.
    lockButton.setBounds (getTitleBarArea().removeFromRight (36).reduced (5, 4));
}

void PluginWindowBase::visibilityChanged()
{
    DocumentWindow::visibilityChanged();

    if (! isVisible())
        stopTimer();
}

void PluginWindowBase::broughtToFront()
{
    DocumentWindow::broughtToFront();
    updateWindowTitle();

    // Removing before adding keeps one entry per window and puts the latest at the end. With A, B,
    // C in the list, raising A gives B, C, A.
    removeFromActiveWindows (this);
    getActiveWindows().add (this);
}

bool PluginWindowBase::keyPressed (const juce::KeyPress& key)
{
    // Escape always closes, whatever the key mappings say it does elsewhere.
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }

    if (auto* commands = FervalineCommandManager::getInstance())
        return commands->getKeyMappings()->keyPressed (key, this);

    return false;
}

bool PluginWindowBase::keyStateChanged (bool isKeyDown)
{
    if (auto* commands = FervalineCommandManager::getInstance())
        return commands->getKeyMappings()->keyStateChanged (isKeyDown, this);

    return false;
}

void PluginWindowBase::buttonClicked (juce::Button* b)
{
    if (b == &lockButton)
    {
        // The connection holds the lock state, so it is changed first and the button then reads it
        // back.
        windowConnection.setWindowLocked (! windowConnection.isWindowLocked());
        updateLockButton();
        repaint();
    }
}

void PluginWindowBase::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    if (auto* manager = FervalineCommandManager::getInstance())
        for (int i = 0; i < manager->getNumCommands(); ++i)
            if (auto* info = manager->getCommandForIndex (i))
                commands.add (info->commandID);
}

void PluginWindowBase::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* manager = FervalineCommandManager::getInstance())
        manager->getMacroCommandInfo (id, info);
}

bool PluginWindowBase::perform (const InvocationInfo& invocation)
{
    // Escape can also arrive as the key of a command invocation instead of through keyPressed(),
    // and has to close the window here too.
    if (invocation.keyPress.getKeyCode() == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }

    if (auto* manager = FervalineCommandManager::getInstance())
        return manager->invoke (invocation, false);

    return false;
}

//==============================================================================
void PluginWindowBase::timerCallback()
{
    updateLockButton();
    // A minimised window is not showing, so this hides it, which stops the timer through
    // visibilityChanged(). With a master, followEditTab() runs next in the same tick and can
    // decide otherwise.
    setVisible (isShowing());

    if (windowConnection.master != nullptr)
        followEditTab();
}

void PluginWindowBase::followEditTab()
{
    auto* edit = windowConnection.master->getEdit();
    auto* windows = WindowManager::getInstance();

    // A plug-in outside any Edit, or a program without main windows, has no tab to follow.
    if (edit == nullptr || windows == nullptr)
        return;

    // The first main window that has a tab for this Edit decides, and later ones are not asked.
    for (auto* mainWindow : windows->getWindows())
    {
        if (auto* content = mainWindow->getContent())
        {
            if (auto* tab = content->getEditTabFor (*edit))
            {
                setVisible (tab->isShowing());
                return;
            }
        }
    }

    setVisible (false);
}
