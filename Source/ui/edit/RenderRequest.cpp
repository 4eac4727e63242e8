/*
 * Takes ownership of the options; the other members keep their header defaults.
 */
#include "RenderRequest.h"

RenderRequest::RenderRequest (std::unique_ptr<fervaline_engine::RenderOptions> o)
    : options (std::move (o))
{
}

RenderRequest::~RenderRequest() = default;
