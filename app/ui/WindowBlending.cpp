/*
 * Keeps one process-wide answer in a function-local static and asks it anew at every query.
 */
#include "WindowBlending.h"

namespace ui {

namespace {

BlendingAnswer& answer() {
    static BlendingAnswer current;
    return current;
}

} // namespace

void setBlendingAnswer(BlendingAnswer next) {
    answer() = std::move(next);
}

bool blendsTranslucentWindows() {
    return answer() && answer()();
}

} // namespace ui
