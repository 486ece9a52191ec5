#pragma once

#include "base/Json.h"
#include "models/ChatMessage.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class FadingLine;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The console through which the user takes over the agent's remote browser: a screenshot that
// refreshes while the console is open, clicks turned into page coordinates, typing, keys, a scroll
// and a navigation, and the button that hands the browser back. It works on the message's own
// takeover record, so clearing it shows in the browser strip too.
class TakeoverConsole : public QWidget {
    Q_OBJECT
public:
    static constexpr int pollMs = 1800;
    static constexpr int maxWidth = 980;
    static const QSize defaultPage;
    // The page sizes a screenshot may claim: widths in this range, height at most this many
    // times the width and at least its share.
    static constexpr int minPageWidth = 240;
    static constexpr int maxPageWidth = 8192;
    static constexpr int maxPageAspect = 4;

    // One screenshot reply as the console reads it.
    struct Screenshot {
        QByteArray png;
        std::optional<QString> url;
        QSize page = defaultPage;
    };
    // Missing, unreadable or non-positive sizes give 1280 by 900; bad base64 gives no bytes.
    static Screenshot readScreenshot(const Json& reply);
    // Height of the picture drawn `width` wide: the page's height at the same scale.
    static int pictureHeight(int width, const QSize& page);
    // The page pixel under a tap on the picture drawn `width` wide, halves rounded away from zero.
    static QPoint pageClick(const QPointF& tap, int width, const QSize& page);
    // Whether an address may be sent as a navigation: an absolute http or https address.
    static bool navigable(const QString& text);
    // "Your turn in the browser · " and the record's reason, or "a human check".
    static QString titleFor(const TakeoverRequest& takeover);

    // Fetches the first screenshot at once and then every `interval` ms until closed.
    TakeoverConsole(AppState& state, ChatMessagePtr message, QWidget* parent = nullptr,
                    int interval = pollMs);
    ~TakeoverConsole() override;

    // Stops the poll and forgets the typed texts; replies that still arrive are ignored.
    void stop();

    bool busy() const { return m_busy; }
    bool polling() const;
    int pollInterval() const;
    QSize pageSize() const { return m_page; }
    std::optional<QString> error() const { return m_error; }

Q_SIGNALS:
    // The console wants its dialog closed: "Close" or the hand-back finished.
    void closeRequested();

private:
    // The console's parts, top to bottom, then the poll.
    QHBoxLayout* buildHeader();
    QLabel* buildInstruction();
    QWidget* buildAddressBar();
    void buildPicture(QVBoxLayout* root);
    QHBoxLayout* buildKeys();
    QHBoxLayout* buildAddressAndDone();
    void startPolling(int interval);

    QString sessionId() const;
    const TakeoverRequest& record() const;
    void refresh();
    void act(const Json& input);
    void onScreenshot(const std::optional<Json>& reply);
    void submitText();
    void submitAddress();
    void handBack();
    void showState();

    AppState& m_state;
    ChatMessagePtr m_message;
    QTimer* m_poller;
    bool m_closed = false;
    bool m_busy = false;
    int m_fetching = 0;
    QImage m_image;
    std::optional<QString> m_pageUrl;
    std::optional<QString> m_error;
    QSize m_page = defaultPage;

    QLabel* m_title;
    FadingLine* m_address;
    QLabel* m_errorText;
    QWidget* m_waiting;
    QWidget* m_picture;
    QLineEdit* m_typeField;
    QLineEdit* m_urlField;
    QPushButton* m_done;
};

// Opens the console for the message's takeover record in a modal dialog over `window`, 16 pixels
// from its edges; a click beside the dialog closes it. `closed` runs once the dialog has closed.
QDialog* showTakeoverConsole(AppState& state, const ChatMessagePtr& message, QWidget* window,
                             std::function<void()> closed = {}, int interval = TakeoverConsole::pollMs);
