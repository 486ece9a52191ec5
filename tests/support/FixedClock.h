#pragma once

#include "base/Clock.h"

#include <QDateTime>
#include <memory>

// Fixes the records' clock for the life of the object; advance() moves it on.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& start = QDateTime(QDate(2026, 3, 14), QTime(9, 30)))
        : now_(std::make_shared<QDateTime>(start))
        , reads_(std::make_shared<int>(0)) {
        Clock::setSource([now = now_, reads = reads_] {
            ++*reads;
            return *now;
        });
    }
    ~FixedClock() { Clock::setSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    QDateTime now() const { return *now_; }
    // How often the records asked for the time.
    int reads() const { return *reads_; }
    void set(const QDateTime& time) { *now_ = time; }
    void advanceMs(qint64 ms) { *now_ = now_->addMSecs(ms); }

private:
    std::shared_ptr<QDateTime> now_;
    std::shared_ptr<int> reads_;
};
