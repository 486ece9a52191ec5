#pragma once

#include "models/AccountFigures.h"

#include <QList>
#include <QString>
#include <functional>

class AppState;
class QDialog;
class QWidget;

// The dialogs of the data controls and storage sections, made but not yet open (ui::openDialog
// opens them). Each fetches or acts through the state; rows act at once.

// "Shared links": copy or delete each link. Children: rows "sharedLink" with "linkCopy" and
// "linkDelete".
QDialog* makeSharedLinksDialog(AppState& state, QWidget* parent);
// "Archived chats": bring each back or delete it for good. Children: rows "archivedChat" with
// "chatUnarchive" and "chatDelete".
QDialog* makeArchivedChatsDialog(AppState& state, QWidget* parent);
// One storage group ("Files" or "Images") with a delete button per item; `reload` runs after each
// deletion the service confirmed. Children: "filesEmpty", rows "file_<id>" with "fileDelete".
QDialog* makeFilesDialog(AppState& state, const QString& title, const QList<StoredFile>& items,
                         std::function<void()> reload, QWidget* parent);
// "Improve the model for everyone": closes with improveOff or improveOn, else with no answer.
inline constexpr int improveOff = 2;
inline constexpr int improveOn = 3;
QDialog* makeImproveDialog(QWidget* parent);
// "Marketing privacy": the two e-mail switches ("marketingNews", "marketingTips").
QDialog* makeMarketingDialog(AppState& state, QWidget* parent);
