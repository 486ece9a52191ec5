#pragma once

#include "base/Json.h"
#include "models/Attachment.h"
#include "models/KeyCombination.h"
#include "models/SlashCommand.h"
#include "ui/KeyedRows.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class AppState;
class ComposerDictation;
class GrowingTextEdit;
class QLabel;
class QMenu;
class QToolButton;
class RoundedPanel;
class SlashMenu;
class ViewBinding;

// What the composer reads of the application state on each refresh.
struct ComposerViewState {
    QStringList queue;
    bool queuePaused = false;
    QList<Attachment> pending;
    bool uploading = false;
    qsizetype backgroundCount = 0;
    bool live = false;
    bool sendOnEnter = true;                  // the "send" shortcut is on
    std::optional<KeyCombination> background; // none: the background shortcut is off
    bool dictation = true;                    // the microphone is offered

    bool operator==(const ComposerViewState&) const = default;
    static ComposerViewState read(const AppState& state);
};

// Where every message starts, under the conversation: the slash menu while a command is typed,
// the strip of texts queued behind a live run, the chips of pending attachments, the input box
// ("+" menu, the growing text field, the microphone and the send or stop button) and the
// disclaimer. The service's slash commands are loaded on the first "/" typed.
// Children: "slashMenuSlot", "slashMenu", "queueStrip", "attachmentLine", "uploadingChip",
// "inputBox", "attachButton", "attachMenu", "composerField", "microphoneSlot",
// "microphoneButton", "sendButton", "disclaimer".
class Composer : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 maxFileBytes = 20971520;

    explicit Composer(AppState& state, QWidget* parent = nullptr);
    ~Composer() override;

    // The media type sent with a file of that name, by its extension; none for other extensions.
    static std::optional<QString> mimeFor(const QString& fileName);
    // The field's hint for the number of runs in the background.
    static QString hintText(qsizetype backgroundCount);
    // The first line of the queue strip.
    static QString queueTitle(bool paused, qsizetype count);

    GrowingTextEdit* field() const { return m_field; }
    bool slashOpen() const;
    bool listening() const;
    // Re-reads the state now (changes arrive coalesced).
    void refresh();
    // The open dialog, then every chosen file uploaded one after another.
    void pickFiles();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submitIntent();
    void submit();
    void onCommand(const QString& command);
    void sendBackground();
    void uploadFrom(std::shared_ptr<const QStringList> paths, qsizetype index);
    void restoreUnsent(const QString& text);
    void fillQueue(const ComposerViewState& view);
    void fillAttachments(const ComposerViewState& view);
    void restyle();
    void reportHeight();
    // Slash commands: the query follows the caret; the menu shows the matches while open.
    void onInput();
    QList<SlashCommand> slashHits() const;
    void refreshSlash();
    bool slashKey(const QKeyEvent& key);
    void pickSlash(const SlashCommand& command);
    // Dictation: the microphone, the hint and the border follow the listening flag.
    void showListening();
    void postNotice(const QString& text);

    AppState& m_state;
    ViewBinding* m_binding;
    std::optional<ComposerViewState> m_shown;
    bool m_focusedOnce = false;
    int m_reportedHeight = -1;
    QWidget* m_slashSlot;
    SlashMenu* m_slashMenu;
    std::optional<QString> m_slashQuery;
    std::optional<QString> m_dismissedQuery;
    std::optional<QList<SlashCommand>> m_commands;
    int m_highlight = 0;
    ComposerDictation* m_dictation = nullptr;
    QToolButton* m_mic;
    QWidget* m_queueLine;
    QWidget* m_queue;
    QWidget* m_attachmentLine;
    QWidget* m_chips;
    std::unique_ptr<KeyedRows> m_chipRows;
    RoundedPanel* m_inputBox;
    QToolButton* m_plus;
    QMenu* m_menu;
    GrowingTextEdit* m_field;
    QWidget* m_micSlot;
    QWidget* m_send;
    QLabel* m_disclaimer;
};
