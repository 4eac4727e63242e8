/*
 * Wraps a new MixerComponent in a resizable desktop window and passes the close button on to a
 * callback; the window never deletes itself.
 */
#include "MixerWindow.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

MixerWindow::MixerWindow (Edit& edit, TransportControl& transport, SelectionManager& selection)
    : DocumentWindow (TRANS ("Mixer") + " - " + edit.getName(), containerBackground, DocumentWindow::closeButton, false),
      mixer (new MixerComponent (edit, transport, selection))
{
    setUsingNativeTitleBar (true);

    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* lf = instances->getRoles().pluginWindowLookAndFeel)
            setLookAndFeel (lf);

    // The size must be set before the next call, which fits the window to its content.
    mixer->setSize (defaultWidth, defaultHeight);
    setContentOwned (mixer, true);
    setResizable (true, false);
    setResizeLimits (200, 150, 8000, 4000);
    centreWithSize (getWidth(), getHeight());
}

MixerWindow::~MixerWindow()
{
    // This deletes the mixer, which the window owns as its content; the raw pointer must not be
    // used afterwards.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void MixerWindow::closeButtonPressed()
{
    if (onCloseRequest != nullptr)
        onCloseRequest();
}
