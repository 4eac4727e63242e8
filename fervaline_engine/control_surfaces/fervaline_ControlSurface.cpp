#include "fervaline_ControlSurface.h"

namespace fervaline_engine
{

ControlSurface::ControlSurface (ExternalControllerManager& m)
    : manager (m)
{
}

ControlSurface::~ControlSurface()
{
    notifyListenersOfDeletion();
}

} // namespace fervaline_engine
