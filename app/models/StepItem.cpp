/*
 * Builds a step, taking its start time from Clock at construction.
 */
#include "StepItem.h"

#include "base/Clock.h"

StepItem::StepItem(const QString& label, const QString& tool, const QString& detail, bool done)
    : tool(tool)
    , detail(detail)
    , label(label)
    , done(done)
    , startedAt(Clock::now()) {}
