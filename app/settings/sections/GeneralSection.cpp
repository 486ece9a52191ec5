/*
 * Builds the general settings page: an upgrade card for free users, followed by rows for look,
 * language, specialist avatars and dictation. Most controls are made by the prefDropdown and
 * prefSwitch helpers, which are handed the state and a preference key, so the view itself handles
 * only what depends on more than one preference. That is the card's visibility, the list of
 * languages and the selected language, which GeneralViewState collects and refresh() applies when
 * they differ from the last drawn values. The accent list also gets a function that paints a
 * colour dot for each value.
 */
#include "SettingsSections.h"

#include "settings/UpgradeDialog.h"
#include "settings/blocks/PrefControls.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SCard.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Sets both the pixmap's size and the circle's diameter, so the dot fills its icon.
constexpr int swatchPx = 12;

// Each pair is the code first and the label shown second. The codes are saved values, so changing
// one would orphan a stored preference, while a label can be reworded freely.
SDropdown::Options appearanceOptions() {
    return {{QStringLiteral("system"), QStringLiteral("System")},
            {QStringLiteral("light"), QStringLiteral("Light")},
            {QStringLiteral("dark"), QStringLiteral("Dark")}};
}

SDropdown::Options contrastOptions() {
    return {{QStringLiteral("system"), QStringLiteral("System")},
            {QStringLiteral("standard"), QStringLiteral("Standard")},
            {QStringLiteral("high"), QStringLiteral("High")}};
}

SDropdown::Options accentOptions() {
    return {{QStringLiteral("default"), QStringLiteral("Default")},
            {QStringLiteral("blue"), QStringLiteral("Blue")},
            {QStringLiteral("green"), QStringLiteral("Green")},
            {QStringLiteral("orange"), QStringLiteral("Orange")},
            {QStringLiteral("pink"), QStringLiteral("Pink")},
            {QStringLiteral("red"), QStringLiteral("Red")},
            {QStringLiteral("teal"), QStringLiteral("Teal")}};
}

// The catalogue's languages in its order; without any, the two the service always understands.
SDropdown::Options languageOptions(const AppState& state) {
    SDropdown::Options out;
    // A missing "languages" entry and one that is not an object both skip the loop, and an empty
    // object adds nothing, so all three cases end in the fallback below.
    if (const Json* map = json::find(state.catalogue(), "languages"); map && map->is_object())
        for (const auto& [code, label] : map->items())
            out.append({QString::fromStdString(code), json::anyText(label)});
    if (out.isEmpty())
        out = {{QStringLiteral("auto"), QStringLiteral("Auto-detect")},
               {QStringLiteral("en"), QStringLiteral("English")}};
    return out;
}

// The accent's colour for the theme in force; "default" is drawn muted, since it follows the theme.
QIcon accentSwatch(const QString& value) {
    // "default" is caught before accentColor() is asked, so that function is only called with a
    // named accent, together with the brightness in force.
    const QColor color = value == QLatin1String("default") ? KeltoThemeX::tokens().textMuted
                                                           : accentColor(value, KeltoThemeX::brightness());
    QPixmap pixmap(swatchPx, swatchPx);
    // A new QPixmap has undefined content; without this fill the corners around the circle could
    // show stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the circle has no outline, which would otherwise be drawn around it in the
    // painter's default black.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, swatchPx, swatchPx));
    return QIcon(pixmap);
}

// What the section shows beyond the bound controls.
struct GeneralViewState {
    bool free = true;
    SDropdown::Options languages;
    QString language;

    // Gathers three sources into one value: the profile for the tier, the catalogue for the
    // languages and the preferences for the stored language.
    static GeneralViewState read(const AppState& state) {
        GeneralViewState out;
        // No profile, or a profile without a tier, counts as the free tier.
        out.free = !state.me() || state.me()->tier.value_or(QStringLiteral("free")) == QLatin1String("free");
        out.languages = languageOptions(state);
        const QString stored = state.prefs().find(prefs::language).value_or(QString());
        // The stored code is used only if the list offers it. With "auto" and "en" on offer, a
        // stored "fr" shows as "auto", and a stored "en" shows as "en". Only the display falls
        // back; the preference is not rewritten.
        out.language = QStringLiteral("auto");
        for (const auto& option : out.languages)
            if (option.first == stored) out.language = stored;
        return out;
    }
    // Compares the whole language list too, so a changed label is enough to rebuild the dropdown.
    bool operator==(const GeneralViewState&) const = default;
};

class GeneralView : public SectionView {
public:
    // Listens to two kinds of change: preferences for the selected language, and the profile for
    // the tier that decides whether the card is shown.
    explicit GeneralView(AppState& state)
        : SectionView(state, {AppState::Change::preferences, AppState::Change::profile}) {
        setObjectName(QStringLiteral("generalSection"));
        column()->addWidget(new SHeader(QStringLiteral("General"), std::nullopt, this));

        // upgradeContent() also sets the two label members that restyle() colours.
        m_upgrade = new SCard(upgradeContent(), this);
        m_upgrade->setObjectName(QStringLiteral("generalUpgrade"));
        column()->addWidget(m_upgrade);

        row(QStringLiteral("generalAppearance"), QStringLiteral("Appearance"), std::nullopt,
            settings::prefDropdown(state, prefs::appearance, appearanceOptions()), true);
        row(QStringLiteral("generalContrast"), QStringLiteral("Contrast"), std::nullopt,
            settings::prefDropdown(state, prefs::contrast, contrastOptions()), true);
        row(QStringLiteral("generalAccent"), QStringLiteral("Accent color"), std::nullopt,
            settings::prefDropdown(state, prefs::accent, accentOptions(), accentSwatch), true);
        // Starts with no options, because refresh() supplies them from the catalogue. This
        // dropdown is built by hand instead of through prefDropdown since its list can change
        // while the page is open.
        m_language = new SDropdown(QStringLiteral("auto"), {},
                                   [&state](const QString& code) { state.setPref(prefs::language, code); });
        row(QStringLiteral("generalLanguage"), QStringLiteral("Language"), std::nullopt, m_language, true);
        row(QStringLiteral("generalAvatars"), QStringLiteral("Specialist avatars"),
            QStringLiteral(
                "A cartoon doctor, finance specialist or astrologer appears beside answers in that "
                "area. Illustration only."),
            settings::prefSwitch(state, prefs::avatars), true);
        row(QStringLiteral("generalAvatars3d"), QStringLiteral("3D specialist"),
            QStringLiteral(
                "The live answer and the empty chat show an animated 3D character (desktop web). Off "
                "keeps the 2D cast everywhere."),
            settings::prefSwitch(state, prefs::avatars3d), true);
        row(QStringLiteral("generalDictation"), QStringLiteral("Enable Dictation"),
            QStringLiteral("Use dictation in the chat composer."),
            settings::prefSwitch(state, prefs::dictation), false);
        // Has to come last: it uses m_upgrade and m_language, which are set above.
        refresh();
    }

protected:
    void refresh() override {
        GeneralViewState now = GeneralViewState::read(state());
        if (m_shown && *m_shown == now) return;
        m_upgrade->setVisible(now.free);
        // The options go in before the current code, so that the code is looked up in the new list
        // and not in the previous one.
        m_language->setOptions(now.languages);
        m_language->setCurrent(now.language);
        // Moving empties the local copy, so this follows the last use of it.
        m_shown = std::move(now);
    }

private:
    void row(const QString& name, const QString& title, const std::optional<QString>& subtitle,
             QWidget* trailing, bool divider) {
        // The name goes on the control and not on the row around it, so a lookup by
        // "generalLanguage" finds the dropdown itself.
        trailing->setObjectName(name);
        column()->addWidget(
            new SRow({.title = title, .subtitle = subtitle, .trailing = trailing, .divider = divider}, this));
    }

    QWidget* upgradeContent() {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(16);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        m_upgradeTitle = new ui::PlainLabel(QStringLiteral("Do more with Morvik AI"), content);
        m_upgradeTitle->setFont(ui::textFont(16, QFont::DemiBold));
        m_upgradeTitle->setWordWrap(true);
        m_upgradeLine =
            new ui::PlainLabel(QStringLiteral("Get higher limits and advanced features."), content);
        m_upgradeLine->setFont(ui::textFont(14));
        m_upgradeLine->setWordWrap(true);
        texts->addWidget(m_upgradeTitle);
        texts->addWidget(m_upgradeLine);
        // The stretch of 1 gives the spare width to the texts, while the button keeps its own size
        // at the right.
        line->addLayout(texts, 1);
        auto* upgrade = new SButton(
            QStringLiteral("Upgrade"), [this] { showUpgradeDialog(this, state()); }, {.filled = true},
            content);
        upgrade->setObjectName(QStringLiteral("generalUpgradeButton"));
        line->addWidget(upgrade, 0, Qt::AlignVCenter);
        // Tied to the content widget, which is the parent of both labels that restyle() colours.
        // The direct call after it sets the first colours, and both labels must exist by then.
        ui::followTheme(content, [this] { restyle(); });
        restyle();
        return content;
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_upgradeTitle, t.text);
        ui::setTextColor(m_upgradeLine, t.textSecondary);
    }

    SCard* m_upgrade = nullptr;
    QLabel* m_upgradeTitle = nullptr;
    QLabel* m_upgradeLine = nullptr;
    SDropdown* m_language = nullptr;
    // Empty until the first refresh(), which therefore always applies its values.
    std::optional<GeneralViewState> m_shown;
};

} // namespace

SettingsSection generalSection() {
    // Gives the page's id, title, icon name and related words, and a factory, so the view is built
    // only when that function is called.
    return {
        QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("settings"),
        QStringLiteral("appearance theme dark light contrast accent colour color language dictation upgrade"),
        [](AppState& state) -> QWidget* { return new GeneralView(state); }};
}
