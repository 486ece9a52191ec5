/*
 * Builds a terminal tab, a stack of three pages (busy ring, empty text, receipt list) above a
 * command line, and words its status strip. The constructor starts the history loader, and a ready
 * record fills the list and the strip through loaded(). A typed command goes through run(), which
 * hands it to computer::run and appends the returned receipt to the same list. Two flags steer the
 * view: m_haveReceipts picks the page, and m_running locks the command line while a command is
 * out.
 */
#include "ComputerTabs.h"
#include "ReceiptList.h"

#include "state/AppState.h"
#include "state/ComputerCalls.h"
#include "state/Loader.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/NoticeHost.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString emptyText = QStringLiteral("Nothing has run yet. The agent uses this computer for sums, files "
                                         "and scripts; you can run commands below.");

// The Terminal tab: the status strip, the receipts and the command line.
class Terminal : public QWidget {
public:
    Terminal(AppState& state, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_history(new Loader<computer::History>(
              [this](QObject* context, Loader<computer::History>::Done done) {
                  computer::loadHistory(m_state, context, std::move(done));
              },
              this))
        , m_status(new ui::PlainLabel(this))
        , m_pages(new QStackedWidget(this))
        , m_empty(new ui::PlainLabel(emptyText, m_pages))
        , m_list(new ReceiptList(m_pages))
        , m_dollar(new ui::PlainLabel(QStringLiteral("$"), this))
        , m_field(new QLineEdit(this))
        , m_run(new QPushButton(this)) {
        setObjectName(QStringLiteral("terminalTab"));
        m_status->setObjectName(QStringLiteral("computerStatus"));
        m_status->setTextFormat(Qt::PlainText);
        m_status->setFont(ui::textFont(12));
        m_status->setContentsMargins(16, 7, 16, 7);
        // A label doesn't paint its window colour by itself, so without this the tint from
        // restyle() would not show.
        m_status->setAutoFillBackground(true);
        m_status->hide();

        m_pages->setObjectName(QStringLiteral("terminalPages"));
        // The ring must be the first page added: showReceipts() goes to it by index 0, while the
        // other two are chosen by pointer.
        auto* ringPage = new QWidget(m_pages);
        auto* ringBox = new QGridLayout(ringPage);
        ringBox->addWidget(new BusyRing(28, ringPage), 0, 0, Qt::AlignCenter);
        m_empty->setObjectName(QStringLiteral("terminalEmpty"));
        m_empty->setTextFormat(Qt::PlainText);
        m_empty->setWordWrap(true);
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setFont(ui::textFont(14));
        m_empty->setContentsMargins(32, 0, 32, 0);
        m_pages->addWidget(ringPage);
        m_pages->addWidget(m_empty);
        m_pages->addWidget(m_list);
        connect(m_list, &ReceiptList::copyRequested, this, [this](const QString& text) {
            // The callback holds a QPointer, which turns null when the tab is destroyed, so a late
            // answer finds no tab instead of a dangling one.
            m_state.copyText(text, [self = QPointer<Terminal>(this)](bool copied) {
                if (self && copied) ui::toast(self, QStringLiteral("Copied"));
            });
        });

        m_dollar->setFont(ui::monoFont(14));
        m_field->setObjectName(QStringLiteral("commandField"));
        m_field->setFont(ui::monoFont(13.5));
        m_field->setPlaceholderText(QStringLiteral("python3 script.py \u00b7 ls \u00b7 cat data.csv | head"));
        m_field->setAccessibleName(QStringLiteral("Command"));
        m_field->setMinimumHeight(34);
        m_run->setObjectName(QStringLiteral("runButton"));
        // Return in the field already calls run(), so the button must not also act as the default
        // button of a dialog around it.
        m_run->setAutoDefault(false);
        m_run->setCursor(Qt::PointingHandCursor);
        connect(m_field, &QLineEdit::returnPressed, this, &Terminal::run);
        connect(m_run, &QPushButton::clicked, this, &Terminal::run);

        auto* commandRow = new QHBoxLayout;
        commandRow->setContentsMargins(16, 10, 16, 12);
        commandRow->setSpacing(10);
        commandRow->addWidget(m_dollar);
        commandRow->addWidget(m_field, 1);
        commandRow->addWidget(m_run);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_status);
        layout->addWidget(m_pages, 1);
        layout->addLayout(commandRow);

        ui::followTheme(this, &Terminal::restyle);
        restyle();
        showRunning();
        connect(m_history, &LoaderBase::changed, this, [this] {
            if (m_history->status().ready()) loaded(*m_history->record());
        });
        // Asked for last, so that the changed handler is connected before an answer can arrive.
        m_history->reload();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // A failure's notice stands above the command line, so the command can be fixed under it.
        if (NoticeHost* host = NoticeHost::above(this)) host->keepClearOf(m_field);
    }

private:
    // Takes over a full history: its receipts are set as the whole list, while run() appends one
    // at a time.
    void loaded(const computer::History& history) {
        m_list->receipts()->setReceipts(history.receipts);
        m_haveReceipts = true;
        if (history.status) {
            m_status->setText(computer::statusText(*history.status));
            m_status->show();
        } else {
            m_status->hide();
        }
        showReceipts();
        m_list->scrollToTop();
    }

    // Return and the button both end here. A blank command, or one sent while another is out, is
    // dropped; m_running stays set until the answer comes, so this tab has one command out at a
    // time.
    void run() {
        const QString command = m_field->text().trimmed();
        if (command.isEmpty() || m_running) return;
        m_running = true;
        showRunning();
        computer::run(m_state, command, this, [this](ApiResult<Receipt> result) {
            // The field is cleared on success alone; after a failure the command stays, to be
            // corrected and sent again.
            if (result.ok()) {
                m_field->clear();
                m_list->receipts()->append(result.value());
                m_haveReceipts = true;
                showReceipts();
                // Once the new row has been laid out and drawn.
                QTimer::singleShot(0, m_list, [list = m_list] {
                    if (list->isVisible()) list->scrollToBottom();
                });
            } else {
                ui::pageNotice(this, result.error().text());
            }
            // Reset after either outcome and before showRunning(), which reads the flag to enable
            // the field and give it back the focus it lost when disabled.
            m_running = false;
            showRunning();
        });
    }

    void showReceipts() {
        // m_haveReceipts tells no answer yet from an answer without rows: the first keeps the
        // ring, the second shows the empty text. A successful run sets it too, so its receipt
        // appears even if the history has not come.
        if (!m_haveReceipts) return m_pages->setCurrentIndex(0);
        m_pages->setCurrentWidget(m_list->receipts()->rowCount() == 0 ? static_cast<QWidget*>(m_empty)
                                                                      : m_list);
    }

    void showRunning() {
        m_field->setEnabled(!m_running);
        m_run->setEnabled(!m_running);
        m_run->setText(m_running ? QStringLiteral("Running\u2026") : QStringLiteral("Run"));
        // The visibility test keeps a hidden tab, or one still being constructed, from asking for
        // the focus.
        if (!m_running && isVisible()) m_field->setFocus();
        restyleButton();
    }

    void restyleButton() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::fillButton(m_run, t.accent, t.bg, QStringLiteral("play_arrow"));
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::tint(m_status, QPalette::Window, t.surfaceAlt);
        ui::setTextColor(m_status, t.textMuted);
        ui::setTextColor(m_empty, t.textMuted);
        ui::setTextColor(m_dollar, t.textMuted);
        restyleButton();
    }

    AppState& m_state;
    Loader<computer::History>* m_history;
    QLabel* m_status;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    ReceiptList* m_list;
    QLabel* m_dollar;
    QLineEdit* m_field;
    QPushButton* m_run;
    bool m_haveReceipts = false;
    bool m_running = false;
};

} // namespace

namespace computer {

QWidget* makeTerminal(AppState& state, QWidget* parent) {
    return new Terminal(state, parent);
}

// One file on an isolated computer reads "1 file · runs as a separate user" between the fixed
// opening and ending; 0 or 2 files take the plural. When the computer is off, the other fields are
// not read.
QString statusText(const ComputerStatus& status) {
    if (!status.enabled) return QStringLiteral("The computer is turned off on this server.");
    return QStringLiteral("Bounded commands in the agent's own workspace \u00b7 ") +
           QString::number(status.files) +
           (status.files == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
           QStringLiteral(" \u00b7 ") +
           (status.isolated ? QStringLiteral("runs as a separate user")
                            : QStringLiteral("runs as the app user")) +
           QStringLiteral(" \u00b7 no interactive programs");
}

} // namespace computer
