#pragma once

#include "models/Attachment.h"
#include "ui/RoundedPanel.h"

#include <QUrl>
#include <functional>

class AppState;
class QLabel;

// The chip of one attachment (its name, kind, size and address all optional): the kind's
// icon, the name, the size, and either a close button (a pending attachment, with a remove
// action) or, for a sent one with an address, a link that opens in the browser.
// Children: "chipName", "chipSize", "chipOpenIcon", "chipRemove".
class AttachmentChip : public RoundedPanel {
    Q_OBJECT
public:
    static constexpr int nameMaxWidth = 220;

    AttachmentChip(AppState& state, const Attachment& attachment, std::function<void()> remove = {},
                   QWidget* parent = nullptr);

    // The icon name of an attachment kind ("other" when absent).
    static QString iconFor(const QString& kind);
    QString iconName() const { return m_iconName; }
    // The address the chip opens; empty for a chip with a remove action or without an address.
    QUrl link() const { return m_link; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle();

    AppState& m_state;
    QUrl m_link;
    QString m_iconName;
    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_size;
    QLabel* m_open = nullptr;
};
