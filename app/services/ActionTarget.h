#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the client actions may do to the application: the few operations ClientActions calls,
// so that it does not depend on the whole state.
class ActionTarget {
public:
    virtual ~ActionTarget() = default;

    virtual void navigate(const QString& to, const std::optional<QString>& id) = 0;
    virtual void showToast(const QString& text) = 0;
    virtual void scrollTo(const QString& target) = 0;
    // `done` gets whether the appearance was taken.
    virtual void setAppearance(const QString& value, std::function<void(bool ok)> done) = 0;
    // `done` gets true once the clipboard holds the text.
    virtual void copyText(const QString& text, std::function<void(bool copied)> done) = 0;
    // `done` gets true when the text was saved.
    virtual void downloadText(const QString& fileName, const QString& text, const QString& mime,
                              std::function<void(bool saved)> done) = 0;
    virtual void highlightCategory(const QString& id) = 0;
    virtual void readAloud(const QString& text, std::function<void()> done) = 0;

protected:
    ActionTarget() = default;
    ActionTarget(const ActionTarget&) = default;
    ActionTarget& operator=(const ActionTarget&) = default;
};
