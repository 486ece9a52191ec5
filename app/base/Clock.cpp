#include "Clock.h"

namespace Clock {

namespace {
Source& current() {
    static Source source;
    return source;
}
} // namespace

QDateTime now() {
    const Source& source = current();
    return source ? source() : QDateTime::currentDateTime();
}

void setSource(Source source) {
    current() = std::move(source);
}

} // namespace Clock
