#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine
{
    class Edit;
}

//==============================================================================
/**
    The strip's retrospective-record button: a click turns what the inputs played lately into
    clips of the window's current Edit; a right click chooses how long the inputs keep that
    history (or switches it off).

    Owned by its MainWindowContent. Message thread only.
*/
class RetrospectiveDisplay  : public juce::ShapeButton
{
public:
    RetrospectiveDisplay();

    /** Which Edit a click acts on; the window's current Edit tab's by default. */
    void setEditSource (std::function<fervaline_engine::Edit*()>);

    /** A menu choice of createRetrospectiveMenu, as the right click applies it. */
    void applyMenuChoice (int itemID);

    void clicked (const juce::ModifierKeys&) override;
    void lookAndFeelChanged() override;

private:
    std::function<fervaline_engine::Edit*()> editSource;

    void updateColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetrospectiveDisplay)
};
