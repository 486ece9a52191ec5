/*
 * Passes picked values on to the change operation, which the connection keeps; an empty operation
 * is skipped.
 */
#include "SSegments.h"

SSegments::SSegments(int current, const Options& options, std::function<void(int)> change, QWidget* parent)
    : SegmentedControl(options, current, parent) {
    setObjectName(QStringLiteral("sSegments"));
    connect(this, &SegmentedControl::picked, this, [change = std::move(change)](int value) {
        if (change) change(value);
    });
}
