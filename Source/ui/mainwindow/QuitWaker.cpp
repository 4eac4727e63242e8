/*
 * Posts the toolkit's quit and, on Linux and BSD, then writes to an eventfd that the message loop
 * watches, so that a loop about to sleep wakes; elsewhere the quit stands alone.
 */
#include "QuitWaker.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

QuitWaker::QuitWaker()
{
   #if JUCE_LINUX || JUCE_BSD
    descriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    // Read empty again, so that the loop does not keep waking.
    if (descriptor >= 0)
        juce::LinuxEventLoop::registerFdCallback (descriptor, [] (int fd)
        {
            eventfd_t count = 0;
            [[maybe_unused]] auto r = ::eventfd_read (fd, &count);
        });
   #endif
}

QuitWaker::~QuitWaker()
{
   #if JUCE_LINUX || JUCE_BSD
    if (descriptor >= 0)
    {
        // Unregistered first, so that the loop holds no callback for a closed descriptor.
        juce::LinuxEventLoop::unregisterFdCallback (descriptor);
        ::close (descriptor);
    }
   #endif
}

void QuitWaker::quit()
{
    juce::JUCEApplicationBase::quit();

   #if JUCE_LINUX || JUCE_BSD
    if (descriptor >= 0)
        [[maybe_unused]] auto r = ::eventfd_write (descriptor, 1);
   #endif
}
