#pragma once

#include <QByteArray>
#include <QFile>

// How much more resident memory the process took at its peak since this object was made, for
// tests that bound what reading an answer holds. The kernel's peak mark is reset at the start, so
// only what follows counts. Not measurable under the address sanitizer, whose quarantine keeps
// freed memory resident on purpose, nor where the peak mark cannot be reset.
class PeakMemory {
public:
    PeakMemory() {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        m_measurable = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
#if defined(__SANITIZE_ADDRESS__)
        m_measurable = false;
#endif
        m_startKb = field("VmRSS:");
    }

    bool measurable() const {
        return m_measurable && m_startKb > 0;
    }
    // MiB above the resident memory at the start, at the highest point since.
    qint64 growthMb() const {
        return (field("VmHWM:") - m_startKb) / 1024;
    }

private:
    static qint64 field(const QByteArray& name) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
        return -1;
    }

    bool m_measurable = false;
    qint64 m_startKb = -1;
};
