#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SegmentedControl;

// "Report a bug": a category, the text and whether diagnostics go along. "Send" posts the report
// and closes; a failure keeps everything and shows its text. No busy state: a second press sends a
// second report. An answer after the dialog closed is dropped.
// Children: "reportCategory" (pills "segment_0".."segment_2"), "reportText", "reportDiagnostics",
// "reportError", "reportCancel", "reportSend".
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 480;
    static constexpr int maxText = 5000;

    // `window` is the window whose size the diagnostics give.
    ReportDialog(AppState& state, QWidget* window, QWidget* parent);

    QString category() const;
    std::optional<QString> error() const { return m_error; }

private:
    void send();
    void refresh();
    void restyle();

    AppState& m_state;
    QPointer<QWidget> m_window;
    int m_category = 0;
    std::optional<QString> m_error;
    SegmentedControl* m_segments;
    QPlainTextEdit* m_text;
    QCheckBox* m_diagnostics;
    QLabel* m_diagnosticsNote;
    QLabel* m_errorView;
    QPushButton* m_cancel;
    QPushButton* m_send;
};

// Opens "Report a bug" over the window of `context`. After a report was sent the notice "Thanks.
// We read every report." shows there while `context` lives; `done` runs when the dialog closes.
void showReportBug(QWidget* context, AppState& state, std::function<void()> done = {});
