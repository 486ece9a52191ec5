#pragma once

#include "models/Thread.h"

#include <QDialog>
#include <QString>
#include <functional>

class AppState;

// "Share chat": the snapshot notice and the link in a box with its own copy button; "Copy link"
// copies and closes, "Done" only closes. Children: "shareLink", "shareCopy", "shareDone",
// "shareCopyLink".
class ShareDialog : public QDialog {
    Q_OBJECT
public:
    ShareDialog(AppState& state, const QString& link, QWidget* parent);

private:
    void copy();

    AppState& m_state;
    QString m_link;
};

// Creates a share link for the chat and shows it; a failed link shows "Could not create the link"
// instead. Nothing shows when `context` is gone by the time the link arrives. `done` runs when the
// dialog closed (or at once after the notice).
void showShareDialog(QWidget* context, AppState& state, const Thread& thread,
                     std::function<void()> done = {});
