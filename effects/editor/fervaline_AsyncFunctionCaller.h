#pragma once

#include <fervaline_engine/utilities/fervaline_AsyncFunctionCaller.h>

namespace fervaline
{

/** Numbered deferred actions run on the message thread, lowest id first: the engine's own
    (ids 0 to maxFunctions - 1), so that the suite and the engine share one class. */
using fervaline_engine::AsyncFunctionCaller;

} // namespace fervaline
