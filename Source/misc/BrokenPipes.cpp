/*
 * Installs an empty handler for SIGPIPE; SA_RESTART lets interrupted calls carry on.
 */
#include "BrokenPipes.h"

#include <csignal>

void surviveBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = +[] (int) {};
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGPIPE, &action, nullptr);
}
