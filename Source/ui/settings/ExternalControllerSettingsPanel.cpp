/*
 * Shows the controllers of the ExternalControllerManager as list rows and turns the selected row
 * into a selected surface. The names are copied into controllerNames, which decides how many rows
 * there are, while ports and state are fetched live from the manager by the same row number.
 * Selecting a row passes the controller's surface to selectionManager, with which the detail
 * holder is built. After a change message or the making of a new surface the names are read again
 * and the row is found again by name. The manager may be absent, so it is asked for at each use
 * and tested for null.
 */
#include "ExternalControllerSettingsPanel.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../FramedComponent.h"
#include "../LookAndFeelInstances.h"
#include "../StandardButton.h"
#include "../propertypanels/DetailComponentHolder.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // Never creates the manager, so opening or destroying the page can't bring it to life. Callers
    // have to cope with null.
    ExternalControllerManager* getManager()
    {
        return ExternalControllerManager::getInstanceWithoutCreating();
    }

    /** Texts grow by a fifth while the user's (Unicode) typeface stands in for the built-in one. */
    float scaledFontHeight (float height)
    {
        auto* instances = LookAndFeelInstances::getInstanceWithoutCreating();
        // Missing instances or a missing typeface count as built-in and leave the height alone.
        // With a substituted typeface a height of 14 becomes 16.8.
        const bool unicode = instances != nullptr && instances->getCurrentTypeface() != nullptr && ! instances->isUsingBuiltInTypeface();
        return unicode ? height * 1.2f : height;
    }

    juce::String portOrNone (const juce::String& port)
    {
        return port.isNotEmpty() ? port : ExternalController::getNoDeviceSelectedText();
    }
}

//==============================================================================
ExternalControllerSettingsPanel::ExternalControllerSettingsPanel()
    : SettingsPanelComponent (TRANS ("Control Surfaces"))
{
    // Read before the list is made, because getNumRows answers from this array.
    if (auto* manager = getManager())
        controllerNames = manager->getAllControllerNames();

    surfaceList = std::make_unique<juce::ListBox> (TRANS ("Devices"), this);
    surfaceList->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    surfaceList->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    surfaceList->updateContent();

    listFrame = std::make_unique<FramedComponent>();
    // The frame gets a plain pointer; surfaceList remains the owner of the list.
    listFrame->setContentComponent (surfaceList.get(), 6);
    addAndMakeVisible (*listFrame);

    createButton = std::make_unique<StandardButton> (TRANS ("Create New Custom Control Surface") + "...", StandardButton::plainButton, juce::String());
    createButton->addListener (this);
    addAndMakeVisible (*createButton);

    detailHolder = std::make_unique<DetailComponentHolder> (selectionManager);
    addAndMakeVisible (*detailHolder);

    // Listening starts last, once the list that refreshList works on exists.
    if (auto* manager = getManager())
        manager->addChangeListener (this);
}

ExternalControllerSettingsPanel::~ExternalControllerSettingsPanel()
{
    // Stops the change messages before anything is torn down, since refreshList uses surfaceList
    // without a null test.
    if (auto* manager = getManager())
        manager->removeChangeListener (this);

    // The selection is dropped and the panel emptied while the holder still exists.
    selectionManager.deselectAll();
    detailHolder->clearPanel();
    createButton->removeListener (this);
    createButton = nullptr;
    // The frame goes before the list it points to, and the list loses its pointer to this page
    // before it is destroyed itself.
    listFrame = nullptr;
    surfaceList->setModel (nullptr);
    surfaceList = nullptr;
    detailHolder = nullptr;
}

juce::String ExternalControllerSettingsPanel::getHelpText()
{
    return getHelpHeading (getName()) + "\r\n"
             + TRANS ("If you have any external control surfaces or MIDI controllers, you can enable or add them here.")
             + "\r\n\r\n"
             + TRANS ("Once enabled you can edit their mappings by selecting the surface from the list.");
}

juce::Component* ExternalControllerSettingsPanel::getContentComponent()
{
    return detailHolder.get();
}

//==============================================================================
ExternalController* ExternalControllerSettingsPanel::getController (int row) const
{
    // The row number indexes the manager's controllers, while the names come from
    // getAllControllerNames, so both have to be in the same order for a row to be consistent.
    if (auto* manager = getManager())
        return manager->getControllers()[row];

    return nullptr;
}

juce::StringArray ExternalControllerSettingsPanel::getRowTexts (int row) const
{
    auto* controller = getController (row);

    if (controller == nullptr)
        return {};

    // The order is that of the drawn columns. An unset port gets the "no device" text, so the
    // result has three entries or, without a controller, none.
    return { controllerNames[row], portOrNone (controller->getMidiInputPort()), portOrNone (controller->getMidiOutputPort()) };
}

bool ExternalControllerSettingsPanel::isRowActive (int row) const
{
    // A controller on a MIDI input is in use while its port is there; others by their switch.
    auto* controller = getController (row);
    return controller != nullptr && controller->isEnabled();
}

int ExternalControllerSettingsPanel::getNumRows()
{
    return controllerNames.size();
}

void ExternalControllerSettingsPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
    {
        g.fillAll (mediaListHighlight);
    }
    else
    {
        g.setColour (textColour.withAlpha (0.1f));
        g.fillRect (0, height - 1, width, 1);
    }

    const auto texts = getRowTexts (row);

    // A row whose controller has gone since the names were read keeps its background but draws no
    // text.
    if (texts.isEmpty())
        return;

    g.setFont (scaledFontHeight (14.0f));
    g.setColour (textColour.withAlpha (isRowActive (row) ? 1.0f : 0.6f));

    // The last column takes what the division leaves over: a width of 800 gives columns of 266,
    // 266 and 268. The first text starts 6 pixels in and is narrowed by as much, so it ends at its
    // column's edge.
    const int third = width / 3;
    g.drawText (texts[0], 6, 0, third - 6, height, juce::Justification::centredLeft, true);
    g.drawText (texts[1], third, 0, third, height, juce::Justification::centredLeft, true);
    g.drawText (texts[2], 2 * third, 0, width - 2 * third, height, juce::Justification::centredLeft, true);
}

void ExternalControllerSettingsPanel::selectedRowsChanged (int lastRowSelected)
{
    // A row without a controller, or a controller without a surface, clears the selection, so the
    // previous surface doesn't stay selected.
    auto* controller = getController (lastRowSelected);

    if (controller != nullptr && controller->getSurface() != nullptr)
        selectionManager.selectOnly (controller->getSurface());
    else
        selectionManager.deselectAll();
}

// The row number is ignored: what gets deleted is the selection that selectedRowsChanged made.
void ExternalControllerSettingsPanel::deleteKeyPressed (int)
{
    // The surface's class decides what may go.
    selectionManager.deleteSelected();
}

void ExternalControllerSettingsPanel::selectRowNamed (const juce::String& name)
{
    // An empty or unknown name gives -1, which clears the list's selection below. Of equal names
    // the first row is taken.
    const int row = name.isNotEmpty() ? controllerNames.indexOf (name) : -1;

    if (row >= 0)
        surfaceList->selectRow (row);
    else
        surfaceList->deselectAllRows();

    // A row that stays selected while its controller changed sends no change of its own.
    selectedRowsChanged (row);
    surfaceList->repaint();
}

void ExternalControllerSettingsPanel::refreshList()
{
    // Has to be read before controllerNames is replaced, as the row number belongs to the old
    // list. With B selected in A, B, C, removing A moves B from row 1 to row 0, and row 1 would
    // now be C.
    const auto selectedName = surfaceList->getNumSelectedRows() > 0 ? controllerNames[surfaceList->getSelectedRow (0)]
                                                                    : juce::String();

    if (auto* manager = getManager())
        controllerNames = manager->getAllControllerNames();
    else
        controllerNames.clear();

    surfaceList->updateContent();
    selectRowNamed (selectedName);
}

void ExternalControllerSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshList();
}

void ExternalControllerSettingsPanel::buttonClicked (juce::Button* button)
{
    if (button == createButton.get())
        createCustomControlSurface();
}

void ExternalControllerSettingsPanel::createCustomControlSurface()
{
    juce::String name;

    // Cancelling leaves before the manager is even asked for.
    if (! ApplicationServices::get().showTextEntryBox (TRANS ("New Custom Control Surface"), TRANS ("Create a new custom control surface"),
                                                       TRANS ("Name") + ":", name))
        return;

    auto* manager = getManager();

    // A name of nothing but spaces counts as empty; trimming is for this test only, and the name
    // is used as typed.
    if (name.trim().isEmpty() || manager == nullptr)
        return;

    // A second surface of a name would share the first one's settings: the manager refuses it,
    // and the user hears why instead of seeing nothing happen.
    if (manager->getAllControllerNames().contains (name))
    {
        // The name is put in after translation, so the text that is looked up stays the same for
        // any name.
        ApplicationServices::get().showWarningMessage (TRANS ("New Custom Control Surface"),
                                                       TRANS ("A control surface called \"XYZ\" already exists.").replace ("XYZ", name));
        return;
    }

    if (! manager->createCustomController (name))
        return;

    // The names are read here without waiting for a change message, so the new row exists when
    // selectRowNamed looks for it.
    controllerNames = manager->getAllControllerNames();
    surfaceList->updateContent();
    selectRowNamed (name);
}

//==============================================================================
void ExternalControllerSettingsPanel::paint (juce::Graphics& g)
{
    // The box ends 4 pixels above the detail holder, whose height was set by resized.
    auto area = getLocalBounds().withTrimmedBottom (detailHolder->getHeight() + 4);

    if (auto* laf = dynamic_cast<FervalineLookAndFeel*> (&getLookAndFeel()))
        laf->drawPanelBox (g, area);
    else
        g.fillAll (containerBackground);
}

void ExternalControllerSettingsPanel::resized()
{
    auto r = getLocalBounds();
    // A quarter of the height, but at least 100: a page 600 high gives 150, one 300 high gives 100
    // instead of 75.
    detailHolder->setBounds (r.removeFromBottom (juce::jmax (100, juce::roundToInt (getHeight() * 0.25))));

    r = r.reduced (6);
    r = r.withWidth (juce::jmin (800, r.getWidth()));

    // The strip is cut off first and the list gets the rest. Of its 32 pixels, 4 above and 4 below
    // stay free, so the button is 24 high.
    auto buttonStrip = r.removeFromBottom (32).reduced (0, 4);
    createButton->setBounds (buttonStrip.withWidth (juce::jmin (300, buttonStrip.getWidth())));
    listFrame->setBounds (r);
}
