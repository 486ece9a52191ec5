#pragma once

#include "api/ApiResult.h"
#include "settings/blocks/SEmpty.h"
#include "ui/Texts.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

// The pieces the account-area sections (analytics, data controls, usage, storage) share: a loader
// of figures fetched on request, a list dialog, two bar charts, a labelled figure and a meter.
namespace account {

// Where a Loader stands, for tests and the gallery.
struct LoaderStatus {
    bool arrived = false; // an answer was taken
    QString error;        // the failure shown, empty when none
    int fetches = 0;      // fetches started
};

// Holds one content view and swaps it; the non-template half of Loader.
class LoaderFrame : public QWidget {
    Q_OBJECT
public:
    explicit LoaderFrame(QWidget* parent = nullptr);
    const LoaderStatus& status() const { return m_status; }
    QWidget* content() const { return m_content; }

protected:
    // Puts `view` in place of the current content, which is deleted.
    void setContent(QWidget* view);
    void showEvent(QShowEvent* event) override;
    virtual void fetch() = 0;

    LoaderStatus m_status;

private:
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    bool m_started = false;
};

// Fetches one record when it is first shown and shows what the builder makes of it. It never
// fetches again by itself: only the reload operation handed to the builder does, and a caller that
// wants another figure makes a new loader. A fetch keeps the old content until its answer arrives
// (of overlapping fetches the last to finish decides). A failure shows only its text: the builder
// is not called, so the caller's controls are gone too until a reload succeeds. Failures stay
// here; they reach neither the banner nor the session.
template <typename T> class Loader : public LoaderFrame {
public:
    using Done = std::function<void(ApiResult<T>)>;
    using Fetch = std::function<void(QObject* context, Done done)>;
    // Builds the content from the record, none before the first answer.
    using Builder = std::function<QWidget*(const std::optional<T>& data, std::function<void()> reload)>;

    Loader(Fetch fetch, Builder builder, QWidget* parent = nullptr)
        : LoaderFrame(parent)
        , m_fetch(std::move(fetch))
        , m_builder(std::move(builder)) {
        rebuild();
    }

    const std::optional<T>& data() const { return m_data; }
    void reload() { fetch(); }

protected:
    void fetch() override {
        ++m_status.fetches;
        m_fetch(this, [guard = QPointer<LoaderFrame>(this), this](ApiResult<T> result) {
            if (!guard) return;
            m_status.arrived = true;
            if (result.ok()) {
                m_data = std::move(result).value();
                m_status.error.clear();
            } else {
                m_status.error = ui::errText(result.error());
            }
            rebuild();
        });
    }

private:
    void rebuild() {
        if (!m_status.error.isEmpty()) {
            auto* error = new SEmpty(m_status.error);
            error->setObjectName(QStringLiteral("loaderError"));
            setContent(error);
            return;
        }
        setContent(m_builder(m_data, [guard = QPointer<LoaderFrame>(this), this] {
            if (guard) fetch();
        }));
    }

    Fetch m_fetch;
    Builder m_builder;
    std::optional<T> m_data;
};

// The frame of a list dialog: the title, a content area 560 wide that holds a spinner box 80 high
// while the first fetch runs, the empty text, the failure's text, or a scrolling list 380 high,
// and "Done". Children: "listDialogTitle", "listSpinner", "listEmpty", "listError", "listScroll"
// holding the rows, "listDone".
class ListDialogFrame : public QDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 560;
    static constexpr int spinnerHeight = 80;
    static constexpr int listHeight = 380;

    ListDialogFrame(const QString& name, const QString& title, const QString& emptyText, QWidget* parent);

    // Rows, in order; none shows the empty text.
    void showRows(const std::vector<QWidget*>& rows);
    // A failure shows its own text, never the empty text: a list that could not be fetched is not
    // an empty one.
    void showError(const QString& text);

private:
    void restyle();

    QString m_emptyText;
    QWidget* m_spinner;
    SEmpty* m_empty;
    SEmpty* m_error;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows;
};

// A dialog that fetches a list when it opens and shows one row per element; a row may ask for the
// list again (the old rows stay until the new answer). Answers after the dialog closed are
// dropped.
template <typename T> class ListDialog : public ListDialogFrame {
public:
    using Done = std::function<void(ApiResult<QList<T>>)>;
    using Fetch = std::function<void(QObject* context, Done done)>;
    // The row of one element; `context` is the dialog, for the row's own requests.
    using RowBuilder = std::function<QWidget*(const T& item, QObject* context, std::function<void()> reload)>;

    ListDialog(const QString& name, const QString& title, const QString& emptyText, Fetch fetch,
               RowBuilder rowBuilder, QWidget* parent)
        : ListDialogFrame(name, title, emptyText, parent)
        , m_fetch(std::move(fetch))
        , m_rowBuilder(std::move(rowBuilder)) {
        load();
    }

    void load() {
        m_fetch(this, [guard = QPointer<QDialog>(this), this](ApiResult<QList<T>> result) {
            if (!guard) return;
            if (!result.ok()) return showError(ui::errText(result.error()));
            std::vector<QWidget*> rows;
            for (const T& item : result.value())
                rows.push_back(m_rowBuilder(item, this, [guard, this] {
                    if (guard) load();
                }));
            showRows(rows);
        });
    }

private:
    Fetch m_fetch;
    RowBuilder m_rowBuilder;
};

// Turns per day as columns: the count over a bar over the day of the month.
class Bars : public QWidget {
    Q_OBJECT
public:
    struct Day {
        QString day; // YYYY-MM-DD
        double n = 0;
        QString nText; // the count as sent
    };
    static constexpr int box = 160;

    explicit Bars(QList<Day> days, QWidget* parent = nullptr);

    // Each bar's height: 100 × n ÷ max + 2, max being the largest whole count and at least 1.
    static QList<double> heights(const QList<double>& counts);
    // The day of the month: the characters from the ninth on.
    static QString dayLabel(const QString& day);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Day> m_days;
};

// Labelled horizontal bars: label, a bar filled to count ÷ max, the count.
class HBars : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 26;
    static constexpr int labelWidth = 170;
    static constexpr int countWidth = 40;

    explicit HBars(QList<QPair<QString, qint64>> items, QWidget* parent = nullptr);

    // Each bar's filled fraction: count ÷ max, max being the largest count and at least 1.
    static QList<double> fractions(const QList<qint64>& counts);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPair<QString, qint64>> m_items;
};

// A track filled in the text colour to a fraction, which is clamped to 0..1.
class Meter : public QWidget {
    Q_OBJECT
public:
    Meter(double fraction, int height, int radius, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    int m_radius;
};

// A figure: the value (20, bold, text colour) over its label (12.5, muted). Children: "statValue",
// "statLabel"; the column's accessible name is the label.
QWidget* stat(const QString& label, const QString& value, QWidget* parent = nullptr);

// A section's "Loading…" box.
SEmpty* loadingBox();

} // namespace account
