#pragma once

#include "base/Json.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class AppState;
class QAbstractButton;
class QVBoxLayout;

// What a report keeps for as long as its place in the conversation: whether it is expanded.
struct ReportState {
    bool expanded = false;
};

// A written result: its own header with "Copy as Markdown", a subtitle, key figures and titled
// markdown sections, collapsed to the first section until expanded.
class Report : public QWidget {
    Q_OBJECT
public:
    // `place` keeps the expanded flag across rebuilds of the card; it must outlive the report.
    Report(AppState& state, ReportState& place, const QString& title, const std::optional<QString>& subtitle,
           const std::vector<Json>& sections, const std::vector<Json>& figures, QWidget* parent = nullptr);

    // The whole report as one markdown text, every section whatever the expanded flag.
    static QString markdown(const QString& title, const std::optional<QString>& subtitle,
                            const std::vector<Json>& sections, const std::vector<Json>& figures);

private:
    void showSections();

    AppState& m_state;
    ReportState& m_place;
    QString m_title;
    std::optional<QString> m_subtitle;
    std::vector<Json> m_sections;
    std::vector<Json> m_figures;
    QWidget* m_shown = nullptr;
    QAbstractButton* m_toggle = nullptr;
};
