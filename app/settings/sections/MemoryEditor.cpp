/*
 * Lets the user manage what the assistant remembers, as separate facts and as one editable notes
 * text. showMemoryEditor loads the notes first and then opens MemoryDialog with the result, while
 * the FactsList inside it loads its facts by itself. Adding or forgetting a fact is sent at once
 * and followed by a reload, so Cancel does not take it back. The notes are written only by Save,
 * as one whole text, and a successful write closes the dialog.
 */
#include "MemoryEditor.h"

#include "state/AppState.h"
#include "state/Loader.h"
#include "state/MemoryCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Counted after trimming: "tea" has 3 characters and is ignored, while "cats" has 4 and is sent.
constexpr int minFactLength = 4;

// One fact: its text over "<source> · recalled N×", and the forget button.
class FactRow : public QWidget {
public:
    FactRow(const MemoryFact& fact, std::function<void()> forget, QWidget* parent)
        : QWidget(parent)
        , m_text(new ui::PlainLabel(fact.text, this))
        , m_subtitle(new ui::PlainLabel(fact.subtitle(), this)) {
        setObjectName(QStringLiteral("fact"));
        setAccessibleName(fact.text);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(4, 6, 0, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_text->setObjectName(QStringLiteral("factText"));
        m_text->setFont(ui::textFont(14));
        m_text->setWordWrap(true);
        // Facts are free text, so anything in them that looks like markup must appear as it was
        // written.
        m_text->setTextFormat(Qt::PlainText);
        m_subtitle->setObjectName(QStringLiteral("factSubtitle"));
        m_subtitle->setFont(ui::textFont(12));
        m_subtitle->setWordWrap(true);
        m_subtitle->setTextFormat(Qt::PlainText);
        texts->addWidget(m_text);
        texts->addWidget(m_subtitle);
        line->addLayout(texts, 1);
        auto* bin =
            new IconButton(QStringLiteral("factForget"), QStringLiteral("delete_outline"),
                           QStringLiteral("Forget"), this, [](const KeltoTokens& t) { return t.danger; });
        // The row only reports the click. Its owner decides what forgetting means and replaces the
        // row after a reload.
        connect(bin, &QToolButton::clicked, this, [forget = std::move(forget)] { forget(); });
        line->addWidget(bin, 0, Qt::AlignVCenter);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
    }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_text, t.text);
        ui::setTextColor(m_subtitle, t.textMuted);
    }
    QLabel* m_text;
    QLabel* m_subtitle;
};

// `_FactsList`: the add row over the facts of the last load. It loads when it is made.
class FactsList : public QWidget {
public:
    // The order of the steps matters: the pages exist before restyle colours them, and the
    // loader's signal is connected before the first reload, so no change it reports can be missed.
    FactsList(AppState& state, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_facts(new Loader<QList<MemoryFact>>(
              [&state](QObject* context, auto done) { memory::loadFacts(state, context, std::move(done)); },
              this)) {
        setObjectName(QStringLiteral("factsTab"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 8);
        column->setSpacing(12);
        auto* add = new QHBoxLayout;
        add->setSpacing(8);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("factField"));
        m_field->setPlaceholderText(QStringLiteral("Add a fact: \"User prefers morning appointments\""));
        m_field->setFont(ui::textFont(14));
        add->addWidget(m_field, 1);
        m_add =
            ui::dialogButton(QStringLiteral("factAdd"), QStringLiteral("Add"), ui::DialogRole::primary, this);
        add->addWidget(m_add);
        column->addLayout(add);
        connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(m_add, &QPushButton::clicked, this, [this] { submit(); });

        m_pages = new QStackedWidget(this);
        m_pages->setObjectName(QStringLiteral("factsPages"));
        // The first page added to a QStackedWidget becomes the current one, so the ring shows
        // until refresh picks another page.
        auto* loading = new QWidget(m_pages);
        loading->setObjectName(QStringLiteral("factsLoading"));
        auto* ringLine = new QVBoxLayout(loading);
        ringLine->addWidget(new BusyRing(28, loading), 0, Qt::AlignCenter);
        m_pages->addWidget(loading);
        m_empty =
            centred(QStringLiteral("factsEmpty"),
                    QStringLiteral("Nothing yet. Facts are saved as you chat (\"I drive a Swift\", \"my "
                                   "daughter is in class 4\") and recalled when they fit a message."));
        m_error = centred(QStringLiteral("factsError"), QString());
        m_scroll = ui::scrollPage(QStringLiteral("factsList"), m_pages).scroll;
        m_pages->addWidget(m_scroll);
        column->addWidget(m_pages, 1);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        auto* binding = new ViewBinding(this, [this] { refresh(); });
        connect(m_facts, &LoaderBase::changed, binding, &ViewBinding::request);
        m_facts->reload();
    }

private:
    // Adds the label to m_pages as well, so m_pages must exist before the first call. Pages are
    // later chosen by pointer, which leaves their order free apart from the loading page.
    QLabel* centred(const QString& name, const QString& text) {
        auto* label = new ui::PlainLabel(text, m_pages);
        label->setObjectName(name);
        label->setFont(ui::textFont(14));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(24, 0, 24, 0);
        m_pages->addWidget(label);
        return label;
    }

    void refresh() {
        // Failure is tested before the record, so a failed load shows its error even if record()
        // holds a list.
        if (m_facts->status().failed()) {
            // A list that could not be read is not an empty one.
            m_error->setText(ui::errText(*m_facts->failure()));
            m_pages->setCurrentWidget(m_error);
            return;
        }
        if (!m_facts->record() || m_shown == m_facts->record()) return;
        m_shown = m_facts->record();
        showFacts(*m_shown);
    }

    // An empty list gets its own page with a hint. Otherwise the rows are built anew on a fresh
    // page in m_scroll, which is brought to the front once it is filled.
    void showFacts(const QList<MemoryFact>& facts) {
        if (facts.isEmpty()) {
            m_pages->setCurrentWidget(m_empty);
            return;
        }
        const ui::ScrollPage page = ui::newPageIn(m_scroll);
        page.column->setContentsMargins(0, 0, 0, 0);
        page.column->setSpacing(0);
        // The id is copied into the callback because fact refers into a list that a later load
        // replaces, while the row can still be clicked.
        for (const MemoryFact& fact : facts)
            page.column->addWidget(new FactRow(
                fact, [this, id = fact.id] { forget(id); }, page.content));
        m_pages->setCurrentWidget(m_scroll);
    }

    void submit() {
        const QString text = m_field->text().trimmed();
        if (text.size() < minFactLength) return;
        // On failure the typed text stays in the field, so it can be sent again. On success the
        // new fact is not added by hand: it appears through the reload.
        memory::addFact(m_state, text, this, [this](memory::Failure failure) {
            if (failure) return;
            m_field->clear();
            m_facts->reload();
        });
    }

    void forget(const QString& id) {
        // The row stays until the reload brings a list without the fact, so a failed call leaves
        // it on screen.
        memory::forgetFact(m_state, id, this, [this](memory::Failure failure) {
            if (!failure) m_facts->reload();
        });
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_empty, t.textMuted);
        ui::setTextColor(m_error, contrast::textTone(t, t.danger));
    }

    AppState& m_state;
    Loader<QList<MemoryFact>>* const m_facts;
    std::optional<QList<MemoryFact>> m_shown;
    QLineEdit* m_field;
    QPushButton* m_add;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    QLabel* m_error;
    QScrollArea* m_scroll;
};

} // namespace

// Takes the result of a finished load, either the text or its error. An error locks only the
// notes; the facts tab works on regardless.
MemoryDialog::MemoryDialog(AppState& state, const ApiResult<QString>& notes, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_tabs(new QTabWidget(this))
    , m_notes(new QPlainTextEdit(this))
    , m_cancel(ui::dialogButton(QStringLiteral("memoryCancel"), QStringLiteral("Cancel"),
                                ui::DialogRole::cancel, this))
    , m_save(ui::dialogButton(QStringLiteral("memorySave"), QStringLiteral("Save"), ui::DialogRole::primary,
                              this)) {
    setObjectName(QStringLiteral("memoryDialog"));
    setWindowTitle(QStringLiteral("Memories"));
    setModal(true);
    setFixedSize(width, height);

    auto* heading = new ui::PlainLabel(QStringLiteral("Memories"), this);
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    m_tabs->setObjectName(QStringLiteral("memoryTabs"));
    m_tabs->setDocumentMode(true);
    // Making the list starts its load, so the facts are fetched as the dialog is built, not when
    // the tab is selected.
    m_tabs->addTab(new FactsList(state, m_tabs), QStringLiteral("Facts it recalls"));

    auto* notesTab = new QWidget(m_tabs);
    notesTab->setObjectName(QStringLiteral("notesTab"));
    auto* notesColumn = new QVBoxLayout(notesTab);
    notesColumn->setContentsMargins(16, 16, 16, 8);
    notesColumn->setSpacing(10);
    auto* hint = new ui::PlainLabel(
        QStringLiteral("One dated line per fact. Delete a line to make Morvik AI forget it."), notesTab);
    hint->setObjectName(QStringLiteral("memoryNotesHint"));
    hint->setFont(ui::textFont(13));
    hint->setWordWrap(true);
    notesColumn->addWidget(hint);
    auto* error = new ui::PlainLabel(notesTab);
    error->setObjectName(QStringLiteral("memoryNotesError"));
    error->setFont(ui::textFont(13));
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    notesColumn->addWidget(error);
    m_notes->setObjectName(QStringLiteral("memoryNotes"));
    m_notes->setFont(ui::monoFont(13));
    // A long line wraps at the field's width rather than running off to the side.
    m_notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks inside a word when it is wider than the field. With the horizontal scroll bar off,
    // the end of such a word would otherwise be out of sight.
    m_notes->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesColumn->addWidget(m_notes, 1);
    m_tabs->addTab(notesTab, QStringLiteral("Notes file"));

    if (notes.ok()) {
        m_notes->setPlainText(notes.value());
        error->hide();
    } else {
        // Saving now would replace the file with an empty text.
        error->setText(ui::errText(notes.error()));
        m_notes->setReadOnly(true);
        m_save->setEnabled(false);
    }

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &MemoryDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(m_tabs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // A lambda rather than a method, since hint and error are locals. It copies the two pointers,
    // and both labels live as long as the dialog's notes tab.
    const auto restyle = [this, hint, error] {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(hint, t.textSecondary);
        ui::setTextColor(error, contrast::textTone(t, t.danger));
    };
    ui::followTheme(this, restyle);
    restyle();
}

void MemoryDialog::save() {
    // Save is disabled when the notes could not be read, and this keeps a direct call from writing
    // then too.
    if (!m_save->isEnabled()) return;
    QPointer<MemoryDialog> self(this);
    // The answer may come after the dialog was destroyed or cancelled. The guard covers the first,
    // and isVisible keeps a closed dialog from being accepted afterwards. On failure it stays open
    // with the text intact.
    memory::saveNotes(m_state, m_notes->toPlainText(), this, [self](memory::Failure failure) {
        if (self && !failure && self->isVisible()) self->accept();
    });
}

// Nothing opens until the notes have been loaded or have failed to load. If the calling widget is
// gone by then, no dialog appears and done is not called. The state is held by reference and must
// outlive both the load and the dialog.
void showMemoryEditor(QWidget* context, AppState& state, std::function<void()> done) {
    QPointer<QWidget> caller(context);
    memory::loadNotes(state, context, [caller, &state, done = std::move(done)](ApiResult<QString> notes) {
        if (!caller) return;
        // The result is ignored and done runs after Cancel too, because facts may have changed
        // even when the notes were not saved.
        ui::openDialog(new MemoryDialog(state, notes, caller), [done](int) {
            if (done) done();
        });
    });
}
