/*
 * Gives the device panels their alias handling, row lookup and number parsing. An alias edit is
 * cleaned, set on the device, saved to or removed from the settings, and then followed by a posted
 * rebuild of the track views. The functions keep no state and look up windows, tabs and panels
 * afresh on each call.
 */
#include "DevicePanelHelpers.h"
#include "DetailComponentHolder.h"
#include "PropertyId.h"
#include "UIPropertyPanel.h"
#include "../edit/StripWindow.h"
#include "../edit/StripWindowTreeWatcher.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/playback/devices/fervaline_InputDevice.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

juce::String cleanDeviceAliasText (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes ((size_t) text.getNumBytesAsUTF8());

    // One character replaces one, so "Bass", a tab and "DI" become "Bass DI", and a two-character
    // line break becomes two blanks. The length stays the same.
    for (auto c : text)
        result << (c < 0x20 || c == 0x7f ? juce::juce_wchar (' ') : c);

    return result;
}

void setInputDeviceAliasFromPanel (InputDevice& device, const juce::String& newText)
{
    const auto before = device.getAlias();
    device.setAlias (cleanDeviceAliasText (newText));
    // Read back rather than taken from the text, so the comparison and the saved setting use what
    // the device actually reports.
    const auto now = device.getAlias();

    if (now == before)
        return;

    // A blank alias reads back as the default name; that is no alias to keep.
    if (now != device.getDefaultShortName())
        GlobalFunctions::setSettingValue (device.getAliasPropertyName(), now);
    else
        GlobalFunctions::removeSettingValue (device.getAliasPropertyName());

    device.markChanged();
    // Posted, so the rebuild runs after the row's own callback has returned. The function takes no
    // arguments, so nothing the message needs can be gone by then.
    juce::MessageManager::callAsync (refreshEditTrackViews);
}

void refreshEditTrackViews()
{
    auto* windows = WindowManager::getInstance();

    // Covers a posted call that arrives when there is no window manager.
    if (windows == nullptr)
        return;

    for (auto* window : windows->getWindows())
        if (auto* content = window->getContent())
            for (auto* tab : content->getTabs())
                if (auto* editTab = dynamic_cast<EditTab*> (tab))
                    if (auto* strip = editTab->getStripWindow())
                        strip->getTreeWatcher().requestTrackViewRebuild();
}

PropertyComp* findChannelRowOfCurrentEdit()
{
    auto* windows = WindowManager::getInstance();
    auto* window = windows != nullptr ? windows->getActiveOrFirstMainWindow() : nullptr;
    auto* content = window != nullptr ? window->getContent() : nullptr;
    auto* tab = content != nullptr ? content->getCurrentTab() : nullptr;
    auto* holder = tab != nullptr ? tab->getPropertiesHolder() : nullptr;
    auto* panel = holder != nullptr ? holder->getPanel() : nullptr;

    if (panel == nullptr)
        return nullptr;

    // The row is found by its displayed name, so this works only while the panel builds that name
    // from the same PropertyId.
    return panel->getPropertySet().findComponent (PropertyId ("Channel").getDisplayText());
}

std::optional<double> readRowNumber (const juce::var& value, double minimum, double maximum)
{
    double number = 0.0;

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        number = (double) value;
    }
    else
    {
        // Cuts a quoted suffix off first: 12.5"release" leaves 12.5.
        const auto text = value.toString().upToFirstOccurrenceOf ("\"", false, false).trim();

        // getDoubleValue gives 0 for text without a number, so without this check "abc" would be
        // taken as a real 0.
        if (! text.containsAnyOf ("0123456789"))
            return {};

        number = text.getDoubleValue();
    }

    // Every comparison with NaN is false, so jlimit would hand it on unchanged. In a range of 0 ..
    // 127, 150 becomes 127 and positive infinity does too.
    if (std::isnan (number))
        return {};

    return juce::jlimit (minimum, maximum, number);
}
