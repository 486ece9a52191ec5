#pragma once

#include "api/ApiResult.h"
#include "settings/blocks/SEmpty.h"
#include "state/Loader.h"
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

// The pieces the account-area sections (analytics, data controls, usage, storage) share: a view
// of figures fetched on request, a list dialog, two bar charts, a labelled figure and a meter.
namespace account {

// Shows what a builder makes of a loader's record: before the first answer the builder gets none,
// after each answer it builds anew; a failure shows only its text (the builder is not called, so
// the caller's controls are gone too until a reload succeeds). It starts the loader when it is
// first shown and never again by itself: only the caller reloads, and a caller that wants another
// figure makes a new loader and view. A reload keeps the old content until its answer arrives.
// Failures stay here; they reach neither the banner nor the session.
class LoadedView : public QWidget {
    Q_OBJECT
public:
    // Takes the loader as its child; `start` asks it for its record.
    LoadedView(LoaderBase* loader, std::function<void()> start, std::function<QWidget*()> build,
               QWidget* parent = nullptr);

    // An answer, or a failure, has been shown.
    bool arrived() const { return m_arrived; }
    QWidget* content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    LoaderBase* m_loader;
    std::function<void()> m_start;
    std::function<QWidget*()> m_build;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    bool m_started = false;
    bool m_arrived = false;
};

// The view of a typed loader: `build` gets the record, none before the first answer.
template <typename T>
LoadedView* loadedView(Loader<T>* loader, std::function<QWidget*(const std::optional<T>& record)> build,
                       QWidget* parent = nullptr) {
    return new LoadedView(
        loader, [loader] { loader->reload(); },
        [loader, build = std::move(build)] { return build(loader->record()); }, parent);
}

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
        , m_list(new Loader<QList<T>>(std::move(fetch), this))
        , m_rowBuilder(std::move(rowBuilder)) {
        connect(m_list, &LoaderBase::changed, this, [this] { showList(); });
        load();
    }

    void load() { m_list->reload(); }

private:
    void showList() {
        if (m_list->status().loading()) return;
        if (m_list->status().failed()) return showError(ui::errText(*m_list->failure()));
        std::vector<QWidget*> rows;
        for (const T& item : *m_list->record())
            rows.push_back(m_rowBuilder(item, this, [guard = QPointer<QDialog>(this), this] {
                if (guard) load();
            }));
        showRows(rows);
    }

    Loader<QList<T>>* m_list;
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
