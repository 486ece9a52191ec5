/*
 * Lists the saved tools as rows and carries out what their controls ask for. A load fills the rows
 * through present(); a click comes back to onControl() as a row key and a control name, which are
 * turned back into a tool. Running takes two dialogs: askToRun() collects JSON arguments, starting
 * from argumentsTemplate(), then runTool() sends them and shows the output. Closing that output,
 * or a successful deletion, loads the list again, so rows are drawn from an answer and not patched
 * in place.
 */
#include "ComputerTabs.h"

#include "state/AppState.h"
#include "state/ComputerCalls.h"
#include "state/Loader.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <memory>

namespace {

const QString emptyText =
    QStringLiteral("No saved tools yet. When the agent writes a script worth keeping (a monthly report, a "
                   "converter, a checker) it saves it here and reuses it by name.");

// What the JSON parser said, without the library's "[json.exception.parse_error.101] " tag.
QString parserMessage(const std::exception& failure) {
    QString text = QString::fromUtf8(failure.what());
    if (text.startsWith(QLatin1String("[json.exception."))) {
        // For "[json.exception.parse_error.101] parse error" the closing bracket is at index 31,
        // so 33 characters go and "parse error" is left. Without a "] " the text is kept whole.
        const qsizetype end = text.indexOf(QLatin1String("] "));
        if (end > 0) text.remove(0, end + 2);
    }
    return text;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogTitle"));
    // Titles contain tool names, so they are plain text, which shows any markup in a name as
    // typed. They wrap because the dialog's fixed width can't grow for a long name.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ui::textFont(18, QFont::DemiBold));
    ui::setTextColor(label, KeltoThemeX::tokens().text);
    return label;
}

// Read-only monospace text that can be selected and scrolled.
QPlainTextEdit* monoText(const QString& name, const QString& text, QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    view->setFont(ui::monoFont(12.5));
    view->setPlainText(text);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    return view;
}

// A dialog of a title, a body and buttons at its foot, `width` wide.
QDialog* textDialog(QWidget* parent, const QString& name, const QString& title, int width) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // Must stay a QVBoxLayout: addButtons() and askToRun() cast the dialog's layout to one without
    // a check.
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(heading(title, dialog));
    dialog->setFixedWidth(width);
    return dialog;
}

// Puts the buttons at the right, in the order given, as the stretch before them takes the spare
// width. Call it after the body has been added, since the row goes to the end of the layout.
void addButtons(QDialog* dialog, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(row);
}

// The Tools tab: the saved tools as cards with Run, Script and Delete.
class Tools : public QWidget {
public:
    Tools(AppState& state, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_loader(new Loader<QList<SavedTool>>(
              [this](QObject* context, Loader<QList<SavedTool>>::Done done) {
                  computer::loadTools(m_state, context, std::move(done));
              },
              this))
        , m_pages(new QStackedWidget(this))
        , m_empty(new ui::PlainLabel(emptyText, m_pages))
        , m_list(new RowListView(new RowListModel(this), m_pages)) {
        setObjectName(QStringLiteral("toolsTab"));
        m_pages->setObjectName(QStringLiteral("toolsPages"));
        auto* ringPage = new QWidget(m_pages);
        auto* ringBox = new QGridLayout(ringPage);
        ringBox->addWidget(new BusyRing(28, ringPage), 0, 0, Qt::AlignCenter);
        m_empty->setObjectName(QStringLiteral("toolsEmpty"));
        m_empty->setTextFormat(Qt::PlainText);
        m_empty->setWordWrap(true);
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setFont(ui::textFont(14));
        m_empty->setContentsMargins(32, 0, 32, 0);
        m_list->setObjectName(QStringLiteral("toolList"));
        m_pages->addWidget(ringPage);
        m_pages->addWidget(m_empty);
        m_pages->addWidget(m_list);
        connect(
            m_list, &RowListView::controlUsed, this,
            [this](const QString& key, const QString& control, const QPoint&) { onControl(key, control); });
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pages);
        ui::followTheme(this, [this] { ui::setTextColor(m_empty, KeltoThemeX::tokens().textMuted); });
        ui::setTextColor(m_empty, KeltoThemeX::tokens().textMuted);
        connect(m_loader, &LoaderBase::changed, this, [this] {
            if (m_loader->status().ready()) present();
        });
        load();
    }

private:
    void load() { m_loader->reload(); }

    // The tools of the last answer; none before it.
    const QList<SavedTool>& tools() const {
        // A static empty list, so that a reference can be returned before there is an answer.
        static const QList<SavedTool> none;
        return m_loader->record() ? *m_loader->record() : none;
    }

    // Builds the rows from the last answer. Each row carries two handles: a key, by which the view
    // reports clicks, and in ref the tool's index in tools(), by which onControl() finds the tool
    // itself.
    void present() {
        const QList<SavedTool>& shown = tools();
        using Kind = ui::RowControl::Kind;
        // A tool's name is its key; a nameless one at index 2 gets "~2", so several nameless tools
        // don't share an empty key.
        const auto key = [](const SavedTool& tool, int i) {
            return tool.name.isEmpty() ? QStringLiteral("~%1").arg(i) : tool.name;
        };
        m_list->rowModel()->setItems(shown, key, [key](const SavedTool& tool, int i) {
            ui::ListRow row;
            row.key = key(tool, i);
            row.ref = QString::number(i);
            row.icon = QStringLiteral("build_circle");
            row.iconInk = ui::Ink::accent;
            row.title = tool.name;
            row.monoTitle = true;
            row.titleWeight = QFont::DemiBold;
            row.subtitle = computer::toolSubtitle(tool);
            // The first string of each control is what onControl() compares with, so a change here
            // must be made there too.
            row.controls = {
                {QStringLiteral("run"), Kind::icon, QStringLiteral("Run"), ui::Ink::secondary,
                 QStringLiteral("play_arrow"), QStringLiteral("Run")},
                {QStringLiteral("script"), Kind::icon, QStringLiteral("Script"), ui::Ink::secondary,
                 QStringLiteral("code"), QStringLiteral("Script")},
                {QStringLiteral("delete"), Kind::icon, QStringLiteral("Delete"), ui::Ink::danger,
                 QStringLiteral("delete_outline"), QStringLiteral("Delete")},
            };
            return row;
        });
        // The cast gives both branches one type, since pointers to a label and to a list view have
        // no common type of their own.
        m_pages->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list);
    }

    // Goes from key to row, from row to index and from index to tool. A key without a row, or an
    // index outside the list, drops the click: with three tools, index 2 is the last one accepted.
    void onControl(const QString& key, const QString& control) {
        const ui::ListRow* row = m_list->rowModel()->find(key);
        if (!row) return;
        const int at = row->ref.toInt();
        if (at < 0 || at >= tools().size()) return;
        // A copy, so the tool doesn't hang on a list that a later load may replace.
        const SavedTool tool = tools().at(at);
        if (control == QLatin1String("run")) return askToRun(tool);
        if (control == QLatin1String("script")) return showScript(tool.name);
        if (control == QLatin1String("delete")) {
            computer::deleteTool(m_state, tool.name, this, [this](computer::Failure failure) {
                // After a failure the list is not loaded again, so the row stays and the notice
                // gives the reason.
                if (failure) return ui::pageNotice(this, failure->text());
                load();
            });
        }
    }

    void showScript(const QString& name) {
        // The name is captured by value: the reference belongs to a local of onControl(), which
        // may be gone when the answer arrives.
        computer::showTool(m_state, name, this, [this, name](ApiResult<ToolScript> result) {
            if (!result.ok()) return ui::pageNotice(this, result.error().text());
            QDialog* dialog = textDialog(this, QStringLiteral("scriptDialog"),
                                         name + QStringLiteral(" \u00b7 ") + result.value().entry, 640);
            QPlainTextEdit* body = monoText(QStringLiteral("scriptText"), result.value().script, dialog);
            body->setMinimumHeight(320);
            dialog->layout()->addWidget(body);
            QPushButton* close = ui::dialogButton(QStringLiteral("dialogClose"), QStringLiteral("Close"),
                                                  ui::DialogRole::primary, dialog);
            connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
            addButtons(dialog, {close});
            ui::openDialog(dialog);
        });
    }

    // Builds the run dialog from top to bottom: a line for each declared argument, the JSON field,
    // a hidden error line and the buttons. Nothing is sent until the dialog has closed with
    // Accepted; then runTool() gets the parsed arguments.
    void askToRun(const SavedTool& tool) {
        QDialog* dialog =
            textDialog(this, QStringLiteral("runDialog"), QStringLiteral("Run ") + tool.name, 480);
        auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
        const KeltoTokens& t = KeltoThemeX::tokens();
        if (!tool.args.isEmpty()) {
            auto* lines = new QVBoxLayout;
            lines->setSpacing(2);
            for (const auto& [name, about] : tool.args) {
                auto* line = new ui::PlainLabel(name + QStringLiteral(": ") + about, dialog);
                line->setObjectName(QStringLiteral("argumentLine"));
                line->setTextFormat(Qt::PlainText);
                line->setWordWrap(true);
                line->setFont(ui::textFont(12.5));
                ui::setTextColor(line, t.textSecondary);
                lines->addWidget(line);
            }
            layout->addLayout(lines);
            layout->addSpacing(4);
        }
        auto* label = new ui::PlainLabel(QStringLiteral("Arguments (JSON)"), dialog);
        label->setFont(ui::textFont(12.5, QFont::Medium));
        ui::setTextColor(label, t.textSecondary);
        layout->addWidget(label);
        QPlainTextEdit* field =
            monoText(QStringLiteral("argsField"), computer::argumentsTemplate(tool), dialog);
        // monoText() makes a read-only view, so it has to be unlocked for typing.
        field->setReadOnly(false);
        field->setAccessibleName(QStringLiteral("Arguments (JSON)"));
        // The height is counted in text lines plus 14 pixels: at a line spacing of 16 the field is
        // between 62 and 142 pixels high, and longer text scrolls.
        const int lineHeight = QFontMetrics(field->font()).lineSpacing();
        field->setMinimumHeight(lineHeight * 3 + 14);
        field->setMaximumHeight(lineHeight * 8 + 14);
        layout->addWidget(field);
        auto* error = new ui::PlainLabel(dialog);
        error->setObjectName(QStringLiteral("argsError"));
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        error->setFont(ui::textFont(12.5));
        ui::setTextColor(error, contrast::textTone(t, t.danger));
        error->hide();
        layout->addWidget(error);
        QPushButton* cancel = ui::dialogButton(QStringLiteral("runCancel"), QStringLiteral("Cancel"),
                                               ui::DialogRole::cancel, dialog);
        QPushButton* run = ui::dialogButton(QStringLiteral("runConfirm"), QStringLiteral("Run"),
                                            ui::DialogRole::primary, dialog);
        addButtons(dialog, {cancel, run});
        // Shared by the Run button, which fills it, and the closing handler, which reads it,
        // because both outlive this function. After Cancel it is not read.
        auto args = std::make_shared<Json>();
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        // Text that is not JSON keeps the dialog open with what the parser said.
        connect(run, &QPushButton::clicked, dialog, [dialog, field, error, args] {
            // The exception is caught here because it must not leave a slot into Qt's event loop.
            // A failed parse throws before the assignment, so the shared value is unchanged, and
            // the return skips accept().
            try {
                *args = json::parse(json::toStd(field->toPlainText()));
            } catch (const std::exception& failure) {
                error->setText(parserMessage(failure));
                error->show();
                return;
            }
            dialog->accept();
        });
        field->setFocus();
        ui::openDialog(dialog, [this, name = tool.name, args](int result) {
            if (result == QDialog::Accepted) runTool(name, *args);
        });
    }

    // Sends the run and shows its output. A failed call gives a notice, while a script that ran
    // and ended with a non-zero code is still a result, with the code in the title, as in "report
    // · exit 2 · 150 ms".
    void runTool(const QString& name, const Json& args) {
        computer::runTool(m_state, name, args, this, [this, name](ApiResult<ToolRun> result) {
            if (!result.ok()) return ui::pageNotice(this, result.error().text());
            const ToolRun& outcome = result.value();
            QString body = outcome.stdoutText;
            // Output "done" with error text "slow" reads done, [stderr] and slow on three lines;
            // without error text the marker is left out.
            if (!outcome.stderrText.isEmpty()) body += QStringLiteral("\n[stderr]\n") + outcome.stderrText;
            QDialog* dialog = textDialog(this, QStringLiteral("resultDialog"),
                                         name + QStringLiteral(" \u00b7 exit ") +
                                             QString::number(outcome.exitCode) + QStringLiteral(" \u00b7 ") +
                                             QString::number(outcome.durationMs) + QStringLiteral(" ms"),
                                         520);
            QPlainTextEdit* text = monoText(QStringLiteral("resultText"), body, dialog);
            text->setMinimumHeight(240);
            dialog->layout()->addWidget(text);
            QPushButton* close = ui::dialogButton(QStringLiteral("dialogClose"), QStringLiteral("Close"),
                                                  ui::DialogRole::primary, dialog);
            connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
            addButtons(dialog, {close});
            // A run can change the use count and last run shown in the row, so the list is loaded
            // again however the dialog was closed.
            ui::openDialog(dialog, [this](int) { load(); });
        });
    }

    AppState& m_state;
    Loader<QList<SavedTool>>* m_loader;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    RowListView* m_list;
};

} // namespace

namespace computer {

QWidget* makeTools(AppState& state, QWidget* parent) {
    return new Tools(state, parent);
}

// Builds the text under a tool's name. A python tool used 3 times whose last run ended with 2
// reads "python · used 3× · last", then the local time, then "(exit 2)"; without a last run it
// stops after the count.
QString toolSubtitle(const SavedTool& tool) {
    // A tool without a description starts at its figures rather than under an empty line.
    QString text = tool.description.isEmpty() ? QString() : tool.description + QLatin1Char('\n');
    text += tool.language + QStringLiteral(" \u00b7 used ") + QString::number(tool.uses) +
            QStringLiteral("\u00d7");
    if (tool.lastRunAt) {
        // A time that can't be parsed is shown as it came, so the row still says something about
        // the last run.
        const std::optional<QDateTime> at = json::parseIsoDate(*tool.lastRunAt);
        text +=
            QStringLiteral(" \u00b7 last ") + (at ? ui::dateTimeText(at->toLocalTime()) : *tool.lastRunAt);
        // Exit code 0 and a missing code add nothing, so the note marks failures only.
        if (tool.lastExitCode && *tool.lastExitCode != 0)
            text += QStringLiteral(" (exit ") + QString::number(*tool.lastExitCode) + QLatin1Char(')');
    }
    return text;
}

// Gives the run dialog valid JSON to start from. Arguments month and region become an object on
// four lines, each name indented with an empty string as its value, ready to be filled in.
QString argumentsTemplate(const SavedTool& tool) {
    if (tool.args.isEmpty()) return QStringLiteral("{}");
    QStringList lines;
    // The name goes through the JSON writer, so a quote or backslash in it is escaped and the
    // template still parses.
    for (const auto& arg : tool.args)
        lines << QStringLiteral("  ") + json::dump(Json(json::toStd(arg.first))) + QStringLiteral(": \"\"");
    // Joining puts commas between the lines and none after the last, where JSON doesn't allow one.
    return QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}");
}

} // namespace computer
