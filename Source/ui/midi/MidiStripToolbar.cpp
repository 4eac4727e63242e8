/*
 * Builds the strip of buttons beside the pop-out keyboard and turns clicks and menu choices into
 * calls on the shared MidiToolStatus. The tool settings live in that status: clicks write to it,
 * and updateButtonStates reads it back into highlights, texts and the selected swatch. Each menu
 * has a create method that encodes values in item ids, an apply method that decodes them, and a
 * show method that runs the menu between the two. Menus and dialogs run modally and the toolbar
 * can be deleted meanwhile, so the show methods check a safe pointer before they go on. Colour,
 * length and velocity changes need the selection manager and are dropped without one.
 */
#include "MidiStripToolbar.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../PredefinedGraphics.h"
#include "MidiPopoutKeyboard.h"
#include "../edit/TrackComponent.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // The controller-type menu's ids are the type + 2; a program-change bank's id carries the
    // bank + 1 in its upper 16 bits.
    constexpr int typeItemOffset = 2;

    std::unique_ptr<StandardButton> makeNamedButton (const juce::String& name, const juce::String& tooltip)
    {
        return std::make_unique<StandardButton> (name, nullptr, nullptr, tooltip, 0.4f);
    }

    std::unique_ptr<StandardButton> makeTextButton (const juce::String& name, const juce::String& tooltip)
    {
        auto b = std::make_unique<StandardButton> (name, StandardButton::plainButton, tooltip);
        // The velocity and length buttons made here open menus, so they react to the press instead
        // of the release.
        b->setTriggeredOnMouseDown (true);
        return b;
    }

    juce::Path getLineToolShape()
    {
        // Strokes a copy, so the shared shape in PredefinedGraphics stays as it is.
        // createStrokedPath accepts the same path as source and destination.
        juce::Path line;
        line.addPath (PredefinedGraphics::getInstance().diagonalLineShape);
        juce::PathStrokeType (1.5f).createStrokedPath (line, line);
        return line;
    }
}

//==============================================================================
MidiStripToolbar::ToolButton::ToolButton (int tool, const juce::String& name, const juce::Path& icon,
                                          const juce::String& tooltip, float iconScale)
    : StandardButton (name, new juce::Path (icon), nullptr, tooltip, iconScale),
      toolIndex (tool)
{
}

//==============================================================================
MidiStripToolbar::ColourPickerComp::ColourPickerComp()
{
    // The name is also the action message: mouseUp sends it and actionListenerCallback compares
    // against it, so both have to use getName.
    setName (TRANS ("Colour"));
}

void MidiStripToolbar::ColourPickerComp::setSelectedIndex (int index)
{
    // An index out of range selects the nearest end swatch. No message is sent from here, so
    // updateButtonStates can mirror the status without setting the colour again.
    selectedIndex = (juce::uint8) juce::jlimit (0, numColours - 1, index);
    repaint();
}

juce::Rectangle<int> MidiStripToolbar::ColourPickerComp::getSwatchBounds (int index) const
{
    // Slices come off the right, each an equal share of what is left, so rounding leaves no gap at
    // the end. Three swatches in 20 pixels get 20 / 3 = 6, then 14 / 2 = 7, then 7, counted from
    // the right.
    auto rest = getLocalBounds();
    juce::Rectangle<int> slice;

    for (int i = numColours - 1; i >= index; --i)
        slice = rest.removeFromRight (rest.getWidth() / (i + 1));

    return slice;
}

void MidiStripToolbar::ColourPickerComp::paint (juce::Graphics& g)
{
    juce::Rectangle<float> selectedArea;

    for (int i = numColours - 1; i >= 0; --i)
    {
        auto area = getSwatchBounds (i).toFloat().reduced (1.0f);
        const bool isSelected = i == selectedIndex;

        if (isSelected)
            area = area.reduced (0.5f);

        g.setColour (MidiToolStatus::getNoteColour (i).withMultipliedAlpha (isSelected ? 1.0f : 0.75f));
        g.fillRoundedRectangle (area, 2.0f);

        if (isSelected)
            selectedArea = area;
    }

    // Drawn after the loop so that no neighbouring swatch paints over the outline, which is 2
    // pixels thick and extends 1 pixel beyond the swatch.
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (selectedArea, 2.0f, 2.0f);
}

void MidiStripToolbar::ColourPickerComp::mouseDown (const juce::MouseEvent& e)
{
    // The swatch under the press is the one a drag out of the picker falls back to.
    indexAtPress = (juce::uint8) juce::jlimit (0, numColours - 1, e.x / juce::jmax (1, getWidth() / numColours));
    // Selects the swatch at the press already. indexAtPress has to be set before this, because
    // mouseDrag falls back to it.
    mouseDrag (e);
}

void MidiStripToolbar::ColourPickerComp::mouseDrag (const juce::MouseEvent& e)
{
    // Outside the picker the press's swatch stays: a drag away is a way to change one's mind.
    const int swatchWidth = juce::jmax (1, getWidth() / numColours);
    // At the right edge the division can give one index too many: 20 pixels and three swatches
    // make swatchWidth 6, and x = 19 gives 3. setSelectedIndex limits that to 2.
    const int index = getLocalBounds().contains (e.getPosition()) ? e.x / swatchWidth : indexAtPress;
    setSelectedIndex (index);
}

void MidiStripToolbar::ColourPickerComp::mouseUp (const juce::MouseEvent& e)
{
    mouseDrag (e);
    // The message goes out on release only, so dragging across several swatches sets the notes'
    // colour once. Delivery is asynchronous, and the listener reads the index when the message
    // arrives.
    sendActionMessage (getName());
}

juce::String MidiStripToolbar::ColourPickerComp::getTooltip()
{
    return TRANS ("Changes the colour of the selected notes") + "$midieditorcolour$";
}

//==============================================================================
MidiStripToolbar::MidiStripToolbar (MidiPopoutKeyboard* ownerToUse, SelectionManager* sm)
    : owner (ownerToUse), selectionManager (sm)
{
    auto& graphics = PredefinedGraphics::getInstance();

    velocityPanelButton = makeNamedButton (TRANS ("Velocity"), TRANS ("Show velocities") + "$midivelbutton$");
    controllerPanelButton = makeNamedButton (TRANS ("Control"), TRANS ("Show controllers") + "$midicontrollerbutton$");
    controllerTypeButton = makeNamedButton (TRANS ("Type") + "<p>",
                                            TRANS ("Selects the type of controller to display") + "$midicontrollertype$");

    selectButton = addToolButton (MidiToolStatus::selectTool, "S", graphics.selectToolShape,
                                  TRANS ("Selects multiple notes or controllers") + "$midiselect$");
    pencilButton = addToolButton (MidiToolStatus::pencilTool, "P", graphics.pencilToolShape,
                                  TRANS ("Draws and moves notes and controllers") + "$midipencil$");
    eraserButton = addToolButton (MidiToolStatus::eraserTool, "E", graphics.eraserToolShape,
                                  TRANS ("Deletes notes or controllers") + "$midieraser$");
    lineButton = addToolButton (MidiToolStatus::lineTool, "L", getLineToolShape(),
                                TRANS ("Draws lines of notes or controllers") + "$midilinetool$");

    colourPicker = std::make_unique<ColourPickerComp>();
    velocityButton = makeTextButton (TRANS ("Vel"), TRANS ("The note velocity that will be used for new notes") + "$notevelbutton$");
    lengthButton = makeTextButton (TRANS ("Len"), TRANS ("The note length that will be used for new notes") + "$notelengthbutton$");
    stepButton = makeNamedButton (TRANS ("Step"), TRANS ("When active, notes that are played will be added to the clip at the cursor position")
                                                    + "$stepeditorbutton$");
    guideNotesButton = std::make_unique<StandardButton> ("M", new juce::Path (graphics.guideNotesShape), nullptr,
                                                         TRANS ("Whether notes should be played when they are clicked on or dragged around")
                                                           + "$midimute$",
                                                         toolIconScale);

    // Opens a menu, like the velocity and length buttons, but comes from makeNamedButton, which
    // does not set this.
    controllerTypeButton->setTriggeredOnMouseDown (true);

    // The tool buttons are missing from these loops because addToolButton has already added them
    // and registered the listener.
    for (auto* b : { velocityPanelButton.get(), controllerPanelButton.get(), controllerTypeButton.get() })
        addAndMakeVisible (b);

    addAndMakeVisible (*colourPicker);

    for (auto* b : { velocityButton.get(), lengthButton.get(), stepButton.get(), guideNotesButton.get() })
        addAndMakeVisible (b);

    // Needs the buttons and the picker made above, since it dereferences them without a check.
    updateButtonStates();

    for (auto* b : { velocityPanelButton.get(), controllerPanelButton.get(), controllerTypeButton.get(),
                     velocityButton.get(), lengthButton.get(), stepButton.get(), guideNotesButton.get() })
        b->addListener (this);

    colourPicker->addActionListener (this);
    MidiToolStatus::getInstance().addListener (this);
    // Has to come after all the children are made: setting the size calls resized, which lays out
    // all twelve of them.
    setSize (defaultWidth, defaultHeight);
}

MidiStripToolbar::~MidiStripToolbar()
{
    // At shutdown the status may already be gone, and getInstance would create a new one just to
    // remove a listener from it.
    if (auto* status = MidiToolStatus::getInstanceWithoutCreating())
        status->removeListener (this);

    // Must precede the reset of colourPicker below, which leaves the pointer null.
    colourPicker->removeActionListener (this);

    // In the reverse order of creation.
    guideNotesButton = nullptr;
    stepButton = nullptr;
    lengthButton = nullptr;
    velocityButton = nullptr;
    colourPicker = nullptr;
    lineButton = nullptr;
    eraserButton = nullptr;
    pencilButton = nullptr;
    selectButton = nullptr;
    controllerTypeButton = nullptr;
    controllerPanelButton = nullptr;
    velocityPanelButton = nullptr;
}

// Makes a tool button, listens to it and shows it. The caller keeps the returned pointer, as the
// parent component does not own its children.
std::unique_ptr<MidiStripToolbar::ToolButton> MidiStripToolbar::addToolButton (int toolIndex, const juce::String& name,
                                                                               const juce::Path& icon, const juce::String& tooltip)
{
    auto b = std::make_unique<ToolButton> (toolIndex, name, icon, tooltip, toolIconScale);
    b->addListener (this);
    addAndMakeVisible (*b);
    return b;
}

MidiStripToolbar::ToolButton& MidiStripToolbar::getToolButton (int tool) noexcept
{
    switch (tool)
    {
        case MidiToolStatus::selectTool:    return *selectButton;
        case MidiToolStatus::eraserTool:    return *eraserButton;
        case MidiToolStatus::lineTool:      return *lineButton;
        // The pencil stands for its own index and for any value that is none of the other three.
        default:                            return *pencilButton;
    }
}

//==============================================================================
juce::String MidiStripToolbar::getNoteLengthText (int ticks)
{
    constexpr int ticksPerBeat = MidiToolStatus::ticksPerBeat;

    // Zero and negative lengths give an empty text, which also keeps zero away from the modulo
    // below, where ticks is the divisor.
    if (ticks <= 0)
        return {};

    if (ticks == 1)
        return TRANS ("1 tick");

    // Whole beats, at 960 ticks each: 2880 becomes 3 beats.
    if (ticks % ticksPerBeat == 0)
        return ticks == ticksPerBeat ? TRANS ("1 beat")
                                     : TRANS ("# beats").replace ("#", juce::String (ticks / ticksPerBeat));

    // Even divisions of a beat: 240 ticks go into 960 four times and become 1/4 beat. This is
    // tested before the decimal form, which would make 0.25 of it.
    if (ticksPerBeat % ticks == 0)
        return TRANS ("1/# beat").replace ("#", juce::String (ticksPerBeat / ticks));

    // Anything else as exact beats (1440 is 1.5 beats), or in ticks when no short decimal is exact.
    if ((ticks * 1000) % ticksPerBeat == 0)
        return TRANS ("# beats").replace ("#", juce::String (ticks / (double) ticksPerBeat, 3, false)
                                                  .trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));

    // Reached when three decimals cannot hold the length exactly. For 100 ticks, 100000 % 960
    // leaves 160, so the text stays in ticks.
    return TRANS ("# ticks").replace ("#", juce::String (ticks));
}

int MidiStripToolbar::parseLengthText (const juce::String& text)
{
    // getIntValue reads the leading digits and gives 0 for empty or non-numeric text, so such
    // input becomes 1 tick. The upper limit equals 100 beats.
    return juce::jlimit (1, 96000, text.trim().getIntValue());
}

int MidiStripToolbar::parseVelocityText (const juce::String& text)
{
    // Text without a number counts as velocity 0, which is a valid value here; 200 becomes 127.
    return juce::jlimit (0, 127, text.trim().getIntValue());
}

//==============================================================================
void MidiStripToolbar::updateButtonStates()
{
    // Reads every setting afresh, so a caller need not know which one has changed.
    auto& status = MidiToolStatus::getInstance();

    velocityPanelButton->setHighlighted (status.getShowVelocities());
    controllerPanelButton->setHighlighted (status.getShowControllers());
    stepButton->setHighlighted (status.getStepEntry());
    guideNotesButton->setHighlighted (status.getPlayGuideNotes());

    for (auto* b : { selectButton.get(), pencilButton.get(), eraserButton.get(), lineButton.get() })
        b->setHighlighted (status.getTool() == b->toolIndex);

    colourPicker->setSelectedIndex (status.getColour());

    velocityButton->setButtonText ("vel: " + juce::String (status.getVelocity()));
    lengthButton->setButtonText ("len: " + getNoteLengthText (status.getNoteLength()));
    repaint();
}

void MidiStripToolbar::paint (juce::Graphics& g)
{
    g.fillAll (midiEditorToolbarBackground);
}

void MidiStripToolbar::resized()
{
    // Most widths follow from the height: a toolbar 28 high leaves h = 24, so the panel buttons
    // are 72 wide and the tools 24. The parts then need 20 * h + 246 = 726 pixels plus 10 for the
    // side margins.
    auto r = getLocalBounds().reduced (5, 2);
    const int h = r.getHeight();

    struct Part { juce::Component* component; int width, gap; };
    const Part parts[] = {
        { velocityPanelButton.get(),   3 * h, 2 },
        { controllerPanelButton.get(), 3 * h, 2 },
        { controllerTypeButton.get(),  3 * h, 16 },
        { selectButton.get(),          h,     2 },
        { pencilButton.get(),          h,     2 },
        { eraserButton.get(),          h,     2 },
        { lineButton.get(),            h,     16 },
        { colourPicker.get(),          5 * h, 16 },
        { velocityButton.get(),        80,    2 },
        { lengthButton.get(),          80,    16 },
        { stepButton.get(),            h + 8, 2 },
        { guideNotesButton.get(),      h,     0 },
    };

    // The table's order is the order on screen, and a gap of 16 separates groups. removeFromLeft
    // hands out no more than is left, so in a narrow toolbar the rightmost parts shrink, down to
    // nothing.
    for (auto& p : parts)
    {
        p.component->setBounds (r.removeFromLeft (p.width));
        r.removeFromLeft (p.gap);
    }
}

//==============================================================================
void MidiStripToolbar::buttonClicked (juce::Button* b)
{
    // A click that arrives after the status has gone is ignored instead of creating a new status.
    auto* status = MidiToolStatus::getInstanceWithoutCreating();

    if (status == nullptr)
        return;

    // The cast picks out the four tool buttons; the others are told apart by pointer. The menu
    // branches may return with this toolbar deleted, so nothing that uses a member may follow the
    // chain.
    if (auto* tool = dynamic_cast<ToolButton*> (b))
        status->setTool (tool->toolIndex);
    else if (b == velocityPanelButton.get())
        status->setShowVelocities (! status->getShowVelocities());
    else if (b == controllerPanelButton.get())
        status->setShowControllers (! status->getShowControllers());
    else if (b == controllerTypeButton.get())
        showControllerTypeMenu();
    else if (b == velocityButton.get())
        showVelocityMenu();
    else if (b == lengthButton.get())
        showNoteLengthMenu();
    else if (b == stepButton.get())
        status->setStepEntry (! status->getStepEntry());
    else if (b == guideNotesButton.get())
        status->setPlayGuideNotes (! status->getPlayGuideNotes());
}

void MidiStripToolbar::actionListenerCallback (const juce::String& message)
{
    // Any other message is ignored, and so is a colour picked while there is no selection manager
    // to go with it.
    if (message != colourPicker->getName() || selectionManager == nullptr)
        return;

    MidiToolStatus::getInstance().setColour (*selectionManager, colourPicker->getSelectedIndex());
}

//==============================================================================
juce::PopupMenu MidiStripToolbar::createNoteLengthMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("1 tick"));

    for (int d : { 96, 64, 32, 24, 16, 12, 8, 6, 4, 3, 2 })
    {
        // The item id is the tick count itself: 1/16 beat is 960 / 16 = 60, and 3 beats further
        // down are 2880. otherLengthItem must therefore differ from every length offered here.
        const int ticks = juce::roundToInt (MidiToolStatus::ticksPerBeat / (double) d);
        menu.addItem (ticks, TRANS ("1/# beat").replace ("#", juce::String (d))
                               + " (" + TRANS ("# ticks").replace ("#", juce::String (ticks)) + ")");
    }

    menu.addSeparator();

    for (int n = 1; n <= 12; ++n)
        menu.addItem (MidiToolStatus::ticksPerBeat * n, n == 1 ? TRANS ("1 beat") : TRANS ("# beats").replace ("#", juce::String (n)));

    menu.addSeparator();
    menu.addItem (otherLengthItem, TRANS ("Other") + "...");
    return menu;
}

void MidiStripToolbar::applyNoteLengthMenuResult (int result)
{
    // A dismissed menu returns 0 and changes nothing. Typed lengths also pass through here, and
    // parseLengthText makes them at least 1, so they are not taken for a dismissal.
    if (result <= 0 || result == otherLengthItem || selectionManager == nullptr)
        return;

    MidiToolStatus::getInstance().setNoteLength (*selectionManager, result);
}

void MidiStripToolbar::showNoteLengthMenu()
{
    juce::Component::SafePointer<MidiStripToolbar> safeThis (this);
    const int result = showPopupMenu (createNoteLengthMenu());

    // The menu's modal loop may delete the toolbar (the pop-out hides) before it returns.
    if (safeThis == nullptr)
        return;

    // Dismissal takes this way too; applyNoteLengthMenuResult ignores its 0.
    if (result != otherLengthItem)
    {
        applyNoteLengthMenuResult (result);
        return;
    }

    std::unique_ptr<juce::AlertWindow> w (createAlertWindow (TRANS ("Choose a length"),
                                                             TRANS ("Please enter the note-length you want to use") + ":",
                                                             juce::MessageBoxIconType::NoIcon, this));
    w->addTextEditor ("Ticks", {}, TRANS ("Length (in MIDI ticks)"));
    w->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog runs a second modal loop in which the toolbar can disappear again, hence the
    // second check of safeThis below.
    const bool ok = w->runModalLoop() == 1;
    // Has to be read before the window is destroyed on the next line.
    const auto text = w->getTextEditorContents ("Ticks");
    w = nullptr;

    if (ok && safeThis != nullptr)
        applyNoteLengthMenuResult (parseLengthText (text));
}

juce::PopupMenu MidiStripToolbar::createVelocityMenu() const
{
    juce::PopupMenu menu;

    // The ids are the velocities themselves, in steps of 16 from 16 to 112, so otherVelocityItem
    // must not be one of them, nor 128.
    for (int v = 16; v <= 112; v += 16)
        menu.addItem (v, juce::String (v));

    // The id is one more than the velocity shown; applyVelocityMenuResult limits it to 127.
    menu.addItem (128, "127");
    menu.addSeparator();
    menu.addItem (otherVelocityItem, TRANS ("Other") + "...");
    return menu;
}

void MidiStripToolbar::applyVelocityMenuResult (int result)
{
    if (result <= 0 || result == otherVelocityItem || selectionManager == nullptr)
        return;

    MidiToolStatus::getInstance().setVelocity (*selectionManager, juce::jmin (result, 127));
}

void MidiStripToolbar::showVelocityMenu()
{
    juce::Component::SafePointer<MidiStripToolbar> safeThis (this);
    const int result = showPopupMenu (createVelocityMenu());

    // Without this check, reading the members below would use a deleted object.
    if (safeThis == nullptr)
        return;

    if (result != otherVelocityItem)
    {
        applyVelocityMenuResult (result);
        return;
    }

    std::unique_ptr<juce::AlertWindow> w (createAlertWindow (TRANS ("Enter Note Velocity") + "...",
                                                             TRANS ("Please enter a new velocity (0 to 127)"),
                                                             juce::MessageBoxIconType::NoIcon, this));
    w->addTextEditor ("Velocity", {});
    w->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    w->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Only the return value 1 of the OK button counts; Cancel and the escape key give 0 and leave
    // the velocity as it is. The text is fetched while the window still exists.
    const bool ok = w->runModalLoop() == 1;
    const auto text = w->getTextEditorContents ("Velocity");
    w = nullptr;

    // A typed 0 is a velocity of 0, not a dismissed menu: set it directly.
    if (ok && safeThis != nullptr && selectionManager != nullptr)
        MidiToolStatus::getInstance().setVelocity (*selectionManager, parseVelocityText (text));
}

//==============================================================================
AudioTrack* MidiStripToolbar::getTrack() const
{
    // Null without an owner, after the row has been deleted, or when the row shows something other
    // than an audio track.
    auto* row = owner != nullptr ? owner->getTrackComponent() : nullptr;
    return row != nullptr ? dynamic_cast<AudioTrack*> (&row->getTrack()) : nullptr;
}

MidiList* MidiStripToolbar::getListOfSelectedClip() const
{
    // Gives a list only if exactly one object is selected and it is a MIDI clip with a take; the
    // list stays the clip's. The controller menu uses it to mark types in use, so null merely
    // leaves them unmarked.
    if (selectionManager == nullptr || selectionManager->getNumObjectsSelected() != 1)
        return nullptr;

    auto* clip = dynamic_cast<MidiClip*> (selectionManager->getSelectedObject (0));
    return clip != nullptr && clip->getNumTakes (true) > 0 ? &clip->getCurrentTakeList() : nullptr;
}

juce::PopupMenu MidiStripToolbar::createControllerTypeMenu() const
{
    auto& status = MidiToolStatus::getInstance();
    const int current = status.getControllerType();
    auto* track = getTrack();
    auto* list = getListOfSelectedClip();
    // Limited to 16 banks, the highest of which is the index 15 that applyControllerTypeMenuResult
    // also stops at.
    const int banks = juce::jlimit (1, 16, (int) GlobalFunctions::getSettingValue (SettingKeys::numberOfMidiBanks));

    auto itemText = [] (int type)
    {
        // A type whose name is blank is shown under the name that the engine gives for type -1.
        auto name = MidiControllerEvent::getControllerTypeName (type).trim();
        return name.isNotEmpty() ? name : MidiControllerEvent::getControllerTypeName (-1);
    };

    auto addTypeItem = [&] (juce::PopupMenu& menu, int type, const juce::String& text)
    {
        // Green marks a type that the selected clip's current take already contains, and the tick
        // marks the one being shown. Controller 7 gets id 9; with the offset, controller 0 gets id
        // 2 and cannot be mistaken for a dismissed menu.
        const bool used = list != nullptr && list->containsControllerType (type);
        addPopupMenuItemWithShortcut (menu, text, type + typeItemOffset, 0, used ? green : textColour, true, type == current);
    };

    juce::PopupMenu controlChanges;

    for (int type = 0; type < 128; ++type)
        addTypeItem (controlChanges, type, juce::String (type) + " - " + itemText (type));

    juce::PopupMenu menu;
    menu.addSubMenu (TRANS ("Control Changes"), controlChanges);
    menu.addSeparator();

    if (banks > 1)
    {
        juce::PopupMenu bankMenu;

        for (int i = 0; i < banks; ++i)
        {
            const auto name = track != nullptr ? track->getNameForMidiProgram (i, 0) : juce::String();
            // Bank index 2 gets (2 + 1) << 16 plus the type and the offset. Counting from 1 in the
            // upper bits keeps bank 0 distinct from the plain item used when there is one bank.
            bankMenu.addItem (((i + 1) << 16) + MidiToolStatus::programChangeType + typeItemOffset, name, true,
                              current == MidiToolStatus::programChangeType && status.getProgramChangeBank() == i);
        }

        menu.addSubMenu (itemText (MidiToolStatus::programChangeType), bankMenu, true, nullptr,
                         current == MidiToolStatus::programChangeType);
    }
    else
    {
        addTypeItem (menu, MidiToolStatus::programChangeType, itemText (MidiToolStatus::programChangeType));
    }

    for (int type : { (int) MidiToolStatus::aftertouchType, (int) MidiToolStatus::channelPressureType,
                      (int) MidiToolStatus::pitchWheelType })
        addTypeItem (menu, type, itemText (type));

    menu.addSeparator();
    // Added without addTypeItem, so this entry keeps the normal text colour whatever the clip
    // contains.
    addPopupMenuItemWithShortcut (menu, itemText (MidiToolStatus::sysexType), MidiToolStatus::sysexType + typeItemOffset, 0,
                                  textColour, true, current == MidiToolStatus::sysexType);
    menu.addSeparator();
    return menu;
}

void MidiStripToolbar::applyControllerTypeMenuResult (int result)
{
    if (result <= 0)
        return;

    auto& status = MidiToolStatus::getInstance();
    // Reverses the id: 9 gives controller 7, and the mask drops the bank from a program-change id.
    // Subtracting first does not disturb the bank, as the lower 16 bits of an id hold at least the
    // offset.
    const int type = (result - typeItemOffset) & 0xffff;

    status.setControllerType (type);

    // The upper bits hold the bank + 1, so 3 there means bank index 2, and a bank already set is
    // not set again. An id without upper bits is the plain item and selects bank 0; anything from
    // 0x110000 up is held at 15.
    if (type == MidiToolStatus::programChangeType && (result >> 16) != status.getProgramChangeBank() + 1)
        status.setProgramChangeBank (result <= 0xffff ? 0 : result < 0x110000 ? (result >> 16) - 1 : 15);

    if (auto* top = getTopLevelComponent())
        top->repaint();

    // Picking a type always shows its panel.
    status.setShowControllers (true);
}

void MidiStripToolbar::showControllerTypeMenu()
{
    // The menu can outlive the toolbar here as well. No dialog follows, so one check is enough,
    // and a dismissed menu's 0 is ignored by the apply method.
    juce::Component::SafePointer<MidiStripToolbar> safeThis (this);
    const int result = showPopupMenu (createControllerTypeMenu());

    if (safeThis != nullptr)
        applyControllerTypeMenuResult (result);
}
