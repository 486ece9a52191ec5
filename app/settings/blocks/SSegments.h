#pragma once

#include "ui/SegmentedControl.h"

#include <functional>

// A choice among a few whole-number values as a track of pills. A tap on any pill, the current one
// included, calls the change operation with its value; the section then shows the stored value.
class SSegments : public SegmentedControl {
    Q_OBJECT
public:
    SSegments(int current, const Options& options, std::function<void(int)> change,
              QWidget* parent = nullptr);
};
