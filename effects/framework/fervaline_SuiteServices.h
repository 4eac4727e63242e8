#pragma once

#include <juce_core/juce_core.h>

namespace fervaline
{

//==============================================================================
/**
    What the suite asks of the desktop: a millisecond clock (undo steps, meters, fades), whether a
    mouse button is held (an undo step stays open during a drag), showing a folder in the file
    browser, and moving a file to the trash.

    The desktop's own services answer until others are installed; tests install their own so that
    they set the clock and the buttons themselves. The installed object is owned by whoever
    installed it. get() may be called from any thread; each operation names its thread.
*/
class SuiteServices
{
public:
    virtual ~SuiteServices() = default;

    /** The installed services, or the desktop's. */
    static SuiteServices& get() noexcept;

    /** Installs services (null goes back to the desktop's); returns what was installed before.
        The caller uninstalls them before deleting them. */
    static SuiteServices* install (SuiteServices*) noexcept;

    /** A millisecond counter (the toolkit's, on the desktop). Any thread. */
    virtual juce::uint32 getMillisecondCounter() = 0;

    /** True while the left, right or middle button is held, as far as the program's mouse
        events have told it. Message thread. */
    virtual bool isMouseButtonDown() = 0;

    /** Shows the folder (or the folder of a file) in the desktop's file browser; false when it
        does not exist or the browser cannot be started. Message thread. */
    virtual bool revealInFileBrowser (const juce::File&) = 0;

    /** Moves the file to the desktop's trash; true when it is gone from its place. Message
        thread. */
    virtual bool moveToTrash (const juce::File&) = 0;
};

//==============================================================================
/** The desktop's services: the toolkit's clock and mouse state, "xdg-open" for the folder (started
    with an argument list, no shell) and the freedesktop.org trash (DesktopTrash). */
class DesktopSuiteServices  : public SuiteServices
{
public:
    juce::uint32 getMillisecondCounter() override;
    bool isMouseButtonDown() override;
    bool revealInFileBrowser (const juce::File&) override;
    bool moveToTrash (const juce::File&) override;
};

//==============================================================================
/** Installs services for the scope of this object (a test's). */
class ScopedSuiteServices
{
public:
    explicit ScopedSuiteServices (SuiteServices& s) noexcept   : previous (SuiteServices::install (&s)) {}
    ~ScopedSuiteServices()                                       { SuiteServices::install (previous); }

private:
    SuiteServices* previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedSuiteServices)
};

} // namespace fervaline
