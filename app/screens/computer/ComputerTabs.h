#pragma once

#include "models/ComputerRecords.h"

#include <QString>
#include <QWidget>
#include <functional>

class AppState;

// The three tabs of the computer screen. Each is made when it comes into view and loads at once;
// an answer that arrives after its tab went changes nothing and shows nothing.
namespace computer {

// Terminal (TerminalTab.cpp). Children: "computerStatus", "terminalPages" (ring, "terminalEmpty",
// "receiptList"), "commandField", "runButton".
QWidget* makeTerminal(AppState& state, QWidget* parent);
// The status strip's line.
QString statusText(const ComputerStatus& status);

// Files (FilesTab.cpp). Children: "pathBar" (buttons "pathRoot", "pathPart<i>"), "newFileButton",
// "refreshButton", "listingPages" (ring, "filesEmpty", "fileList"), "listingPane", "paneDivider",
// "editorPane" ("editorEmpty", "filesBack", "editorPath", "saveButton", "fileEditor").
QWidget* makeFiles(AppState& state, QWidget* parent);
// Whether the Files tab may be left at once; with unsaved edits it asks, and calls `proceed`
// once the user agreed to drop them.
bool mayLeaveFiles(QWidget* files, std::function<void()> proceed);
// The two panes stand side by side from this width of the tab on.
constexpr int sideBySideWidth = 760;

// Tools (ToolsTab.cpp). Children: "toolsPages" (ring, "toolsEmpty", "toolList").
QWidget* makeTools(AppState& state, QWidget* parent);
// The card's second and third lines.
QString toolSubtitle(const SavedTool& tool);
// The arguments text a run starts with: "{}", or each argument name mapped to "" on a line.
QString argumentsTemplate(const SavedTool& tool);

} // namespace computer
