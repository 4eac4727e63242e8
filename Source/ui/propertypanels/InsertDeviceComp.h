#pragma once

#include "InsertFilterSelectableClass.h"
#include "LabeledPropertyComp.h"

//==============================================================================
/**
    An insert panel's device row ("Send Device" or "Return Device"): its label over a name
    field that shows the device the selected inserts share on that side, "<Multiple outputs>"
    when they differ, or the no-device text; a click on the field offers the possible devices.

    The list of possible devices is taken when the row is made, so a device that went away or
    changed its name shows as none until the panel is made again ("Refresh Devices").
    Message thread.
*/
class InsertFilterSelectableClass::DeviceComp  : public LabeledPropertyComp
{
public:
    enum class Side { input, output };

    DeviceComp (const fervaline_engine::SelectableList&, Side);
    ~DeviceComp() override;

    /** The possible devices of a side: names, and which of them are audio or MIDI devices. */
    struct DeviceList
    {
        juce::StringArray names, aliases;
        juce::BigInteger audioBits, midiBits;

        static DeviceList fetch (Side);
    };

    /** The list index that every insert's device on the side names: -1 when none names a
        listed device, -2 when two name different ones. */
    static int findCommonIndex (const juce::Array<fervaline_engine::InsertFilter*>&, const DeviceList&, Side);

    /** "<No output>", "<No inputs>"...: the text for no device on the side. */
    static juce::String getNoDeviceText (Side, bool plural);

    /** The device menu: item i + 1 for entry i (ticked when every insert uses it), then
        noDeviceItemId for none. */
    static juce::PopupMenu createDeviceMenu (const juce::Array<fervaline_engine::InsertFilter*>&, const DeviceList&, Side);

    /** Gives every insert the device of a menu item (none for noDeviceItemId); other results
        change nothing. True when an item was applied. */
    static bool applyMenuChoice (const juce::Array<fervaline_engine::InsertFilter*>&, const DeviceList&, Side, int itemId);

    static constexpr int noDeviceItemId = 16777215;

    /** Shows the device menu and applies the choice. */
    void showDeviceMenu();

    class DeviceNameComp;
    DeviceNameComp& getNameComp() const noexcept            { return *nameComp; }

    //==============================================================================
    void refresh() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    const Side side;
    DeviceList devices;
    DeviceNameComp* nameComp;

    juce::Array<fervaline_engine::InsertFilter*> getInserts() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceComp)
};

//==============================================================================
/**
    The device row's name field: the device's name (its component name) after an optional
    icon, on a shade of the contrasting colour that deepens while the mouse is over it; a
    press opens the row's device menu. Message thread.
*/
class InsertFilterSelectableClass::DeviceComp::DeviceNameComp  : public juce::Component
{
public:
    explicit DeviceNameComp (DeviceComp& owner);

    enum class Icon { none, audio, midi, other };

    /** Shows the text with that icon. */
    void show (const juce::String& text, Icon);
    Icon getIcon() const noexcept                           { return icon; }

    /** The colour of the field's text and shade: black on light backgrounds, white on dark. */
    static juce::Colour getContrastingColour();

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override      { repaint(); }
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override       { repaint(); }
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override         { repaint(); }

private:
    DeviceComp& owner;
    Icon icon = Icon::none;
    std::unique_ptr<juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceNameComp)
};
