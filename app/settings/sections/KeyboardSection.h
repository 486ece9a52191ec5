#pragma once

#include "settings/SettingsSection.h"

#include <QDialog>
#include <memory>
#include <optional>

class KeyedRows;
class QLabel;
class QPushButton;

// A key combination as this platform writes it ("Meta+Alt+J" reads Ctrl+Alt+J on Linux); a text
// that names no usable key keeps its symbol form, and no text at all reads "—".
QString shortcutText(const QString& keys);
// What runs the shortcut `id` of the shortcut table now, as shortcutText writes it; none when the
// shortcut is missing, off or names no usable key.
std::optional<QString> shortcutInForce(const Json& table, const QString& id);
// The modifiers a combination may hold, named as the platform names them, separated by blanks.
QString modifierNames();

// The shortcuts of the groups "Composer" and "App", each with its on/off switch and its key chip;
// a chip records a new combination. Embedded (in the shortcuts dialog) it has no header.
// Children: "keyboardIntro", "keyboardGroup_composer", "keyboardGroup_app", rows "shortcut_<id>"
// with "shortcutSwitch" and "shortcutChip", "keyboardRestore".
class KeyboardSection : public SectionView {
    Q_OBJECT
public:
    KeyboardSection(AppState& state, bool embedded, QWidget* parent = nullptr);
    ~KeyboardSection() override;

    // The ids listed under the group "composer" or "app", in order.
    QStringList listed(const QString& group) const;

protected:
    void refresh() override;

private:
    struct Shown;
    void restyle();

    QLabel* m_intro;
    QList<QLabel*> m_groupLabels;
    std::unique_ptr<KeyedRows> m_composer;
    std::unique_ptr<KeyedRows> m_app;
    std::shared_ptr<Shown> m_shown;
};

// Records one key combination: every key press that reaches its focused area is taken before the
// dialog could act on it (Escape, Enter and Tab too), and "Save" closes it once a combination is
// captured. Children: "captureArea", "captureText", "captureCancel", "captureSave".
class KeyCaptureDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyCaptureDialog(QWidget* parent);

    const std::optional<QString>& captured() const { return m_captured; }
    QWidget* area() const { return m_area; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCaptured(const std::optional<QString>& captured);
    void restyle();

    std::optional<QString> m_captured;
    QWidget* m_area;
    QLabel* m_title;
    QLabel* m_text;
    QPushButton* m_save;
};
