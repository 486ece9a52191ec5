/*
 * Shows a modal dialog that takes a location from the device or from a typed city and lets itself
 * be closed once the state reports it stored. useDevice() and useCity() work alike: they mark the
 * dialog busy, clear the error and pass the state a callback, which either ends in finish() or
 * frees the controls and shows an error. refresh() derives what is enabled and whether the spinner
 * shows from m_busy and the state's own lookup; restyle() sets the colours and ends in refresh().
 * showLocationGate() decides whether the dialog is needed at all.
 */
#include "LocationGate.h"

#include "state/AppState.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/LayoutButton.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown for any failed device lookup, as the callback gets a bool and no reason.
const QString deviceError = QStringLiteral("The browser did not share your location. Allow it in the address "
                                           "bar and try again, or type your city below.");

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

class LocationGateDialog : public QDialog {
public:
    // Both the upper limit and the starting width.
    static constexpr int maxWidth = 420;

    // CustomizeWindowHint drops the default window hints, so the title bar is asked for without a
    // close button. A close can still come from the system, which closeEvent() deals with.
    LocationGateDialog(AppState& state, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
        , m_state(state) {
        setObjectName(QStringLiteral("locationGate"));
        setWindowTitle(QStringLiteral("Where are you?"));
        setModal(true);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 18);
        // No general spacing: each gap is added by hand, so that the hidden error label does not
        // leave one behind.
        column->setSpacing(0);

        // The build functions create the widgets and set the member pointers, which have no value
        // before. All of them must run before the connections below and before restyle(), which
        // use those pointers.
        column->addLayout(buildTitle());
        column->addSpacing(12);
        column->addWidget(buildExplanation());
        column->addSpacing(18);
        column->addWidget(buildDeviceButton());
        column->addSpacing(16);
        column->addLayout(buildOr());
        column->addSpacing(16);
        buildCity(column);
        column->addWidget(buildError());
        column->addSpacing(14);
        column->addLayout(buildActions());

        connect(m_device, &QPushButton::clicked, this, [this] { useDevice(); });
        connect(m_save, &QPushButton::clicked, this, [this] { useCity(); });
        connect(m_city, &QLineEdit::returnPressed, this, [this] { useCity(); });
        ui::followTheme(this, [this] { restyle(); });
        auto* binding = new ViewBinding(this, [this] { refresh(); });
        // The device button also depends on the state's locating(), so a change made outside this
        // dialog has to reach refresh().
        binding->followChanges(&state, &AppState::changed, AppState::Change::preferences);

        setMaximumWidth(maxWidth);
        resize(maxWidth, sizeHint().height());
        restyle();
    }

protected:
    // Escape and the navigator's "close every dialog" end here: only a stored location closes it.
    void reject() override {}
    // Until a location is stored, a close request from the window system is ignored. finish() sets
    // m_stored before accept(), so a close that belongs to accept() gets through.
    void closeEvent(QCloseEvent* event) override {
        if (!m_stored) {
            event->ignore();
            return;
        }
        QDialog::closeEvent(event);
    }

private:
    // The dialog's parts, top to bottom.
    QHBoxLayout* buildTitle() {
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        // Stays empty until restyle() gives it a pixmap in the theme's accent colour.
        m_pin = new ui::PlainLabel(this);
        m_pin->setFixedSize(24, 24);
        titleRow->addWidget(m_pin);
        auto* title = new ui::PlainLabel(QStringLiteral("Where are you?"), this);
        title->setObjectName(QStringLiteral("gateTitle"));
        title->setFont(ui::textFont(18, QFont::DemiBold));
        titleRow->addWidget(title, 1);
        return titleRow;
    }

    // Why the location is asked for.
    QLabel* buildExplanation() {
        m_text = new ui::PlainLabel(
            QStringLiteral("Your location sets your clock and your place: what \"today\" "
                           "means, when a school day or an exam is over, weather, nearby "
                           "places and delivery. Nothing works right without it, so this is "
                           "asked once."),
            this);
        m_text->setObjectName(QStringLiteral("gateText"));
        m_text->setFont(ui::textFont(14));
        // The margins leave 420 - 24 - 24 = 372 px, far less than the text needs on one line.
        m_text->setWordWrap(true);
        return m_text;
    }

    // The two stretches centre the content. The mark and the ring sit side by side in the row, and
    // refresh() shows one of them at a time.
    QPushButton* buildDeviceButton() {
        // The button's own text stays empty: its inside row swaps the icon for a spinner.
        m_device = new LayoutButton(this);
        m_device->setObjectName(QStringLiteral("gateUseDevice"));
        // With no text of its own the button would have no name for assistive tools.
        m_device->setAccessibleName(QStringLiteral("Use my current location"));
        // Push buttons in a dialog are auto-default, so Return in the city field could click one
        // of them. With that off, Return goes through returnPressed alone.
        m_device->setAutoDefault(false);
        m_device->setCursor(Qt::PointingHandCursor);
        auto* inside = new QHBoxLayout(m_device);
        inside->setContentsMargins(18, 0, 18, 0);
        inside->setSpacing(8);
        inside->addStretch();
        m_deviceMark = new ui::PlainLabel(m_device);
        m_deviceMark->setObjectName(QStringLiteral("gateUseDeviceMark"));
        m_deviceMark->setFixedSize(18, 18);
        inside->addWidget(m_deviceMark);
        m_ring = new BusyRing(16, 2, BusyRing::Tone::Muted, m_device);
        m_ring->setObjectName(QStringLiteral("gateUseDeviceRing"));
        inside->addWidget(m_ring);
        m_deviceText = new ui::PlainLabel(QStringLiteral("Use my current location"), m_device);
        m_deviceText->setObjectName(QStringLiteral("gateUseDeviceText"));
        m_deviceText->setFont(ui::textFont(14, QFont::Medium));
        inside->addWidget(m_deviceText);
        inside->addStretch();
        // The labels and the ring cover part of the button and would otherwise take the hover and
        // the clicks meant for it.
        for (QWidget* child : {static_cast<QWidget*>(m_deviceMark), static_cast<QWidget*>(m_ring),
                               static_cast<QWidget*>(m_deviceText)})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_device->setMinimumHeight(40);
        return m_device;
    }

    QHBoxLayout* buildOr() {
        auto* orRow = new QHBoxLayout;
        orRow->setSpacing(10);
        // This line and the one after the word have the same stretch, which keeps "or" in the
        // middle.
        orRow->addWidget(rule(this), 1);
        m_or = new ui::PlainLabel(QStringLiteral("or"), this);
        m_or->setFont(ui::textFont(13));
        orRow->addWidget(m_or);
        orRow->addWidget(rule(this), 1);
        return orRow;
    }

    // The city field under its label.
    void buildCity(QVBoxLayout* column) {
        // The label, its gap and the field go straight into the column, so there is no layout to
        // return.
        m_cityLabel = new ui::PlainLabel(QStringLiteral("Type your city or town"), this);
        m_cityLabel->setFont(ui::textFont(13));
        column->addWidget(m_cityLabel);
        column->addSpacing(6);
        m_city = new QLineEdit(this);
        m_city->setObjectName(QStringLiteral("gateCity"));
        m_city->setPlaceholderText(QStringLiteral("e.g. Gurugram, Haryana"));
        m_city->setAccessibleName(QStringLiteral("Type your city or town"));
        m_city->setFont(ui::textFont(14));
        m_cityLabel->setBuddy(m_city);
        column->addWidget(m_city);
    }

    QLabel* buildError() {
        m_error = new ui::PlainLabel(this);
        m_error->setObjectName(QStringLiteral("gateError"));
        m_error->setTextFormat(Qt::PlainText);
        m_error->setFont(ui::textFont(13));
        m_error->setWordWrap(true);
        // The gap above the error is part of the label, so it comes and goes with it.
        m_error->setContentsMargins(0, 8, 0, 0);
        m_error->hide();
        return m_error;
    }

    QHBoxLayout* buildActions() {
        auto* actions = new QHBoxLayout;
        actions->addStretch();
        m_save = new QPushButton(QStringLiteral("Save city"), this);
        m_save->setObjectName(QStringLiteral("gateSaveCity"));
        m_save->setFlat(true);
        // Off for the same reason as on the device button: otherwise Return in the field might
        // save twice.
        m_save->setAutoDefault(false);
        m_save->setCursor(Qt::PointingHandCursor);
        m_save->setFont(ui::textFont(14, QFont::Medium));
        actions->addWidget(m_save);
        return actions;
    }

    // m_busy is set before setError(), because setError() calls refresh() and that is what
    // disables the controls. The failure path keeps the same order to enable them again. After
    // success m_busy stays true, so nothing can be started while the dialog closes.
    void useDevice() {
        m_busy = true;
        setError({});
        m_state.useCurrentLocation(ui::whileShown(this, [this](bool stored) {
            if (stored) return finish();
            m_busy = false;
            setError(deviceError);
        }));
    }

    void useCity() {
        const QString city = m_city->text();
        // Spaces around the text do not count: " D " has one character left and is refused,
        // "Rewari " passes. The refusal comes before m_busy is set, so the field stays usable. The
        // city is then handed on as typed, not trimmed.
        if (city.trimmed().size() < 2) return setError(QStringLiteral("Type your city or town."));
        m_busy = true;
        setError({});
        m_state.setLocationByName(city, ui::whileShown(this, [this](bool stored) {
                                      if (stored) return finish();
                                      m_busy = false;
                                      setError(QStringLiteral("Could not save that. Try again."));
                                  }));
    }

    // m_stored must come first: closeEvent() ignores a close while it is false.
    void finish() {
        m_stored = true;
        accept();
    }

    // An empty text hides the label. refresh() runs in either case, and the callers count on it to
    // apply a changed m_busy.
    void setError(const QString& text) {
        m_error->setText(text);
        m_error->setVisible(!text.isEmpty());
        refresh();
    }

    // The device button waits for any lookup, also one the location pill started; the field and
    // "Save city" wait only for this dialog's own request.
    void refresh() {
        // With a lookup started elsewhere m_busy is false and locating() true: the ring turns and
        // the device button is off, yet a city can still be typed and saved.
        const bool waiting = m_busy || m_state.locating();
        m_device->setEnabled(!waiting);
        // The label is a child of the button: it takes the disabled ink the button's own text would.
        ui::setTextColor(m_deviceText, waiting ? ui::disabledInk() : onAccent(KeltoThemeX::tokens()));
        m_deviceMark->setVisible(!waiting);
        m_ring->setVisible(waiting);
        m_city->setEnabled(!m_busy);
        m_save->setEnabled(!m_busy);
    }

    // The icons are pixmaps with the colour drawn in, so a new theme needs new ones, rendered at
    // the screen's pixel ratio to stay sharp. refresh() comes last because the ink of the device
    // button's text depends on the waiting state as well as on the theme.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        m_pin->setPixmap(ui::iconPixmap(QStringLiteral("location_on"), t.accent, 24, devicePixelRatioF()));
        ui::setTextColor(m_text, t.textSecondary);
        ui::fillButton(m_device, t.accent, t.bg);
        m_deviceMark->setPixmap(
            ui::iconPixmap(QStringLiteral("my_location"), onAccent(t), 18, devicePixelRatioF()));
        ui::setTextColor(m_or, t.textMuted);
        ui::setTextColor(m_cityLabel, t.textSecondary);
        ui::setTextColor(m_error, contrast::textTone(t, t.danger));
        ui::setTextColor(m_save, t.accent);
        refresh();
    }

    AppState& m_state;
    // True from the start of this dialog's own request until it fails; not reset after success.
    bool m_busy = false;
    bool m_stored = false;
    // This and the widgets below belong to their Qt parents; the dialog does not delete them
    // itself.
    QLabel* m_pin;
    QLabel* m_text;
    QPushButton* m_device;
    QLabel* m_deviceMark;
    BusyRing* m_ring;
    QLabel* m_deviceText;
    QLabel* m_or;
    QLabel* m_cityLabel;
    QLineEdit* m_city;
    QLabel* m_error;
    QPushButton* m_save;
};

} // namespace

// An empty `done` is allowed and skipped on both paths.
void showLocationGate(QWidget* context, AppState& state, std::function<void()> done) {
    if (!state.needsLocation()) {
        if (done) done();
        return;
    }
    // A child of the context: it goes with the shell when the session ends.
    auto* dialog = new LocationGateDialog(state, context);
    // Hangs on the deletion of the dialog, not on its closing. The signal also comes when the
    // context is destroyed and takes the dialog along, so `done` must not take it as proof that a
    // location was stored, nor rely on the context.
    QObject::connect(dialog, &QObject::destroyed, [done = std::move(done)] {
        if (done) done();
    });
    ui::openDialog(dialog);
}
