#pragma once

#include "api/ApiResult.h"
#include "settings/blocks/SEmpty.h"
#include "state/Loader.h"
#include "ui/ListDialog.h"
#include "ui/Texts.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

// The pieces the account-area sections (analytics, data controls, usage, storage) share: a view
// of figures fetched on request, a fetched list dialog, two bar charts, a labelled figure and a meter.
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

// A dialog that fetches a list when it opens and shows one row per element, keyed by `key`; a row
// may ask for the list again (the old rows stay until the new answer, and the rows of unchanged
// elements stay through it). Answers after the dialog closed are dropped.
template <typename T> class FetchedListDialog : public ListDialog {
public:
    using Done = std::function<void(ApiResult<QList<T>>)>;
    using Fetch = std::function<void(QObject* context, Done done)>;
    using Key = std::function<QString(const T& item)>;
    // The row of one element; `context` is the dialog, for the row's own requests.
    using RowBuilder = std::function<QWidget*(const T& item, QObject* context, std::function<void()> reload)>;

    FetchedListDialog(const QString& name, const QString& title, const QString& emptyText, Fetch fetch,
                      Key key, RowBuilder rowBuilder, QWidget* parent)
        : ListDialog(name, title, emptyText, parent)
        , m_list(new Loader<QList<T>>(std::move(fetch), this))
        , m_key(std::move(key))
        , m_rowBuilder(std::move(rowBuilder)) {
        connect(m_list, &LoaderBase::changed, this, [this] { showFetched(); });
        load();
    }

    void load() { m_list->reload(); }

private:
    void showFetched() {
        if (m_list->status().loading()) return;
        if (m_list->status().failed()) return showError(ui::errText(*m_list->failure()));
        QHash<QString, T> items;
        QStringList keys;
        QStringList unchanged;
        for (const T& item : *m_list->record()) {
            const QString key = m_key(item);
            if (items.contains(key)) continue;
            items.insert(key, item);
            keys << key;
            if (const auto was = m_shown.constFind(key); was != m_shown.cend() && *was == item)
                unchanged << key;
        }
        const auto make = [&](const QString& key) {
            return m_rowBuilder(items[key], this, [guard = QPointer<QDialog>(this), this] {
                if (guard) load();
            });
        };
        // A row shows its element as it was built: the row of an element that changed is made anew.
        rows().sync(unchanged, make);
        rows().sync(keys, make);
        m_shown = std::move(items);
        showList();
    }

    Loader<QList<T>>* m_list;
    Key m_key;
    RowBuilder m_rowBuilder;
    QHash<QString, T> m_shown;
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
