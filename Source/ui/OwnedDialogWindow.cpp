/*
 * A dialog window that owns its content and deletes itself on its close button or, if enabled, on
 * Escape, so it has to be created with new. Its destructor saves the position under the setting
 * key, if there is one, and the constructor restores it. AsyncFocusGrabber is separate: it gives a
 * component keyboard focus from a later message.
 */
#include "OwnedDialogWindow.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

OwnedDialogWindow::OwnedDialogWindow (juce::Component* content, const Options& options)
    : juce::DocumentWindow (options.title, options.background, juce::DocumentWindow::closeButton),
      positionSettingKey (options.positionSettingKey),
      escapeKeyCloses (options.escapeKeyCloses)
{
    setUsingNativeTitleBar (options.useNativeTitleBar);
    setContentOwned (content, true);
    setResizable (options.resizable, options.useBottomRightCornerResizer);

    // A saved "120 80" splits into two tokens; no key gives an empty array, whose missing items
    // read as 0 and whose size fails the check below.
    auto position = positionSettingKey.isEmpty()
                      ? juce::StringArray()
                      : juce::StringArray::fromTokens (ApplicationServices::get().getUserSetting (positionSettingKey, {}).toString(), " ", {});

    // A place on a screen that has gone since (or a mangled setting) falls back to the centre.
    auto saved = getBounds().withPosition (position[0].getIntValue(), position[1].getIntValue());
    auto onScreen = false;

    // Only the top 30 pixels are tested, so a window whose upper strip would be off every screen
    // is centred even if its lower part would show.
    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
        onScreen = onScreen || display.userArea.intersects (saved.withHeight (30));

    if (position.size() == 2 && onScreen)
        setTopLeftPosition (saved.getPosition());
    else
        centreWithSize (getWidth(), getHeight());
}

OwnedDialogWindow::~OwnedDialogWindow()
{
    if (positionSettingKey.isNotEmpty())
        ApplicationServices::get().setUserSetting (positionSettingKey, juce::String (getX()) + " " + juce::String (getY()));

    clearContentComponent();
}

void OwnedDialogWindow::closeButtonPressed()
{
    delete this;
}

bool OwnedDialogWindow::keyPressed (const juce::KeyPress& key)
{
    if (escapeKeyCloses && key == juce::KeyPress::escapeKey)
    {
        // Nothing of the window may be used after this; the return value is a constant.
        delete this;
        return true;
    }

    return juce::DocumentWindow::keyPressed (key);
}

//==============================================================================
void AsyncFocusGrabber::post (juce::Component& c)
{
    // The component may be deleted or hidden before the message runs, so the lambda holds a
    // SafePointer and checks both.
    juce::Component::SafePointer<juce::Component> target (&c);

    juce::MessageManager::callAsync ([target]
    {
        if (target != nullptr && target->isShowing())
            target->grabKeyboardFocus();
    });
}
