#pragma once

#include "Refreshable.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace fervaline_engine { class VSTPlugin; }

//==============================================================================
/**
    The program chooser of a hosted plug-in's panel: shows the current program's numbered name;
    up and down step through the programs, Home and End jump to the first and the last (the
    plug-in clamps the 99999 that End asks for), and a click opens the list of programs with a
    rename item on top.

    Owned by its VSTProgramHolder row; holds the plug-in weakly. Message thread.
*/
class VSTProgramComponent  : public juce::Component,
                             public Refreshable
{
public:
    explicit VSTProgramComponent (fervaline_engine::VSTPlugin&);
    ~VSTProgramComponent() override;

    static constexpr int renameItemID = 99999;
    static constexpr int endProgram = 99999;

    const juce::String& getShownText() const noexcept     { return text; }

    /** The program the key moves to from the current one p; nullopt for other keys. */
    static std::optional<int> getProgramForKey (const juce::KeyPress&, int currentProgram);

    /** The rename item, a separator, then "n - name" for each program (ID index + 1, the
        current one ticked). */
    juce::PopupMenu createMenu() const;

    /** Acts on a result of createMenu's menu: rename, choose a program, or nothing. */
    void handleMenuResult (int result);

    //==============================================================================
    void refresh() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void focusGained (FocusChangeType) override     { repaint(); }
    /** @internal */
    void focusLost (FocusChangeType) override       { repaint(); }

private:
    juce::WeakReference<fervaline_engine::Selectable> plugin;
    juce::String text;

    fervaline_engine::VSTPlugin* getPlugin() const;
    void renameCurrentProgram();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSTProgramComponent)
};
